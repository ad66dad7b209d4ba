// The web stand-in as a program, for the end-to-end scripts:
//   qmx_web_standin [--status N] [--body TEXT] [--delay S] [--silent] [--requests DIR]
// listens on 127.0.0.1 at a free port, prints "port N" on a line of its own,
// answers every request by the options (default: 200 with an empty body),
// writes each raw request to DIR/request-N.bin, and runs until SIGTERM or SIGINT;
// with --help alone it prints that usage and ends.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "support/WebStandIn.h"

int main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "--help")) {
    std::printf("usage: qmx_web_standin [--status N] [--body TEXT] [--delay S] [--silent] [--requests DIR]\n");
    return 0;
  }
  WebStandIn::Reply reply;
  const char* requests = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    bool hasValue = i + 1 < argc;
    if (!std::strcmp(a, "--status") && hasValue) reply.status = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--body") && hasValue) reply.body = argv[++i];
    else if (!std::strcmp(a, "--delay") && hasValue) reply.delay = std::atof(argv[++i]);
    else if (!std::strcmp(a, "--silent")) reply.silent = true;
    else if (!std::strcmp(a, "--requests") && hasValue) requests = argv[++i];
    else {
      std::fprintf(stderr, "qmx_web_standin: unknown argument '%s'\n", a);
      return 2;
    }
  }
  // The signals are taken by sigwait below, in no thread's way.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    WebStandIn web;
    web.setReply(reply);
    if (requests) web.saveRequestsTo(requests);
    std::printf("port %d\n", web.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qmx_web_standin: %s\n", e.what());
    return 1;
  }
  return 0;
}
