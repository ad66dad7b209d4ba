/*
 * Implements the shared MT19937 generator. seed fills the state, regenerate twists all N words at
 * once, and nextWord tempers one word; it seeds 5489 on first use and regenerates when index
 * reaches N. getI and getF assert that the current role executes on both server and clients before
 * drawing, then report each draw through the optional hooks.
 */
#include "game/net/NetRandom.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "game/net/NetRole.h"

void (*NetRandom::drawnI)(NetRandom*, uint32_t, uint32_t) = nullptr;
void (*NetRandom::drawnF)(NetRandom*, float, float) = nullptr;

namespace {
// Shared draws are only allowed where every machine makes them alike.
void requireSharedExecution() {
  const NetRole* role = NetRole::current();
  KEZ_ASSERT(role);
  KEZ_ASSERT(role->bExecutesOnServer && role->bExecutesOnClient);
}
}  // namespace

void NetRandom::seed(uint32_t value) {
  state[0] = value;
  for (int i = 1; i < N; ++i) state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + uint32_t(i);
  // The next draw twists the freshly seeded state before taking its first word.
  index = REGENERATE;
}

void NetRandom::regenerate() {
  constexpr uint32_t upper = 0x80000000u, lower = 0x7FFFFFFFu, matrix = 0x9908B0DFu;
  for (int k = 0; k < N; ++k) {
    uint32_t y = (state[k] & upper) | (state[(k + 1) % N] & lower);
    state[k] = state[(k + 397) % N] ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
  }
  index = 0;
}

uint32_t NetRandom::nextWord() {
  if (index == UNSEEDED) seed(5489u);
  if (index >= REGENERATE) regenerate();
  uint32_t y = state[index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t NetRandom::getI(uint32_t n) {
  requireSharedExecution();
  if (n == 0) return 0;
  // n = 10 keeps the word's remainder by 10, 0 to 9.
  const uint32_t v = nextWord() % n;
  if (drawnI) drawnI(this, n, v);
  return v;
}

float NetRandom::getF(float max) {
  requireSharedExecution();
  if (max == 0.0f) return 0.0f;
  double w = double(nextWord());
  // The word is scaled onto [0, max]; only the largest word reaches max exactly, and fmod folds it
  // to 0.
  double r = std::fmod(w * double(max) / 4294967295.0, double(max));
  float f = float(r);
  // Rounding to float can land on max itself; every machine then gives 0.
  if (f == max) f = 0.0f;
  if (drawnF) drawnF(this, max, f);
  return f;
}
