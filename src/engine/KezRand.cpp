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
