#pragma once
#include <cstdint>

// The random generator that server and clients share: MT19937, so that code
// running on every machine in step (the bodies of calls that run on the server
// and on the clients) draws the same numbers everywhere. Each role owns one;
// the server reseeds every machine's generator when a player joins. Purely
// local effects use the C library generator instead.
class NetRandom {
 public:
  static constexpr int N = 624;
  // `index` while the state must be regenerated before the next word.
  static constexpr int32_t REGENERATE = 624;
  // `index` of a generator that was never seeded; the first draw seeds 5489.
  static constexpr int32_t UNSEEDED = 625;

  NetRandom() = default;

  // The published MT19937 initialisation (init_genrand).
  void seed(uint32_t value);
  // The next word of the standard MT19937 sequence (genrand_int32); no check of
  // the current role.
  uint32_t nextWord();
  // [0, n); 0 for n = 0 (no word consumed). Only inside a call that runs on the
  // server and on the clients: anything else is a fatal assertion.
  uint32_t getI(uint32_t n);
  // [0, max); 0 for max = 0 (no word consumed). The largest word would give max
  // itself and gives 0 instead. Same rule as getI.
  float getF(float max);

  // Told of every shared draw (the generator, n or max, the value); the
  // run-time tools trace the draws through them.
  static void (*drawnI)(NetRandom* generator, uint32_t n, uint32_t value);
  static void (*drawnF)(NetRandom* generator, float max, float value);

  uint32_t state[N] = {};
  int32_t index = UNSEEDED;

 private:
  void regenerate();
};
