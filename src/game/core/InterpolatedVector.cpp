/*
 * Moves a position by applying one easing curve of InterpolatedValue to each component, with a
 * single shared progress that tick advances by speed times dt.
 */
#include "game/core/InterpolatedVector.h"

#include "game/core/InterpolatedValue.h"
#include "game/net/Packet.h"

InterpolatedVector::InterpolatedVector(int32_t type_, float speed_, bool clamp_)
    : speed(speed_), type(type_), clamp(clamp_ ? 1 : 0) {}

void InterpolatedVector::setTarget(const Vector3& target) {
  start = position;
  end = target;
  t = 0.0f;
}

void InterpolatedVector::setValue(const Vector3& v) {
  position = start = end = v;
  t = 0.0f;
}

void InterpolatedVector::tick(double, double dt) {
  t += speed * float(dt);
  auto curve = clamp ? &InterpolatedValue::interpolateClamped : &InterpolatedValue::interpolate;
  position = Vector3(curve(type, start.x, end.x, t), curve(type, start.y, end.y, t), curve(type, start.z, end.z, t));
}

void InterpolatedVector::serialize(Packet& packet) {
  KezBase::serialize(packet);
  packet.doVector2(&start);
  packet.doVector2(&end);
  // position is not sent; the receiver recomputes it from start, end and t on its next tick.
  packet.doFloat16(&t);
}
