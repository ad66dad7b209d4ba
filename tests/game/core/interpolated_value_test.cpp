// Easing curves and the three interpolators: curve values, the fatal unknown
// type, angle-mode targets the short way round, arcs that stay in [0, 2 pi),
// and what replication carries.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/InterpolatedArc.h"
#include "game/core/InterpolatedValue.h"
#include "game/core/InterpolatedVector.h"
#include "game/net/Packet.h"
#include "support/Angles.h"

namespace {

// Writes `from`'s replication and reads it into `to`.
template <class T>
void replicate(T& from, T& to) {
  Packet out(64);
  from.serialize(out);
  std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
  to.serialize(*in);
  ASSERT_FALSE(in->failed());
  ASSERT_EQ(in->remaining(), 0);
}
}  // namespace

TEST(InterpolatedValue, CurveValues) {
  struct Case {
    int type;
    float a, b, t, expected;
  } cases[] = {
      {0, 2, 4, 0.25f, 2.5f},  {0, 2, 4, 1.5f, 5.0f},   // type 0 goes on past the end
      {1, 0, 1, 0.5f, 0.25f},  {2, 0, 1, 0.5f, 0.75f},  {3, 0, 1, 1.0f, 1.0f},
      {4, 0, 1, 1.0f, 1.0f},   {5, 0, 1, 0.5f, 0.5f},   {5, 0, 1, 1.0f, 1.0f},
      {6, 0, 1, 0.5f, 1.0f},   {6, 2, 4, 1.0f, 2.0f},   // the humps come back to the start
      {7, 0, 1, 0.25f, 0.5f},  {7, 0, 1, 0.75f, 0.5f},  {7, 0, 1, 1.0f, 0.0f},
      {8, 0, 1, 0.5f, 1.0f},   {8, 0, 1, 0.25f, 0.75f}, {8, 0, 1, 1.0f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(InterpolatedValue::interpolate(c.type, c.a, c.b, c.t), c.expected, 1e-6)
        << "type " << c.type << " t " << c.t;
  EXPECT_EQ(InterpolatedValue::interpolateClamped(0, 2, 4, 1.5f), 4.0f);
  EXPECT_EQ(InterpolatedValue::interpolateClamped(0, 2, 4, -1.0f), 2.0f);
}

TEST(InterpolatedValueDeathTest, UnknownCurveTypeIsFatal) {
  for (int type : {9, -1})
    EXPECT_EXIT(InterpolatedValue::interpolate(type, 0, 1, 0.5f), ::testing::ExitedWithCode(255),
                "Unknown InterpolatedValue type");
}

TEST(InterpolatedValue, RunsClampedOrOnPastTheEnd) {
  InterpolatedValue open(0, 2.0f, false, false), held(0, 2.0f, true, false);
  for (InterpolatedValue* v : {&open, &held}) {
    v->setTarget(10.0f, 0.0f);  // keeps the speed given at construction
    EXPECT_EQ(v->speed, 2.0f);
    for (int i = 0; i < 4; ++i) v->tick(0, 0.25);
  }
  EXPECT_EQ(open.t, 2.0f);
  EXPECT_EQ(open.value, 20.0f);
  EXPECT_EQ(held.value, 10.0f);
  open.setTarget(0.0f, 4.0f);
  EXPECT_EQ(open.speed, 4.0f);
  EXPECT_EQ(open.start, 20.0f);
  EXPECT_EQ(open.t, 0.0f);
}

TEST(InterpolatedValue, AngleModeTakesTheShortWay) {
  InterpolatedValue a(0, 1.0f, true, true);
  EXPECT_EQ(a.angleMode, 1.0f);
  a.setValue(0.1f);
  a.setTarget(6.2f, 1.0f);
  EXPECT_NEAR(a.end, 6.2f - TWO_PI, 1e-6);  // about -0.083, through 0
  a.setValue(6.2f);
  a.setTarget(0.1f, 1.0f);
  EXPECT_NEAR(a.end, 0.1f + TWO_PI, 1e-6);
  a.setValue(-1.0f);  // wrapped
  EXPECT_NEAR(a.value, TWO_PI - 1.0f, 1e-6);
  // The end alone moves, by whole turns near the old end.
  a.setValue(0.0f);
  a.setTarget(0.5f, 1.0f);
  a.tick(0, 0.5);
  a.setTargetShortest(0.6f + 3 * TWO_PI);
  EXPECT_NEAR(a.end, 0.6f, 1e-5);
  EXPECT_EQ(a.t, 0.5f);
  a.setTargetShortest(1e30f);  // far away: still ends, within half a turn
  EXPECT_LE(std::fabs(a.end - 0.6f), 3.1415927f);
  InterpolatedValue plain;
  plain.setTargetShortest(7.0f);
  EXPECT_EQ(plain.end, 7.0f);
}

TEST(InterpolatedArc, StaysWithinATurnAndTurnsTheShortWay) {
  InterpolatedArc arc(0, true);
  arc.setAngles(6.2f, 0.1f, true);
  EXPECT_NEAR(arc.startAngle, 6.2f - TWO_PI, 1e-6);  // the start left [0, 2 pi)
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    float v = arc.value(t);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, TWO_PI);
  }
  EXPECT_NEAR(arc.value(0.0f), 6.2f, 1e-5);
  EXPECT_NEAR(arc.value(1.0f), 0.1f, 1e-5);
  // Not absolute: each angle stays within half a turn of the one it replaces.
  arc.setAngles(0.0f, 1.0f, true);
  arc.setAngles(TWO_PI + 0.2f, -TWO_PI + 1.1f, false);
  EXPECT_NEAR(arc.startAngle, 0.2f, 1e-5);
  EXPECT_NEAR(arc.endAngle, 1.1f, 1e-5);
}

TEST(InterpolatedVector, MovesAndLosesZOnTheWire) {
  InterpolatedVector v(0, 2.0f, true);
  v.setValue(Vector3(1, 2, 3));
  v.setTarget(Vector3(5, 6, 7));
  v.tick(0, 0.25);
  EXPECT_EQ(v.position, Vector3(3, 4, 5));
  InterpolatedVector copy(0, 2.0f, true);
  replicate(v, copy);
  EXPECT_EQ(copy.start, Vector3(1, 2, 0));
  EXPECT_EQ(copy.end, Vector3(5, 6, 0));
  EXPECT_EQ(copy.t, 0.5f);
}

TEST(InterpolatedValue, ReplicationCarriesSpeedStartEndAndProgress) {
  InterpolatedValue v(2, 0.5f, false, false), copy(2, 0.0f, false, false);
  v.setValue(3.0f);
  v.setTarget(200.3f, 0.0f);
  v.tick(0, 0.5);
  replicate(v, copy);
  EXPECT_EQ(copy.speed, 0.5f);
  EXPECT_EQ(copy.start, 3.0f);
  EXPECT_EQ(copy.end, 200.25f);  // a 16-bit float on the wire
  EXPECT_EQ(copy.t, 0.25f);
  InterpolatedArc arc, arcCopy;
  arc.setAngles(1.0f, 2.0f, true);
  replicate(arc, arcCopy);
  EXPECT_NEAR(arcCopy.startAngle, 1.0f, 1e-3);
  EXPECT_NEAR(arcCopy.endAngle, 2.0f, 1e-3);
}
