// The master-server stand-in as a program, for the end-to-end scripts:
//   qmx_master_standin [--mode registered|error|silence|malformed]
//                      [--interval S] [--error TEXT] [--hex "02 00"]
//                      [--log FILE] [--seconds S]
// listens on 127.0.0.1 at a free port, prints "port N" on a line of its own,
// writes one decoded line per datagram (and per reply) to FILE as it goes,
// and runs until SIGTERM or SIGINT, or for S seconds (default 600).
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "support/MasterStandIn.h"

namespace {
volatile sig_atomic_t stopRequested = 0;
void onStop(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  MasterStandIn::Mode mode = MasterStandIn::Mode::Registered;
  double interval = 30.0, seconds = 600.0;
  std::string errorText = "Go away", hexText, logPath;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    bool hasValue = i + 1 < argc;
    if (!std::strcmp(a, "--mode") && hasValue) {
      std::string m = argv[++i];
      if (m == "registered") mode = MasterStandIn::Mode::Registered;
      else if (m == "error") mode = MasterStandIn::Mode::Error;
      else if (m == "silence") mode = MasterStandIn::Mode::Silence;
      else if (m == "malformed") mode = MasterStandIn::Mode::Malformed;
      else {
        std::fprintf(stderr, "qmx_master_standin: unknown mode '%s'\n", m.c_str());
        return 2;
      }
    } else if (!std::strcmp(a, "--interval") && hasValue) interval = std::atof(argv[++i]);
    else if (!std::strcmp(a, "--error") && hasValue) errorText = argv[++i];
    else if (!std::strcmp(a, "--hex") && hasValue) hexText = argv[++i];
    else if (!std::strcmp(a, "--log") && hasValue) logPath = argv[++i];
    else if (!std::strcmp(a, "--seconds") && hasValue) seconds = std::atof(argv[++i]);
    else {
      std::fprintf(stderr, "qmx_master_standin: unknown argument '%s'\n", a);
      return 2;
    }
  }
  signal(SIGTERM, onStop);
  signal(SIGINT, onStop);
  try {
    MasterStandIn master;
    master.mode = mode;
    master.interval = interval;
    master.errorText = errorText;
    for (size_t at = 0; at + 1 < hexText.size() + 1 && at < hexText.size(); at += 3)
      master.malformed.push_back(uint8_t(std::strtoul(hexText.substr(at, 2).c_str(), nullptr, 16)));
    std::FILE* log = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "a");
    if (!log) {
      std::fprintf(stderr, "qmx_master_standin: cannot write '%s'\n", logPath.c_str());
      return 1;
    }
    std::printf("port %d\n", master.port());
    std::fflush(stdout);
    size_t written = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopRequested && std::chrono::steady_clock::now() < end) {
      master.pump(0.1);
      for (; written < master.lines().size(); ++written) std::fprintf(log, "%s\n", master.lines()[written].c_str());
      std::fflush(log);
    }
    if (log != stdout) std::fclose(log);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qmx_master_standin: %s\n", e.what());
    return 1;
  }
  return 0;
}
