#pragma once
#include <cstdint>

#include "platform/PlatformClock.h"

// The clock of a headless run: it stands still until the run moves it, and a
// sleep moves it by exactly the time asked for. While installed it is the
// network transport's clock and, for an engine started afterwards, the game
// clock, so everything in the run sees the same driven time.
class HeadlessClock : public PlatformClock {
 public:
  static constexpr int64_t FREQUENCY = 1000000000;

  HeadlessClock();
  // Stops being the transport's clock.
  ~HeadlessClock() override;
  HeadlessClock(const HeadlessClock&) = delete;
  HeadlessClock& operator=(const HeadlessClock&) = delete;

  void advance(double seconds);
  double seconds() const { return double(ticks) / double(FREQUENCY); }

  int64_t counterFrequency() override { return FREQUENCY; }
  int64_t counterValue() override { return ticks; }
  uint32_t milliseconds() override { return uint32_t(uint64_t(ticks / 1000000)); }
  void timerCaps(uint32_t& periodMin, uint32_t& periodMax) override;
  bool sleepFor(double seconds) override;
  void sleepMs(uint32_t ms) override { advance(ms * 0.001); }

 private:
  int64_t ticks = 0;
};
