// The game clock and the frame pacer, driven by a clock the test controls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezTimer.h"
#include "engine/TimeKeeper.h"
#include "support/LiveEngine.h"

namespace {

// A machine whose counter runs `counterRate` times as fast as real time while
// the millisecond timer runs `msRate` times as fast. Sleeping moves time on.
class FakeClock : public PlatformClock {
 public:
  int64_t frequency = 1000000;
  double counterRate = 1.0, msRate = 1.0;
  double counterSeconds = 5.0;  // arbitrary, not zero
  double msSeconds = 1000.0;
  double slept = 0;  // total seconds slept through sleepFor and sleepMs
  int sleepMsCalls = 0;
  bool sleepForFails = false;

  void advance(double seconds) {
    counterSeconds += seconds * counterRate;
    msSeconds += seconds * msRate;
  }
  int64_t counterFrequency() override { return frequency; }
  int64_t counterValue() override { return int64_t(std::llround(counterSeconds * double(frequency))); }
  uint32_t milliseconds() override { return uint32_t(uint64_t(std::llround(msSeconds * 1000.0))); }
  void timerCaps(uint32_t& mn, uint32_t& mx) override {
    mn = 1;
    mx = 1000000;
  }
  bool sleepFor(double seconds) override {
    if (sleepForFails) return false;
    slept += seconds;
    advance(seconds);
    return true;
  }
  void sleepMs(uint32_t ms) override {
    sleepMsCalls++;
    slept += ms * 0.001;
    advance(ms * 0.001);
  }
};

int countLines(const LiveEngine& engine, const std::string& text) {
  int n = 0;
  for (const std::string& l : engine.logLines()) n += l.find(text) != std::string::npos;
  return n;
}

}  // namespace

TEST(TimeKeeper, StartsNearZeroAndNeverRunsBackwards) {
  FakeClock clock;
  TimeKeeper keeper(clock);
  EXPECT_TRUE(keeper.hasCounter);
  double t0 = keeper.getTime();
  EXPECT_NEAR(t0, 0.002, 1e-6);  // the two 1 ms sleeps of the accuracy check
  clock.advance(0.5);
  double t1 = keeper.getTime();
  EXPECT_NEAR(t1 - t0, 0.5, 1e-6);
  clock.counterSeconds -= 0.25;  // the counter reads smaller than before
  EXPECT_EQ(keeper.getTime(), t1);
  clock.advance(0.5);
  EXPECT_GE(keeper.getTime(), t1);
}

TEST(TimeKeeper, WithoutACounterUsesTheMillisecondTimer) {
  FakeClock clock;
  clock.frequency = 0;
  TimeKeeper keeper(clock);
  EXPECT_FALSE(keeper.hasCounter);
  EXPECT_NEAR(keeper.getTime(), double(clock.milliseconds()) * 0.001, 1e-9);
}

TEST(TimeKeeper, DriftIsCorrectedOnlyWhenLarge) {
  struct Case {
    double counterRate;
    bool corrected;
  } cases[] = {{1.03, true}, {0.97, true}, {1.01, false}, {1.0, false}};
  for (const Case& c : cases) {
    LiveEngine engine;
    engine.start();
    FakeClock clock;
    clock.counterRate = c.counterRate;
    TimeKeeper keeper(clock);
    clock.advance(9.0);
    keeper.getTime();
    EXPECT_FALSE(keeper.calibrated) << "no check before 10 s";
    clock.advance(2.0);
    double atCheck = keeper.getTime();
    EXPECT_TRUE(keeper.calibrated);
    EXPECT_NEAR(keeper.getTime(), atCheck, 1e-6) << "the clock does not jump at the check";
    clock.advance(1.0);
    double oneSecondLater = keeper.getTime() - atCheck;
    // The reference's origin is taken 2 ms after the counter's, so the corrected
    // rate is off by that share of the 11 s measured.
    EXPECT_NEAR(oneSecondLater, c.corrected ? 1.0 : c.counterRate, 5e-4) << c.counterRate;
    EXPECT_EQ(countLines(engine, "TimeKeeper::getPhysicalTime(): QueryPerformanceCounter() drift: "), 1);
    EXPECT_EQ(countLines(engine, "TimeKeeper::getPhysicalTime(): WARNING: Skew is too great. Calibrating..."),
              c.corrected ? 1 : 0)
        << c.counterRate;
    engine.stop();
  }
}

