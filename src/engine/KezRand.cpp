/*
 * A per-thread linear congruential generator: each call multiplies and offsets the state, and
 * returns its bits 16 to 30.
 */
#include "engine/KezRand.h"

#include <cstdint>

namespace {
thread_local uint32_t g_randState = 1;
}

int kezRand() {
  g_randState = g_randState * 214013u + 2531011u;
  return int((g_randState >> 16) & 0x7FFF);
}

void kezSrand(unsigned int seed) { g_randState = seed; }

unsigned int kezRandState() { return g_randState; }

uint32_t kezRandBits32() {
  uint32_t v = 0;
  for (int i = 0; i < 32; ++i) v = (v << 1) + uint32_t(kezRand() % 2);
  return v;
}
