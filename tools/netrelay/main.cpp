// netrelay: relays UDP between one client and a target with seeded loss,
// duplication, reordering, delay, corruption and blackouts, for tests.
//   netrelay --listen 127.0.0.2:0 --to 127.0.0.2:PORT [--seed N] [--loss P]
//            [--dup P] [--reorder P] [--reorder-ms MS] [--delay-ms MS]
//            [--jitter-ms MS] [--corrupt P] [--corrupt-tail N]
//            [--blackout START:LENGTH]... [--port-file FILE] [--seconds S]
// Prints its counters when it ends (after --seconds, or on SIGTERM/SIGINT).
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "UdpRelay.h"

namespace {
// Set only by the signal handlers installed in main. The main loop checks it between pumps, and
// the relay then prints its counters.
volatile sig_atomic_t g_stop = 0;

bool parseEndpoint(const std::string& text, Ipv4Endpoint* out) {
  size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  in_addr a;
  if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1) return false;
  out->ip = a.s_addr;
  out->port = uint16_t(std::atoi(text.c_str() + colon + 1));
  return true;
}

// The clock is monotonic, so changes to the wall clock cannot move the relay's schedule or its
// blackout periods.
double seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
  RelaySettings s;
  Ipv4Endpoint listen{htonl(0x7F000002), 0}, to{};
  bool haveTarget = false;
  std::string portFile;
  double runSeconds = 0;
  // Options are read as pairs, and a final option that has no value is ignored. A --listen that
  // fails to parse keeps the default endpoint.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--listen") parseEndpoint(v, &listen);
    else if (k == "--to") haveTarget = parseEndpoint(v, &to);
    else if (k == "--seed") s.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (k == "--loss") s.loss = std::atof(v.c_str());
    else if (k == "--dup") s.duplicate = std::atof(v.c_str());
    else if (k == "--reorder") s.reorder = std::atof(v.c_str());
    else if (k == "--reorder-ms") s.reorderMs = std::atof(v.c_str());
    else if (k == "--delay-ms") s.delayMs = std::atof(v.c_str());
    else if (k == "--jitter-ms") s.jitterMs = std::atof(v.c_str());
    else if (k == "--corrupt") s.corrupt = std::atof(v.c_str());
    else if (k == "--corrupt-tail") s.corruptTail = std::atoi(v.c_str());
    else if (k == "--blackout") s.blackouts.emplace_back(std::atof(v.c_str()), std::atof(v.c_str() + v.find(':') + 1));
    else if (k == "--port-file") portFile = v;
    else if (k == "--seconds") runSeconds = std::atof(v.c_str());
    else {
      // Any option not listed ends the run with exit code 2, as does a missing target.
      std::fprintf(stderr, "netrelay: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (!haveTarget) {
    std::fprintf(stderr, "netrelay: --to host:port is required\n");
    return 2;
  }
  UdpRelay relay(listen, to, s);
  if (!relay.isOk()) {
    std::fprintf(stderr, "netrelay: cannot open its sockets\n");
    return 1;
  }
  // The lambdas capture nothing, so they convert to plain handler functions. They only set the
  // flag.
  signal(SIGTERM, [](int) { g_stop = 1; });
  signal(SIGINT, [](int) { g_stop = 1; });
  if (!portFile.empty()) {
    // The port is written to a temporary name and then renamed. A test that polls for the file
    // therefore never reads a half-written one.
    std::string tmp = portFile + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fprintf(f, "%d\n", relay.endpoint().port);
      std::fclose(f);
      std::rename(tmp.c_str(), portFile.c_str());
    }
  }
  std::printf("netrelay: listening on %s, relaying to %s\n", relay.endpoint().toString().c_str(),
              to.toString().c_str());
  // The flush lets a test that reads stdout through a pipe see the listening line at once.
  std::fflush(stdout);
  double start = seconds();
  // With --seconds at 0 or below, the relay runs until SIGTERM or SIGINT.
  while (!g_stop && (runSeconds <= 0 || seconds() - start < runSeconds)) {
    // The relay gets time in seconds since start, the same scale used by the blackout periods.
    relay.pump(seconds() - start);
    ::usleep(200);
  }
  // The counters are printed once at the end, after a signal or after --seconds, and the exit code
  // is 0 in either case.
  const RelayCounters& c = relay.counters;
  std::printf("netrelay: received=%ld forwarded=%ld lost=%ld duplicated=%ld reordered=%ld corrupted=%ld blackedOut=%ld\n",
              c.received, c.forwarded, c.lost, c.duplicated, c.reordered, c.corrupted, c.blackedOut);
  return 0;
}
