// Bezier paths: points and segments, lengths and headings, evaluation at and
// beyond the ends, wrapping, and what a peer's path may and may not hold.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/core/BezierPath.h"
#include "game/net/Packet.h"
#include "support/Angles.h"

namespace {

std::unique_ptr<Packet> written(BezierPath& path) {
  Packet out(64);
  path.serialize(out);
  return std::unique_ptr<Packet>(Packet::fromBytes(out.buffer, out.size()));
}

// A path's bytes as a peer might write them: child list, wrap, length, count, then floats.
std::unique_ptr<Packet> pathBytes(float length, int32_t count, int floats) {
  Packet out(64);
  bool no = false;
  out.doBool(&no);
  out.doBool(&no);
  out.doFloat16(&length);
  out.doInt(&count);
  for (int i = 0; i < floats; ++i) {
    float v = float(i);
    out.doFloat16(&v);
  }
  return std::unique_ptr<Packet>(Packet::fromBytes(out.buffer, out.size()));
}
}  // namespace

TEST(BezierPath, PointsMakeSegments) {
  BezierPath path;
  path.addPoint(0, 0, 0, 10, 0, 0);
  EXPECT_FALSE(path.hasSegments());
  EXPECT_TRUE(path.pendingPoint);
  path.addPoint(100, 0, 0, 10, 0, 0);
  EXPECT_EQ(path.segmentCount(), 1);
  EXPECT_FALSE(path.pendingPoint);
  path.addPoint(100, 100, 0, 0, 10, 0);
  ASSERT_EQ(path.segmentCount(), 2);
  auto* second = static_cast<BezierSegment*>(path.segments.lastChild);
  EXPECT_EQ(second->p0, Vector3(100, 0, 0));  // starts where the first ended
  EXPECT_EQ(second->t0, Vector3(10, 0, 0));
  auto* first = static_cast<BezierSegment*>(path.segments.firstChild);
  EXPECT_FLOAT_EQ(path.length, first->length + second->length);
}

TEST(BezierPathDeathTest, EvaluatingAPathWithoutSegmentsIsFatal) {
  EXPECT_EXIT(
      {
        BezierPath path;
        path.addPoint(0, 0, 0, 1, 0, 0);
        path.evaluate(0, nullptr);
      },
      ::testing::ExitedWithCode(255), "Statement: !segments\\.isEmpty\\(\\)");
}

TEST(BezierSegment, StraightSegmentLengthAndHeadings) {
  // Tangents along p1 - p0: a straight piece.
  BezierSegment s(Vector3(-50, 20, 0), Vector3(30, 40, 0), Vector3(100, 220, 0), Vector3(30, 40, 0));
  EXPECT_NEAR(s.length, 250.0f, 250.0f * 1e-6f);
  ASSERT_EQ(s.angles.size(), 8u);
  for (float a : s.angles) EXPECT_NEAR(a, std::atan2(40.0f, 30.0f), 1e-5);
  // Without an end tangent the last heading comes from the last sample to p1.
  BezierSegment bent(Vector3(0, 0, 0), Vector3(0, 100, 0), Vector3(100, 0, 0), Vector3(0, 0, 0));
  Vector3 lastSample = bent.pointAt(6.0f / 7.0f);
  EXPECT_FLOAT_EQ(bent.angles[7], std::atan2(0.0f - lastSample.y, 100.0f - lastSample.x));
}

TEST(BezierSegment, AngleBlendCrossesTheWrap) {
  EXPECT_NEAR(interpolateAngle(6.2f, 0.1f, 0.5f), 0.0084073f, 1e-5);  // near 0, not near 3.15
  // The result is not wrapped again: the same direction a turn up.
  EXPECT_NEAR(interpolateAngle(0.1f, 6.2f, 0.5f), 0.0084073f + TWO_PI, 1e-5);
  EXPECT_NEAR(interpolateAngle(1.0f, 2.0f, 0.25f), 1.25f, 1e-6);
  // Headings between samples of a turning segment stay continuous through 0.
  BezierSegment s(Vector3(0, 0, 0), Vector3(0, -50, 0), Vector3(0, 0, 0), Vector3(0, 50, 0));
  EXPECT_TRUE(std::isfinite(s.angleAt(std::nanf(""))));
  EXPECT_EQ(s.angleAt(2.0f), s.angles[7]);
}

