#include "HeadlessClock.h"

#include "game/net/NetClock.h"

namespace {
// The transport's clock is a plain function: it reads the installed clock.
HeadlessClock* g_installed = nullptr;
double installedSeconds() { return g_installed ? g_installed->seconds() : 0.0; }
}  // namespace

HeadlessClock::HeadlessClock() {
  // Starts at 100 s, so that no time stamp of the run is 0.
  advance(100.0);
  g_installed = this;
  NetClock::setSource(&installedSeconds);
}

HeadlessClock::~HeadlessClock() {
  if (g_installed == this) {
    g_installed = nullptr;
    NetClock::setSource(nullptr);
  }
}

void HeadlessClock::advance(double s) {
  if (s > 0) ticks += int64_t(s * double(FREQUENCY) + 0.5);
}

void HeadlessClock::timerCaps(uint32_t& periodMin, uint32_t& periodMax) {
  periodMin = 1;
  periodMax = 1000000;
}

bool HeadlessClock::sleepFor(double s) {
  advance(s);
  return true;
}
