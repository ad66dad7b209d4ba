// Game math: the signed angle difference, the vector to the border of an
// area, the bright colours, and angle wrapping that always ends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/KezRand.h"
#include "game/core/GameMath.h"
#include "support/Angles.h"

namespace {
}

TEST(GameMath, AngleDifferenceTakesTheShortTurn) {
  struct Case {
    float from, to, expected;
  } cases[] = {
      {0.1f, 6.2f, -0.18318531f},   // through 0, clockwise
      {6.2f, 0.1f, 0.18318531f},    // through 0, counter-clockwise
      {1.0f, 2.0f, 1.0f},
      {2.0f, 1.0f, -1.0f},
      {-0.5f, 0.5f, 1.0f},          // a negative angle is wrapped first
      {0.0f, PI, -PI},              // exactly half a turn: -pi when to > from
      {PI, 0.0f, PI},               // and +pi when to < from
      {1.0f, 1.0f + 6.2831855f, 0.0f},
      {13.0f, 0.0f, float(2 * 6.2831855 - 13.0)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(angleDifference(c.from, c.to), c.expected, 2e-6) << c.from << " -> " << c.to;
}

TEST(GameMath, VectorToTheAreaEdge) {
  const float area[4] = {-380, 240, 380, -210};  // min x, max y, max x, min y
  struct Case {
    float x, y, angle;
    Vector3 expected;
  } cases[] = {
      {0, 0, 0.0f, {380, 0, 0}},
      {0, 0, 1.5707964f, {0, 240, 0}},
      {0, 0, PI, {-380, 0, 0}},
      {0, 0, -1.5707964f, {0, -210, 0}},
      {0, 0, 3 * 1.5707964f, {0, -210, 0}},      // the same direction a turn further on
      {0, 0, 0.7853982f, {240, 240, 0}},         // the top edge before the corner
      {300, 0, 0.7853982f, {80, 80, 0}},         // the right edge before the top
      {0, 0, 12 * 6.2831855f, {380, 0, 0}},      // many turns
  };
  for (const Case& c : cases) {
    Vector3 v = vectorToAreaEdge(c.x, c.y, 0, c.angle, area);
    EXPECT_NEAR(v.x, c.expected.x, 2e-3) << c.x << "," << c.y << " at " << c.angle;
    EXPECT_NEAR(v.y, c.expected.y, 2e-3) << c.x << "," << c.y << " at " << c.angle;
    EXPECT_EQ(v.z, 0.0f);
  }
  // On the border, looking along it: no infinite vector.
  Vector3 along = vectorToAreaEdge(380, 0, 0, 1.5707964f, area);
  EXPECT_TRUE(std::isfinite(along.x) && std::isfinite(along.y));
}

TEST(GameMath, BrightColoursNeverHaveThreeFullChannels) {
  kezSrand(12345);
  int fullCounts[4] = {};
  for (int i = 0; i < 3000; ++i) {
    uint32_t c = randomBrightColor();
    ASSERT_EQ(c >> 24, 0xFFu);
    int full = 0;
    for (int shift : {16, 8, 0}) {
      uint32_t v = (c >> shift) & 0xFF;
      if (v == 255) ++full;
      else ASSERT_TRUE(v % 32 == 0 && v <= 128) << std::hex << c;
    }
    ++fullCounts[full];
  }
  EXPECT_EQ(fullCounts[0], 0);
  EXPECT_EQ(fullCounts[3], 0);
  EXPECT_GT(fullCounts[1], 0);
  EXPECT_GT(fullCounts[2], 0);
}

TEST(GameMath, BrightColourDrawsInTheirOrder) {
  // The choice, then one draw per channel that is not full: red, green, blue.
  kezSrand(7);
  int k = kezRand() % 6 + 1;
  uint32_t expected = 0xFF000000u;
  for (int i = 0; i < 3; ++i) expected |= ((k >> i) & 1 ? 255u : uint32_t(kezRand() % 5) * 32) << (16 - 8 * i);
  int after = kezRand();
  kezSrand(7);
  EXPECT_EQ(randomBrightColor(), expected);
  EXPECT_EQ(kezRand(), after);
}

TEST(GameMath, WrappingAlwaysEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in, wrapped;
  } cases[] = {{-0.5f, 6.2831855f - 0.5f}, {7.0f, 7.0f - 6.2831855f}, {0.0f, 0.0f}, {6.2831855f, 0.0f},
               {inf, 0.0f},  {-inf, 0.0f},  {nan, 0.0f}, {3.0e38f, 0.0f}};
  for (const Case& c : cases) {
    float w = wrapAngle(c.in);
    EXPECT_GE(w, 0.0f) << c.in;
    EXPECT_LT(w, 6.2831855f) << c.in;
    if (std::isfinite(c.in) && std::fabs(c.in) < 100) {
      EXPECT_NEAR(w, c.wrapped, 1e-5) << c.in;
    }
    if (!std::isfinite(c.in)) {
      EXPECT_EQ(w, 0.0f) << c.in;
    }
  }
  EXPECT_NEAR(wrapAngleSigned(4.0f), 4.0f - 6.2831855f, 1e-6);
  EXPECT_NEAR(wrapAngleSigned(-1e30f), wrapAngleSigned(std::fmod(-1e30f, 6.2831855f)), 1e-3);
  EXPECT_NEAR(nearestTurn(6.2f, 0.1f), 6.2f - 6.2831855f, 1e-6);
  float far = nearestTurn(1e30f, 0.0f);
  EXPECT_LE(std::fabs(far), 3.1415927f);
  EXPECT_EQ(nearestTurn(nan, 1.0f), 0.0f);
}
