/*
 * Gives the network code its single time source, checked in a fixed order: an installed function
 * first, then the engine's time keeper when an engine with one exists, and otherwise a monotonic
 * clock. The monotonic clock counts from its first use.
 */
#include "game/net/NetClock.h"

#include <ctime>

#include "engine/Kez.h"
#include "engine/TimeKeeper.h"

namespace {
double (*g_source)() = nullptr;

double monotonicSeconds() {
  // Captured on the first call, so that call returns about 0 and later calls return the seconds
  // elapsed since.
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

double NetClock::now() {
  if (g_source) return g_source();
  if (::kez && ::kez->timeKeeper) return ::kez->timeKeeper->getTime();
  return monotonicSeconds();
}

void NetClock::setSource(double (*source)()) { g_source = source; }
