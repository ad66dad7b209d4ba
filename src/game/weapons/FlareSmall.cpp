/*
 * Starts the flash at zero width, then each tick grows progress by rate × dt and spins and sizes
 * it from that.
 */
#include "game/weapons/FlareSmall.h"

#include <cmath>

#include "game/weapons/EffectKit.h"

FlareSmall::FlareSmall(float x, float y, float z) {
  const Vector3 at(x, y, z), size(0.0f, 0.0f, 1.0f);
  setTransform(EffectKit::frame("flareSmall:2"), &at, nullptr, &size);
}

// No object-base tick: the flash needs no age.
void FlareSmall::tick(double, double dt) {
  progress = float(progress + rate * dt);
  // With rate 1, progress 0.5 comes after half a second and gives full size 1.
  const float s = std::sin(progress * EffectKit::PI);
  const Vector3 roll(0.0f, 0.0f, progress * 5.0f), size(s, s, 1.0f);
  setTransform(nullptr, nullptr, &roll, &size);
  if (progress >= 1.0f) deleteMe = 1;
}
