/*
 * Reads time from the given keeper or the engine's, and reads 0 when there is neither. It sleeps
 * out what is left of each frame period, then records the lateness and moves frameTime to the
 * moment of waking.
 */
#include "engine/KezTimer.h"

#include "engine/Kez.h"
#include "engine/TimeKeeper.h"

TimeKeeper* KezTimer::clock() const {
  if (keeper) return keeper;
  return kez ? kez->timeKeeper : nullptr;
}

double KezTimer::now() const {
  TimeKeeper* k = clock();
  return k ? k->getTime() : 0.0;
}

void KezTimer::start(double newPeriod) {
  frameTime = previousFrameTime = now();
  period = newPeriod;
}

void KezTimer::wait() {
  TimeKeeper* k = clock();
  PlatformClock& sleeper = k ? k->getClock() : PlatformClock::system();
  double remaining = frameTime + period - now();
  if (remaining > 0) {
    bool oldSystem = kez && kez->osName == "Windows95";
    double wanted = remaining > MAX_WAIT ? MAX_WAIT : remaining;
    // The whole remainder is slept in truncated milliseconds, not capped at MAX_WAIT, when the OS
    // is Windows95 or sleepFor fails; 0.0157 s becomes 15 ms.
    if (oldSystem || !sleeper.sleepFor(wanted)) {
      sleeper.sleepMs(uint32_t(remaining * 1000.0));
    } else if (remaining > MAX_WAIT) {
      KEZ_LOG("Warning: Event::Lock() timed out!");
    }
  }
  double t = now();
  lateness = t - (frameTime + period);
  previousFrameTime = frameTime;
  frameTime = t;
}
