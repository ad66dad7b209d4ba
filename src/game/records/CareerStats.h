#pragma once
#include <cstddef>
#include <cstdint>

// The one statistics record of the game: the sequencer counts a wave into one
// and folds it into the planet's and the game's, and each profile keeps one as
// its career. Twenty 32-bit counters (indexed 0-19 as listed below) and the
// seconds flown.
//
// Image (96 bytes, little-endian, part of the profiles file): counters 0-4 at
// 0-19, 4 zero bytes, flightTime (f64) at 24, counters 5-19 at 32-91, 4 zero
// bytes.
class CareerStats {
 public:
  static constexpr int COUNTER_COUNT = 20;
  static constexpr size_t IMAGE_SIZE = 96;
  // Score is kept below this after a merge, the rest counted in scoreBillions.
  static constexpr int32_t BILLION = 1000000000;

  CareerStats() = default;

  // Every counter and flightTime back to 0.
  void reset();
  // Adds `other` into this record: sums (the score carried into
  // scoreBillions once when above a billion, the damage pair halved together
  // when its total passes a billion), largestMultikill by maximum. Sums stop
  // at the 32-bit limits instead of wrapping.
  void merge(const CareerStats& other);

  // Counter by index 0-19 (see the fields).
  int32_t& counter(int index);
  int32_t counter(int index) const;

  void writeImage(uint8_t out[IMAGE_SIZE]) const;
  void readImage(const uint8_t in[IMAGE_SIZE]);

  int32_t score = 0;              // 0
  int32_t scoreBillions = 0;      // 1
  int32_t missionsFlown = 0;      // 2 games started
  int32_t missionsCompleted = 0;  // 3 games won
  int32_t wavesFlown = 0;         // 4
  double flightTime = 0.0;        // seconds
  int32_t shotsFired = 0;         // 5
  int32_t shotsImpacted = 0;      // 6
  int32_t missilesUsed = 0;       // 7
  int32_t livesLost = 0;          // 8
  int32_t powerupsSpawned = 0;    // 9
  int32_t powerupsCollected = 0;  // 10
  int32_t foodSpawned = 0;        // 11
  int32_t foodCollected = 0;      // 12
  int32_t coinsSpawned = 0;       // 13
  int32_t coinsCollected = 0;     // 14
  int32_t enemiesSpawned = 0;     // 15
  int32_t enemiesKilled = 0;      // 16
  int32_t damageTotal = 0;        // 17 damage the enemies could take
  int32_t damageDone = 0;         // 18
  int32_t largestMultikill = 0;   // 19
};
