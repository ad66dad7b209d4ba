/*
 * A glint's life runs on timeInState × rate. Each tick turns it into t from 0 to 1, then shrinks,
 * spins and moves the glint along an eased path, and deletes it once t passes 1.
 */
#include "game/weapons/Glint.h"

#include <cmath>

#include "game/weapons/EffectKit.h"

Glint::Glint(float x, float y, float z, float distance, float angle, double rate) : start(x, y, z), rate(rate) {
  end = start + Vector3(std::cos(angle) * distance, std::sin(angle) * distance, 0.0f);
  setImage(EffectKit::frame("glint:0"));
  bSkipVisibility = 1;
  // It stays hidden until tick has given it a position and a size.
  bHidden = 1;
  const float r = EffectKit::random();
  spin = EffectKit::TWO_PI * r;
}

void Glint::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float t = float(timeInState * rate);
  if (t > 1.0f) {
    deleteMe = 1;
    return;
  }
  const float s = 1.5f - 1.5f * t * t;
  spin = float(spin + dt * rate * 4.0);
  const Vector3 roll(0.0f, 0.0f, spin);
  Vector3 at;
  interpolateVector(at, start, end, t, INTERPOLATE_QUAD_OUT);
  const Vector3 size(s, s, 1.0f);
  setTransform(nullptr, &at, &roll, &size);
  bHidden = 0;
}
