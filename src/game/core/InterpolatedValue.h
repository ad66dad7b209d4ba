#pragma once
#include <cstdint>

#include "engine/KezBase.h"

// A number (or an angle) moved from a start to an end value along one of the
// nine easing curves, with a progress that grows by `speed` per second. Usually
// a member of the object that uses it, which calls its tick and its
// replication from its own. Not a registered class: it answers with the
// object base's class record.
//
// Easing curves (a the start, b the end, t the progress; every curve gives
// a + f(t) (b - a)): 0 linear t; 1 t t; 2 1 - (1 - t)^2; 3 sin(t pi/2);
// 4 1 - cos(t pi/2); 5 (1 - cos(t pi)) / 2; 6 sin(t pi), a hump back to the
// start; 7 a triangle hump; 8 a quadratic hump. The numbering is part of every
// caller and of replicated state.
//
// Replication, after the object base's child list: speed, start, end and t as
// 16-bit floats. Type, clamping and angle mode are not sent: both sides build
// the object with the same arguments.
class InterpolatedValue : public KezBase {
 public:
  InterpolatedValue(int32_t type = 0, float speed = 0.0f, bool clamp = false, bool angleMode = false);

  // The curve `type` at t, without clamping. The sum is formed in double
  // precision from the single-precision constants and returned as a float. A
  // type outside 0..8 is a fatal error.
  static float interpolate(int32_t type, float a, float b, float t);
  // interpolate with t held to [0, 1].
  static float interpolateClamped(int32_t type, float a, float b, float t);

  // A new run from the current value to `target`; a speed of 0 or less keeps
  // the old one. In angle mode the target is wrapped into [0, 2 pi) and the end
  // lies within pi of the start, so the turn takes the short way.
  void setTarget(float target, float newSpeed);
  // Changes only the end while the run goes on; in angle mode the target is
  // moved by whole turns to lie within pi of the old end.
  void setTargetShortest(float target);
  // Value, start and end := v (wrapped in angle mode), t := 0.
  void setValue(float v);
  // t += speed dt; value := the curve at t (clamped when `clamp`). The value
  // is not wrapped in angle mode.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  float value = 0.0f;
  float speed = 0.0f;
  // 1.0 in angle mode, else 0.0.
  float angleMode = 0.0f;
  int32_t type = 0;
  uint8_t clamp = 0;
  float start = 0.0f;
  float end = 0.0f;
  // Progress; it keeps growing after 1.
  float t = 0.0f;
};
