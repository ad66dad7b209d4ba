#include "game/records/CareerStats.h"

#include <algorithm>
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

int32_t wrappingSum(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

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
  score = wrappingSum(score, other.score);
  scoreBillions = wrappingSum(scoreBillions, other.scoreBillions);
  if (score > BILLION) {
    score -= BILLION;
    scoreBillions = wrappingSum(scoreBillions, 1);
  }
  missionsFlown = wrappingSum(missionsFlown, other.missionsFlown);
  missionsCompleted = wrappingSum(missionsCompleted, other.missionsCompleted);
  wavesFlown = wrappingSum(wavesFlown, other.wavesFlown);
  flightTime += other.flightTime;
  for (int i = 5; i <= 16; ++i) counter(i) = wrappingSum(counter(i), other.counter(i));
  damageTotal = wrappingSum(damageTotal, other.damageTotal);
  damageDone = wrappingSum(damageDone, other.damageDone);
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
