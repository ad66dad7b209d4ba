/*
 * A trail particle fixes its straight path when it is made. Each tick it sits on that path eased
 * by quad-out, pushed off it by a turning offset that grows with its age, and drawn smaller as it
 * ages.
 */
#include "game/weapons/TrailParticle.h"

#include <cmath>

#include "game/weapons/EffectKit.h"

TrailParticle::TrailParticle(float x, float y, float z, float distance, float angle, double rate, uint32_t colour)
    : start(x, y, z), rate(rate) {
  end = start + Vector3(std::cos(angle) * distance, std::sin(angle) * distance, 0.0f);
  this->colour = colour;
  setImage(EffectKit::frame("particle1:0"));
  bSkipVisibility = 1;
  bHidden = 1;
  // The single random draw sets only the starting phase of the spiral.
  const float r = EffectKit::random();
  spin = EffectKit::TWO_PI * r;
}

void TrailParticle::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float t = float(timeInState * rate);
  // Once past its life the particle is deleted and is not moved again.
  if (t > 1.0f) {
    deleteMe = 1;
    return;
  }
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  // s is 1.4 at t = 0 and 0.15 at t = 1. At t = 0.5, eased is 0.75 and s is 0.4625.
  const float s = 1.25f - eased * 1.25f + 0.15f;
  // The spiral turns 4 × rate radians a second.
  spin = float(spin + dt * rate * 4.0);
  Vector3 at;
  interpolateVector(at, start, end, t, INTERPOLATE_QUAD_OUT);
  at = at + Vector3(std::cos(spin), std::sin(spin), 0.0f) * (20.0f * t);
  const Vector3 size(s, s, 1.0f);
  setTransform(nullptr, &at, nullptr, &size);
  bHidden = 0;
}
