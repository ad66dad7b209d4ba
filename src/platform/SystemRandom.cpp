/*
 * Draws a word from getrandom and retries when a signal interrupts it. On any other failure it
 * mixes the clock and the pid into one word.
 */
#include "platform/SystemRandom.h"

#include <cerrno>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

uint32_t SystemRandom::word() {
  uint32_t w = 0;
  for (;;) {
    const ssize_t got = ::getrandom(&w, sizeof w, 0);
    if (got == ssize_t(sizeof w)) return w;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The nanoseconds vary most: spread them over every bit.
  uint32_t mixed = uint32_t(now.tv_nsec) * 2654435761u ^ uint32_t(now.tv_sec) ^ uint32_t(::getpid()) << 16;
  // Folds the high bits into the low ones after the multiply.
  return mixed ^ mixed >> 15;
}
