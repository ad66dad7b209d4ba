#include "engine/TimeKeeper.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "engine/Kez.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(TimeKeeper, "TimeKeeper", TimeKeeper);

namespace {
// Logs under a fixed method name: the calibration runs inside whichever
// reading crosses the delay, but its lines belong to getPhysicalTime.
void logAs(const char* method, const std::string& text) {
  if (Logger* log = kezLogger()) log->log("%s(): %s", method, text.c_str());
}
}  // namespace

TimeKeeper::TimeKeeper(PlatformClock& clock) : clock(clock) {
  KEZ_LOG("Starting...");
  uint32_t periodMin = 1, periodMax = 1;
  clock.timerCaps(periodMin, periodMax);
  KEZ_LOG("Multimedia timer granularity: wPeriodMin=%d", int(periodMin));
  KEZ_LOG("Multimedia timer granularity: wPeriodMax=%d", int(periodMax));
  timerPeriod = int32_t(std::min(std::max(periodMin, 1u), periodMax));
  KEZ_LOG("Using a timer granularity of %d ms.", timerPeriod);

  counterFrequency = clock.counterFrequency();
  if (counterFrequency <= 0) {
    counterFrequency = 0;
    KEZ_LOG("QueryPerformanceFrequency failed (no high-performance counter available).");
  } else {
    KEZ_LOG("Created high performance counter, %" PRId64 " Hz.", counterFrequency);
    hasCounter = 1;
    secondsPerTick = 1.0 / double(counterFrequency);
    qpcOrigin = clock.counterValue();
  }

  // How far a 1 ms sleep overruns.
  clock.sleepMs(1);
  double t0 = getTime() + 0.001;
  clock.sleepMs(1);
  double t1 = getTime();
  KEZ_LOG("Sleep() accuracy: %.3lf ms.", (t1 - t0) * 1000.0);

  mmOrigin = clock.milliseconds();
  KEZ_LOG("timeGetTime() origin: %08x.", mmOrigin);
  KEZ_LOG("Started.");
}

TimeKeeper::~TimeKeeper() {}

double TimeKeeper::getPhysicalTime() {
  if (!hasCounter) return double(clock.milliseconds()) * 0.001;
  double t = double(clock.counterValue() - qpcOrigin) * secondsPerTick;
  if (t < lastPhysicalTime) t = lastPhysicalTime;
  lastPhysicalTime = t;
  if (t > CALIBRATION_DELAY && !calibrated) calibrate(t);
  return t;
}

void TimeKeeper::calibrate(double t) {
  const char* method = "TimeKeeper::getPhysicalTime";
  logAs(method, "Calibrating timerPeriod...");
  // Unsigned difference: a wrap of the millisecond count is harmless.
  double mm = double(uint32_t(clock.milliseconds() - mmOrigin)) * 0.001;
  logAs(method, Kez::format("timeGetTime() delta: %.9lf", mm));
  logAs(method, Kez::format("QueryPerformanceCounter() delta: %.9lf", t));
  calibrated = 1;
  if (mm <= 0) {
    // The reference did not move while the counter did: no rate can be taken
    // from it, so the counter stays as it is.
    logAs(method, "timeGetTime() did not advance; drift not measured.");
    return;
  }
  double drift = (t - mm) / mm;
  logAs(method, Kez::format("QueryPerformanceCounter() drift: %.9lf%%", drift * 100.0));
  if (std::fabs(drift) > MAX_DRIFT) {
    logAs(method, "WARNING: Skew is too great. Calibrating...");
    int64_t hpcDrift = int64_t(double(counterFrequency) * drift * t);
    logAs(method, Kez::format("HPCdrift: %" PRId64, hpcDrift));
    double scale = mm / t;
    logAs(method, Kez::format("Period scaling factor: %.6lf", scale));
    qpcOrigin -= hpcDrift;
    secondsPerTick *= scale;
    double adjusted = double(clock.counterValue() - qpcOrigin) * secondsPerTick;
    logAs(method, Kez::format("QueryPerformanceCounter() delta (after adjustment): %.9lf", adjusted));
  }
}

void TimeKeeper::onApplicationFocusLost() { focusLostTime = getPhysicalTime(); }

void TimeKeeper::onApplicationFocusGained() {
  // A regain without a recorded loss would discard the whole run so far.
  if (focusLostTime == 0) ErrorManager::assertFailed("focusLostTime!=0", KEZ_METHOD, KEZ_FILE, __LINE__);
  discardedTime += getPhysicalTime() - focusLostTime;
  KEZ_LOG("Discarded time is now %.3lf.", discardedTime);
}
