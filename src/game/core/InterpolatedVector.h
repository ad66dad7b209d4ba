#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

// A position moved from a start to an end along one of the easing curves of
// InterpolatedValue, with a progress that grows by `speed` per second. The
// player ship smooths its replicated position with one. Not a registered class.
//
// Replication, after the object base's child list: start and end as
// two-component vectors (z is 0 on the receiving side) and t as a 16-bit float.
class InterpolatedVector : public KezBase {
 public:
  InterpolatedVector(int32_t type = 0, float speed = 0.0f, bool clamp = false);

  // start := the current position, end := target, t := 0.
  void setTarget(const Vector3& target);
  // position, start and end := v, t := 0.
  void setValue(const Vector3& v);
  // t += speed dt; each component := the curve at t (clamped when `clamp`).
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  Vector3 position;
  float speed = 0.0f;
  int32_t type = 0;
  uint8_t clamp = 0;
  Vector3 start;
  Vector3 end;
  float t = 0.0f;
};
