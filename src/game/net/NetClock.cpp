#include "game/net/NetClock.h"

#include <ctime>

namespace {
double (*g_source)() = nullptr;

double monotonicSeconds() {
  static timespec start = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
  }();
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec - start.tv_sec) + double(t.tv_nsec - start.tv_nsec) * 1e-9;
}
}  // namespace

double NetClock::now() { return g_source ? g_source() : monotonicSeconds(); }

void NetClock::setSource(double (*source)()) { g_source = source; }
