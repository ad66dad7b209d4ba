#include "game/records/CareerStats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/ErrorManager.h"
#include "game/records/RecordBytes.h"

namespace {

int32_t CareerStats::* const COUNTERS[CareerStats::COUNTER_COUNT] = {
    &CareerStats::score,           &CareerStats::scoreBillions,     &CareerStats::missionsFlown,
    &CareerStats::missionsCompleted, &CareerStats::wavesFlown,      &CareerStats::shotsFired,
    &CareerStats::shotsImpacted,   &CareerStats::missilesUsed,      &CareerStats::livesLost,
    &CareerStats::powerupsSpawned, &CareerStats::powerupsCollected, &CareerStats::foodSpawned,
    &CareerStats::foodCollected,   &CareerStats::coinsSpawned,      &CareerStats::coinsCollected,
    &CareerStats::enemiesSpawned,  &CareerStats::enemiesKilled,     &CareerStats::damageTotal,
    &CareerStats::damageDone,      &CareerStats::largestMultikill,
};

// Counters 0-4 lie before flightTime, 5-19 after it.
constexpr int COUNTERS_BEFORE_TIME = 5;
constexpr size_t FLIGHT_TIME = 24, LATER_COUNTERS = 32;

// A counter stops at the ends of its 32 bits instead of wrapping: a career
// near the maximum must not turn negative (which the checks of a saved game
// would then refuse).
int32_t clamped(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t saturatingSum(int32_t a, int32_t b) { return clamped(int64_t(a) + b); }

size_t offsetOf(int index) {
  return index < COUNTERS_BEFORE_TIME ? size_t(4 * index) : LATER_COUNTERS + size_t(4 * (index - COUNTERS_BEFORE_TIME));
}

}  // namespace

void CareerStats::reset() { *this = CareerStats(); }

int32_t& CareerStats::counter(int index) {
  KEZ_ASSERT(index >= 0 && index < COUNTER_COUNT);
  return this->*COUNTERS[index];
}

int32_t CareerStats::counter(int index) const { return const_cast<CareerStats*>(this)->counter(index); }

void CareerStats::merge(const CareerStats& other) {
  // The score is carried in full width, so a sum past the 32-bit limit still
  // carries its billion before the counters stop at their maximum.
  int64_t sum = int64_t(score) + other.score;
  int64_t billions = int64_t(scoreBillions) + other.scoreBillions;
  if (sum > BILLION) {
    sum -= BILLION;
    billions += 1;
  }
  score = clamped(sum);
  scoreBillions = clamped(billions);
  missionsFlown = saturatingSum(missionsFlown, other.missionsFlown);
  missionsCompleted = saturatingSum(missionsCompleted, other.missionsCompleted);
  wavesFlown = saturatingSum(wavesFlown, other.wavesFlown);
  flightTime += other.flightTime;
  for (int i = 5; i <= 16; ++i) counter(i) = saturatingSum(counter(i), other.counter(i));
  damageTotal = saturatingSum(damageTotal, other.damageTotal);
  damageDone = saturatingSum(damageDone, other.damageDone);
  if (damageTotal > BILLION) {
    damageTotal /= 2;
    damageDone /= 2;
  }
  largestMultikill = std::max(largestMultikill, other.largestMultikill);
}

void CareerStats::writeImage(uint8_t out[IMAGE_SIZE]) const {
  std::memset(out, 0, IMAGE_SIZE);
  for (int i = 0; i < COUNTER_COUNT; ++i) RecordBytes::putI32(out, offsetOf(i), counter(i));
  RecordBytes::putF64(out, FLIGHT_TIME, flightTime);
}

void CareerStats::readImage(const uint8_t in[IMAGE_SIZE]) {
  for (int i = 0; i < COUNTER_COUNT; ++i) counter(i) = RecordBytes::getI32(in, offsetOf(i));
  flightTime = RecordBytes::getF64(in, FLIGHT_TIME);
}