TEST(TimeKeeper, AFrozenMillisecondTimerDoesNotBreakTheClock) {
  LiveEngine engine;
  engine.start();
  FakeClock clock;
  clock.msRate = 0;  // two equal readings: no rate can be taken from them
  TimeKeeper keeper(clock);
  clock.advance(11.0);
  double t = keeper.getTime();
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_TRUE(keeper.calibrated);
  clock.advance(1.0);
  EXPECT_NEAR(keeper.getTime() - t, 1.0, 1e-6);
  EXPECT_TRUE(engine.logHas("TimeKeeper::getPhysicalTime(): timeGetTime() did not advance; drift not measured."));
  EXPECT_EQ(countLines(engine, "drift: "), 0);
}

TEST(TimeKeeper, TimeWithoutFocusIsLeftOut) {
  LiveEngine engine;
  engine.start();
  FakeClock clock;
  TimeKeeper keeper(clock);
  clock.advance(3.0);
  double before = keeper.getTime();
  keeper.onApplicationFocusLost();
  clock.advance(20.0);
  keeper.onApplicationFocusGained();
  EXPECT_NEAR(keeper.getTime(), before, 1e-6);
  EXPECT_NEAR(keeper.discardedTime, 20.0, 1e-6);
  EXPECT_TRUE(engine.logHas("TimeKeeper::onApplicationFocusGained(): Discarded time is now 20.000."));
  clock.advance(1.0);
  EXPECT_NEAR(keeper.getTime(), before + 1.0, 1e-6);
}

TEST(TimeKeeperDeathTest, RegainWithoutLossIsFatal) {
  FakeClock clock;
  TimeKeeper keeper(clock);
  EXPECT_EXIT(
      keeper.onApplicationFocusGained(), ::testing::ExitedWithCode(255),
      "^Error: Assertion failed.\n Statement: focusLostTime!=0\n Function: TimeKeeper::onApplicationFocusGained");
}

TEST(KezTimer, WaitsOutTheRestOfThePeriod) {
  struct Case {
    double work, expectedSleep, expectedLateness;
  } cases[] = {
      {0.004, 0.011, 0.0},  // waits until the period has passed
      {0.020, 0.0, 0.005},  // a long frame: no wait, the overshoot is lateness
      {0.015, 0.0, 0.0},    // exactly on time
  };
  for (const Case& c : cases) {
    FakeClock clock;
    TimeKeeper keeper(clock);
    KezTimer timer(&keeper);
    timer.start(0.015);
    double start = timer.frameTime;
    clock.advance(c.work);
    clock.slept = 0;
    timer.wait();
    EXPECT_NEAR(clock.slept, c.expectedSleep, 1e-6) << c.work;
    EXPECT_NEAR(timer.lateness, c.expectedLateness, 1e-6) << c.work;
    EXPECT_EQ(timer.previousFrameTime, start);
    EXPECT_NEAR(timer.frameTime - start, std::max(c.work, 0.015), 1e-6) << c.work;
  }
}

TEST(KezTimer, TheNextTargetCountsFromTheEndOfTheWait) {
  FakeClock clock;
  TimeKeeper keeper(clock);
  KezTimer timer(&keeper);
  timer.start(0.015);
  clock.advance(0.030);  // one late frame
  timer.wait();
  clock.advance(0.005);
  clock.slept = 0;
  timer.wait();  // not shortened to make up for the late frame
  EXPECT_NEAR(clock.slept, 0.010, 1e-6);
}

TEST(KezTimer, FallsBackToAPlainSleepAndCapsLongWaits) {
  LiveEngine engine;
  engine.start();
  {
    FakeClock clock;
    clock.sleepForFails = true;
    TimeKeeper keeper(clock);
    KezTimer timer(&keeper);
    timer.start(0.015);
    clock.advance(0.0045);
    clock.sleepMsCalls = 0;
    timer.wait();
    EXPECT_EQ(clock.sleepMsCalls, 1);
    // 10.5 ms remained; the plain sleep takes whole milliseconds, truncated.
    EXPECT_NEAR(timer.frameTime - timer.previousFrameTime, 0.0145, 1e-6);
  }
  {
    FakeClock clock;
    TimeKeeper keeper(clock);
    KezTimer timer(&keeper);
    timer.start(3.0);
    clock.slept = 0;
    timer.wait();
    EXPECT_NEAR(clock.slept, KezTimer::MAX_WAIT, 1e-9);
    EXPECT_TRUE(engine.logHas("KezTimer::wait(): Warning: Event::Lock() timed out!"));
  }
  {
    FakeClock clock;
    TimeKeeper keeper(clock);
    KezTimer timer(&keeper);
    kez->osName = "Windows95";
    timer.start(0.015);
    clock.sleepMsCalls = 0;
    timer.wait();
    EXPECT_EQ(clock.sleepMsCalls, 1);
    kez->osName = "unknown";
  }
}
