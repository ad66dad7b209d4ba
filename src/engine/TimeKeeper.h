#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "platform/PlatformClock.h"

// The game clock: seconds as a double from the high-resolution counter, never
// running backwards, corrected once for counter drift against the millisecond
// timer, and with the time spent without focus taken out, so that the game
// does not jump forward after a pause.
class TimeKeeper : public KezBase {
  KEZ_DECLARE_CLASS(TimeKeeper)
 public:
  explicit TimeKeeper(PlatformClock& clock = PlatformClock::system());
  ~TimeKeeper() override;
  TimeKeeper(const TimeKeeper&) = delete;
  TimeKeeper& operator=(const TimeKeeper&) = delete;

  // Seconds since construction as the counter measures them (monotonic).
  double getPhysicalTime();
  // The game time: physical time minus the time spent without focus.
  double getTime() { return getPhysicalTime() - discardedTime; }

  void onApplicationFocusLost() override;
  void onApplicationFocusGained() override;

  PlatformClock& getClock() { return clock; }

  // The drift check runs at the first reading after this many seconds.
  static constexpr double CALIBRATION_DELAY = 10.0;
  // Drift beyond this fraction is corrected; below it only reported.
  static constexpr double MAX_DRIFT = 0.02;

  int64_t qpcOrigin = 0;
  int64_t counterFrequency = 0;
  double secondsPerTick = 0;
  uint8_t hasCounter = 0;
  int32_t timerPeriod = 1;
  double focusLostTime = 0;
  double discardedTime = 0;
  double lastPhysicalTime = 0;
  uint32_t mmOrigin = 0;
  uint8_t calibrated = 0;

 private:
  void calibrate(double t);

  PlatformClock& clock;
};
