#pragma once
// The game's shared random generator replayed from a seed, so a test can say
// which values the draws it watches must have taken: the classic C library
// sequence, state * 214013 + 2531011, 15 bits from the state's upper half.
#include <cstdint>

struct ReplayRand {
  uint32_t state;
  // The next draw, 0..32767.
  int next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
  // The next draw as a fraction in [0, 1).
  float unit() { return float(next()) / 32768.0f; }
};
