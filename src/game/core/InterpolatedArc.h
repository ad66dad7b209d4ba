#pragma once
#include <cstdint>

#include "engine/KezBase.h"

// A turn from one angle to another, evaluated on demand at a progress the
// caller passes (it has no clock of its own and does not tick). The movement
// driver holds one to blend its angle into its parent's frame. Not a
// registered class.
//
// Replication, after the object base's child list: startAngle and endAngle as
// 16-bit floats.
class InterpolatedArc : public KezBase {
 public:
  InterpolatedArc(int32_t type = 0, bool clamp = false);

  // absolute: both angles wrapped into [0, 2 pi), then the start moved by one
  // turn when the two lie more than pi apart, so the turn takes the short way
  // (the start may leave [0, 2 pi)). Not absolute: each new angle is moved by
  // whole turns to lie within pi of the one it replaces, which keeps a turn
  // that is aimed anew every frame continuous.
  void setAngles(float newStart, float newEnd, bool absolute);
  // The curve between the two angles at t, wrapped into [0, 2 pi).
  float value(float t) const;
  void serialize(Packet& packet) override;

  int32_t type = 0;
  uint8_t clamp = 0;
  float startAngle = 0.0f;
  float endAngle = 0.0f;
};
