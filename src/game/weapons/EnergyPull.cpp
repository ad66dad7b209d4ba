/*
 * Animates one streak along a fixed ray into its centre. a = 4 × age drives the head, and a − 1
 * drives the tail, each as the squared, clamped fraction of the distance already covered. The
 * sprite is stretched so that its width spans head to tail.
 */
#include "game/weapons/EnergyPull.h"

#include <algorithm>
#include <cmath>

#include "engine/Skin.h"
#include "game/weapons/EffectKit.h"

EnergyPull::EnergyPull(float x, float y, float z, float distance, float angle)
    : centre(x, y, z), angle(angle), distance(distance) {
  bSkipVisibility = 1;
  bHidden = 1;
  const Vector3 roll(0.0f, 0.0f, angle + EffectKit::PI);  // pointing at the centre
  setTransform(EffectKit::frame("energyPull:0"), nullptr, &roll, nullptr);
}

void EnergyPull::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float a = float(4.0 * timeInState);
  const float p = std::clamp(a, 0.0f, 1.0f);
  // At age 0.125 s, a = 0.5, so head = d − d × 0.25 = 0.75 d while the tail stays at d. At 0.375 s
  // the head is at 0 and the tail at 0.75 d. At 0.5 s the tail reaches 0 and the streak is
  // deleted.
  const float head = distance - distance * p * p;
  const float b = std::clamp(a - 1.0f, 0.0f, 1.0f);
  const float tail = distance - distance * b * b;
  const Vector3 at = centre + Vector3(std::cos(angle), std::sin(angle), 0.0f) * head;
  const float length = tail - head;
  // A zero-width image gives scale 0 instead of a division by zero.
  const float sx = image && image->width > 0.0f ? length / image->width : 0.0f;
  const Vector3 size(sx, 0.5f * sx, 1.0f);
  setTransform(nullptr, &at, nullptr, &size);
  bHidden = 0;
  if (tail <= 0.0f) deleteMe = 1;
}
