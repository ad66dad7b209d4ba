/*
 * Reads CLOCK_MONOTONIC for the system clock. The counter counts nanoseconds, so its frequency is
 * a constant 1e9. sleepFor waits to an absolute deadline, while sleepMs restarts a relative sleep
 * with the time that remains.
 */
#include "platform/PlatformClock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

int64_t PlatformClock::counterFrequency() { return 1000000000; }

int64_t PlatformClock::counterValue() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint32_t PlatformClock::milliseconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // The product is formed in 64 bits and then truncated, so the count wraps at 2^32 ms.
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void PlatformClock::timerCaps(uint32_t& periodMin, uint32_t& periodMax) {
  struct timespec res;
  periodMin = 1;
  if (::clock_getres(CLOCK_MONOTONIC, &res) == 0) {
    // A 1 ns resolution rounds up to 1 ms and leaves periodMin at 1.
    double ms = std::ceil(double(res.tv_sec) * 1000.0 + double(res.tv_nsec) / 1e6);
    if (ms > 1.0) periodMin = uint32_t(ms);
  }
  periodMax = 1000000;
}

bool PlatformClock::sleepFor(double seconds) {
  // Zero, negative and NaN durations need no wait and count as done.
  if (!(seconds > 0)) return true;
  struct timespec deadline;
  if (::clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return false;
  double whole = std::floor(seconds);
  deadline.tv_sec += time_t(whole);
  deadline.tv_nsec += long((seconds - whole) * 1e9);
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;) {
    int rc = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    if (rc == 0) return true;
    if (rc != EINTR) return false;
  }
}

void PlatformClock::sleepMs(uint32_t ms) {
  struct timespec ts = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

PlatformClock& PlatformClock::system() {
  static PlatformClock clock;
  return clock;
}
