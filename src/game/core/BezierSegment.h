#pragma once
#include <cstdint>
#include <vector>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

// The blend of two angles the short way: both wrapped into [0, 2 pi), a turn
// added to or taken from `a` when they lie more than pi apart, then
// a + (b - a) f (not wrapped again).
float interpolateAngle(float a, float b, float f);

// One cubic piece of a Bezier path, from p0 to p1 with the control points
// p0 + t0 and p1 - t1 (evaluated by the engine's curve routine, which works by
// repeated linear blends). It is sampled once when made: eight headings and a
// length, the sum of the chords through its sample points, in world units.
// Not a registered class.
class BezierSegment : public KezBase {
 public:
  static constexpr int32_t SAMPLES = 8;

  BezierSegment(const Vector3& p0, const Vector3& t0, const Vector3& p1, const Vector3& t1);

  // Samples the curve: length and headings.
  void build();
  // The point at the curve parameter u (held to [0, 1]).
  Vector3 pointAt(float u) const;
  // The heading at u (held to [0, 1]): between two samples the short-way blend
  // of their headings.
  float angleAt(float u) const;
  // Debug drawing: the curve in red, the tangent handles and a marker that
  // runs along it once a second, in greens.
  void render() override;

  float length = 0.0f;
  Vector3 p0, t0, p1, t1;
  int32_t sampleCount = SAMPLES;
  std::vector<float> angles;
};
