#pragma once
#include <cstdint>

// The machine's clocks as the game clock and the frame pacer see them: a
// high-resolution counter with its frequency, a coarse millisecond count that
// serves as the reference for the counter's drift check, and sleeping. The
// system clock reads CLOCK_MONOTONIC; tests substitute a clock they drive.
class PlatformClock {
 public:
  virtual ~PlatformClock() = default;

  // Ticks per second of `counterValue`; 0 when there is no such counter.
  virtual int64_t counterFrequency();
  virtual int64_t counterValue();
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual uint32_t milliseconds();
  // Finest and coarsest timer period the platform offers, in whole milliseconds.
  virtual void timerCaps(uint32_t& periodMin, uint32_t& periodMax);
  // Sleeps `seconds` measured from now, to an absolute deadline so that an
  // interrupted sleep resumes without drifting. Returns false when the sleep
  // could not be made (nothing was waited).
  virtual bool sleepFor(double seconds);
  // Sleeps whole milliseconds, the plain relative way.
  virtual void sleepMs(uint32_t ms);

  // The one real clock.
  static PlatformClock& system();
};