TEST(BezierPath, EvaluatesAlongAndBeyondItsEnds) {
  BezierPath path;
  path.addPoint(0, 0, 0, 100, 0, 0);
  path.addPoint(300, 0, 0, 100, 0, 0);
  path.addPoint(300, 300, 0, 0, 100, 0);
  float heading = -1;
  Vector3 start = path.evaluate(-10.0f, &heading);
  EXPECT_EQ(start, Vector3(0, 0, 0));
  EXPECT_NEAR(heading, 0.0f, 1e-5);
  Vector3 end = path.evaluate(path.length + 50.0f, &heading);
  EXPECT_NEAR(end.x, 300.0f, 1e-3);
  EXPECT_NEAR(end.y, 300.0f, 1e-3);
  EXPECT_NEAR(heading, 1.5707964f, 1e-5);
  Vector3 half = path.evaluateScaled(0.5f, nullptr), halfWay = path.evaluate(path.length * 0.5f, nullptr);
  EXPECT_EQ(half, halfWay);
  float u = -1;
  EXPECT_EQ(path.findSegment(path.length * 0.25f, &u), path.segments.firstChild);
  EXPECT_GT(u, 0.0f);
  EXPECT_LT(u, 1.0f);
  // With wrap a distance past the end starts over.
  path.wrap = 1;
  Vector3 again = path.evaluate(path.length + 10.0f, nullptr);
  Vector3 early = path.evaluate(10.0f, nullptr);
  EXPECT_NEAR(again.x, early.x, 1e-2);
  EXPECT_NEAR(again.y, early.y, 1e-2);
}

TEST(BezierPath, ReplicationRebuildsTheChain) {
  BezierPath path;
  path.addPoint(-300.3f, 10, 5, 50, 0, 5);
  path.addPoint(0, 100, 0, 50, 50, 0);
  path.addPoint(300.3f, -40.7f, 0, 0, -50, 0);
  BezierPath copy;
  copy.addPoint(1, 1, 0, 1, 1, 0);
  copy.addPoint(2, 2, 0, 1, 1, 0);
  for (int round = 0; round < 2; ++round) {  // reading replaces, it never appends
    auto in = written(path);
    copy.serialize(*in);
    ASSERT_FALSE(in->failed());
    EXPECT_EQ(in->remaining(), 0);
    ASSERT_EQ(copy.segmentCount(), 2);
  }
  auto* first = static_cast<BezierSegment*>(copy.segments.firstChild);
  auto* second = static_cast<BezierSegment*>(copy.segments.lastChild);
  EXPECT_EQ(first->p0, Vector3(-300.25f, 10, 0));  // 16-bit floats, z dropped
  EXPECT_EQ(second->p0, first->p1);
  EXPECT_EQ(second->t0, first->t1);
  EXPECT_EQ(second->p1, Vector3(300.25f, -40.6875f, 0));
  EXPECT_EQ(copy.length, Packet::halfToFloat(Packet::floatToHalf(path.length)));  // read, not summed
  EXPECT_FALSE(copy.pendingPoint);
}

TEST(BezierPath, HostilePathsFailThePacket) {
  struct Case {
    const char* what;
    float length;
    int32_t count;
    int floats;
  } cases[] = {
      {"count 2^31-1", 10.0f, 0x7FFFFFFF, 8},
      {"negative count", 10.0f, -1, 8},
      {"truncated", 10.0f, 2, 10},  // two segments need 12 floats
      {"negative length", -10.0f, 1, 8},
  };
  for (const Case& c : cases) {
    BezierPath path;
    auto in = pathBytes(c.length, c.count, c.floats);
    path.serialize(*in);
    EXPECT_TRUE(in->failed()) << c.what;
    EXPECT_LE(path.segmentCount(), 1) << c.what;
  }
  BezierPath fine;
  auto in = pathBytes(10.0f, 1, 8);
  fine.serialize(*in);
  EXPECT_FALSE(in->failed());
  EXPECT_EQ(fine.segmentCount(), 1);
  EXPECT_EQ(fine.length, 10.0f);
}
