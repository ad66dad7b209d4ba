#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "game/core/BezierSegment.h"

// A chain of cubic Bezier segments through control points, measured in world
// units, evaluated at a distance along it for a position and a heading. Points
// come one at a time with a tangent each; the first is held until a second
// arrives. The Bezier movement embeds one, the story scenes build their own.
// Not a registered class.
//
// Replication, after the object base's child list: wrap (bool), length (16-bit
// float), the segment count (signed varint), then the first segment's p0 and
// t0 and every segment's p1 and t1 as two 16-bit floats each (z is 0 on the
// receiving side). Reading replaces the segments: each later one starts where
// the one before ended, and the length is the one read, not summed again. A
// count the remaining bytes cannot hold, or a negative or non-finite length,
// fails the packet.
class BezierPath : public KezBase {
 public:
  void addPoint(float x, float y, float z, float tx, float ty, float tz);
  // The position at `distance` along the path; `heading` (may be null) gets
  // the direction there. A path without segments is a fatal error.
  Vector3 evaluate(float distance, float* heading) const;
  // evaluate at fraction x length.
  Vector3 evaluateScaled(float fraction, float* heading) const;
  // The segment at `distance` (wrapped modulo the length with `wrap`, else held
  // to [0, length]) and the curve parameter u within it; null without segments.
  BezierSegment* findSegment(float distance, float* u) const;
  bool hasSegments() const { return segments.firstChild != nullptr; }
  int32_t segmentCount() const { return int32_t(segments.count()); }
  // No segment, no held point, length 0.
  void clear();
  void serialize(Packet& packet) override;
  // Debug drawing: every segment, and a marker running along the path at 64
  // units per second.
  void render() override;

  float length = 0.0f;
  // The segments in path order, as its children.
  KezBase segments;
  uint8_t wrap = 0;
  uint8_t pendingPoint = 0;
  Vector3 pendingPosition;
  Vector3 pendingTangent;

 private:
  BezierSegment* lastSegment() const { return static_cast<BezierSegment*>(segments.lastChild); }
  void appendSegment(BezierSegment* s);
};
