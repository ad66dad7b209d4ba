// Career statistics: the merge rules with their carries and the 96-byte image.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/records/CareerStats.h"
#include "game/records/RecordBytes.h"

namespace {

TEST(CareerStats, MergeCarriesAndKeepsTheLargestMultikill) {
  struct Case {
    const char* what;
    int32_t score, otherScore, billions, otherBillions, wantScore, wantBillions;
    int32_t total, otherTotal, done, otherDone, wantTotal, wantDone;
    int32_t multikill, otherMultikill, wantMultikill;
  };
  // Worked: 999999999 + 2 = 1000000001 passes a billion, so score becomes 1 and billions 4 + 1 + 1
  // = 6. 999999999 + 1 is exactly a billion and stays. Damage 900M + 200M passes a billion, so
  // total and done are both halved, to 550M and (600M + 100M) / 2 = 350M. The multikill is max(12,
  // 31) = 31.
  const Case cases[] = {
      {"score carried once", 999999999, 2, 4, 1, 1, 6, 0, 0, 0, 0, 0, 0, 12, 31, 31},
      {"exactly a billion stays", 999999999, 1, 0, 0, 1000000000, 0, 0, 0, 0, 0, 0, 0, 31, 12, 31},
      {"damage pair halved", 0, 0, 0, 0, 0, 0, 900000000, 200000000, 600000000, 100000000, 550000000, 350000000, 0,
       0, 0},
      {"damage of exactly a billion stays", 0, 0, 0, 0, 0, 0, 999999999, 1, 7, 3, 1000000000, 10, 5, 5, 5},
  };
  for (const Case& c : cases) {
    CareerStats a, b;
    a.score = c.score, b.score = c.otherScore;
    a.scoreBillions = c.billions, b.scoreBillions = c.otherBillions;
    a.damageTotal = c.total, b.damageTotal = c.otherTotal;
    a.damageDone = c.done, b.damageDone = c.otherDone;
    a.largestMultikill = c.multikill, b.largestMultikill = c.otherMultikill;
    a.merge(b);
    EXPECT_EQ(a.score, c.wantScore) << c.what;
    EXPECT_EQ(a.scoreBillions, c.wantBillions) << c.what;
    EXPECT_EQ(a.damageTotal, c.wantTotal) << c.what;
    EXPECT_EQ(a.damageDone, c.wantDone) << c.what;
    EXPECT_EQ(a.largestMultikill, c.wantMultikill) << c.what;
  }
}

TEST(CareerStats, MergeAddsEveryCounterAndTheExactFlightTime) {
  CareerStats a, b;
  for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i) {
    a.counter(i) = 1000 + i;
    b.counter(i) = 10 * i;
  }
  a.flightTime = 0.1;
  b.flightTime = 0.2;
  a.merge(b);
  for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i) {
    // Counter i sums to 1000 + i + 10i = 1000 + 11i. Counter 19 is instead max(1019, 190) = 1019.
    int32_t want = i == 19 ? 1019 : 1000 + 11 * i;  // the multikill by maximum
    EXPECT_EQ(a.counter(i), want) << i;
  }
  // The sum of the two doubles, compared exactly with the same sum computed here.
  EXPECT_EQ(a.flightTime, 0.1 + 0.2);
  // counter(i) returns a reference to the named field itself, so counter 7 and missilesUsed share
  // one address.
  EXPECT_EQ(&a.counter(7), &a.missilesUsed);
  a.reset();
  for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i) EXPECT_EQ(a.counter(i), 0);
  EXPECT_EQ(a.flightTime, 0.0);
}

// At their limits the counters stop instead of wrapping: a career near the
// maximum never turns negative, nor a hostile negative one positive.
TEST(CareerStats, MergeStopsCountersAtTheirLimits) {
  struct Counter {
    int index;
    int32_t mine, other, want;
  };
  struct Case {
    const char* what;
    std::vector<Counter> counters;
  };
  const int32_t MAX = INT32_MAX, MIN = INT32_MIN;
  // Counters 0 and 1 are score and billions, 17 and 18 the damage pair, 19 the largest multikill.
  // Sums past INT32_MAX or below INT32_MIN stop there. A carry that would push billions past the
  // maximum leaves billions at MAX while score still drops to 1. MAX + MAX stops at MAX and still
  // adds one billion. The damage pair stops at MAX and is then halved to MAX / 2.
  const Case cases[] = {
      {"a mission more at the maximum", {{2, MAX, 1, MAX}, {3, MAX - 1, 1, MAX}, {4, MAX, MAX, MAX}}},
      {"counters 5 to 16 near the maximum", {{5, MAX - 1, 5, MAX}, {10, MAX, 1, MAX}, {16, 2, MAX, MAX}}},
      {"hostile negative counters stop at the minimum", {{7, MIN, -1, MIN}, {2, MIN + 1, -2, MIN}}},
      {"the billions at the maximum with a carry", {{0, 999999999, 2, 1}, {1, MAX, 0, MAX}}},
      {"the billions at the maximum plus more", {{0, 5, 5, 10}, {1, MAX - 1, 3, MAX}}},
      {"scores past 32 bits still carry their billion", {{0, MAX, MAX, MAX}, {1, 7, 0, 8}}},
      {"the damage pair at the maximum is halved", {{17, MAX, 1, MAX / 2}, {18, MAX - 1, MAX, MAX / 2}}},
      {"the largest multikill at the maximum", {{19, MAX, 3, MAX}}},
  };
  for (const Case& c : cases) {
    CareerStats a, b;
    for (const Counter& k : c.counters) {
      a.counter(k.index) = k.mine;
      b.counter(k.index) = k.other;
    }
    a.merge(b);
    for (const Counter& k : c.counters) EXPECT_EQ(a.counter(k.index), k.want) << c.what << ", counter " << k.index;
  }
}

TEST(CareerStats, ImageLayout) {
  CareerStats s;
  // Each counter's four bytes all equal i + 1, so any shifted or swapped field shows.
  for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i) s.counter(i) = 0x01010101 * (i + 1);
  s.flightTime = 1234.5;
  // Starting at 0xCC, padding reads 0 only if writeImage clears it.
  std::vector<uint8_t> b(CareerStats::IMAGE_SIZE, 0xCC);
  s.writeImage(b.data());
  // Counters 0 to 4 take offsets 0 to 19, and bytes 20 to 23 are padding. The double flight time
  // sits at 24, counters 5 to 19 run from 32 to 91, and 92 to 95 close the 96 bytes.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RecordBytes::getI32(b.data(), size_t(4 * i)), 0x01010101 * (i + 1)) << i;
  for (int i = 5; i < 20; ++i)
    EXPECT_EQ(RecordBytes::getI32(b.data(), size_t(32 + 4 * (i - 5))), 0x01010101 * (i + 1)) << i;
  EXPECT_EQ(RecordBytes::getF64(b.data(), 24), 1234.5);
  for (size_t pad : {20, 21, 22, 23, 92, 93, 94, 95}) EXPECT_EQ(b[pad], 0) << pad;
  CareerStats back;
  back.readImage(b.data());
  std::vector<uint8_t> again(CareerStats::IMAGE_SIZE);
  back.writeImage(again.data());
  // Reading the image and writing it again gives the same 96 bytes, padding included.
  EXPECT_EQ(again, b);
}

}  // namespace
