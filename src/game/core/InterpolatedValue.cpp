/*
 * Implements the easing curves shared by the interpolated types, and one eased number that tick
 * advances by speed times dt. setTarget restarts a run from the current value and, in angle mode,
 * takes the short way round the circle. setValue jumps straight to a value.
 */
#include "game/core/InterpolatedValue.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "game/core/GameMath.h"
#include "game/net/Packet.h"

InterpolatedValue::InterpolatedValue(int32_t type_, float speed_, bool clamp_, bool angleMode_)
    : speed(speed_), angleMode(angleMode_ ? 1.0f : 0.0f), type(type_), clamp(clamp_ ? 1 : 0) {}

float InterpolatedValue::interpolate(int32_t type, float a, float b, float t) {
  // The constants are the single-precision values of pi/2, 3pi/2 and pi.
  const double halfPi = 1.5707963705062866, threeHalfPi = 4.71238899230957, pi = 3.1415927410125732;
  const double u = t;
  double f = 0.0;
  switch (type) {
    case 0: f = u; break;
    case 1: f = u * u; break;
    case 2: f = 1.0 - (1.0 - u) * (1.0 - u); break;
    case 3: f = std::sin(u * halfPi); break;
    case 4: f = std::sin(u * halfPi + threeHalfPi) + 1.0; break;
    case 5: f = (std::sin(u * pi + threeHalfPi) + 1.0) * 0.5; break;
    case 6: f = std::sin(u * pi); break;
    case 7: f = u < 0.5 ? 2.0 * u : 2.0 * (1.0 - u); break;
    case 8: {
      double v = u < 0.5 ? u : 1.0 - u;
      f = 1.0 - (1.0 - 2.0 * v) * (1.0 - 2.0 * v);
      break;
    }
    default:
      ErrorManager::fail("InterpolatedValue::interpolate", "game\\InterpolatedValue", 60,
                         "Unknown InterpolatedValue type");
  }
  return float(double(a) + f * (double(b) - double(a)));
}

float InterpolatedValue::interpolateClamped(int32_t type, float a, float b, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return interpolate(type, a, b, t);
}

void InterpolatedValue::setTarget(float target, float newSpeed) {
  if (newSpeed > 0.0f) speed = newSpeed;
  // The start is the current value as it stands, unwrapped, so a new run continues from wherever
  // the last one stopped.
  start = value;
  if (angleMode != 0.0f) {
    target = wrapAngle(target);
    float d = target - start;
    // Example: value 0.2, target 6.1. d = 5.9 exceeds pi, so end = 6.1 - 2 pi, about -0.18, and
    // the run turns backwards across zero.
    if (d > GAME_PI) end = float(target - GAME_TURN);
    else if (d < -GAME_PI) end = float(target + GAME_TURN);
    else end = target;
  } else {
    end = target;
  }
  t = 0.0f;
}

void InterpolatedValue::setTargetShortest(float target) {
  end = angleMode != 0.0f ? nearestTurn(target, end) : target;
}

void InterpolatedValue::setValue(float v) {
  if (angleMode != 0.0f) v = wrapAngle(v);
  value = start = end = v;
  t = 0.0f;
}

void InterpolatedValue::tick(double, double dt) {
  t += speed * float(dt);
  value = clamp ? interpolateClamped(type, start, end, t) : interpolate(type, start, end, t);
}

void InterpolatedValue::serialize(Packet& packet) {
  KezBase::serialize(packet);
  // value is not sent; the receiver recomputes it from these fields on its next tick.
  packet.doFloat16(&speed);
  packet.doFloat16(&start);
  packet.doFloat16(&end);
  packet.doFloat16(&t);
}
