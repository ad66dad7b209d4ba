/*
 * Moves one spark streak each tick: the head and the tail follow the same ease-out curve, but the
 * tail starts later and aims further. The sprite sits at the head and is stretched to the gap
 * between them; its roll is set once, at construction.
 */
#include "game/weapons/SparkParticle.h"

#include <algorithm>
#include <cmath>

#include "engine/Skin.h"

SparkParticle::SparkParticle(Skin* frame, float x, float y, float z, float distance, float angle, uint32_t colour,
                             double rate)
    : start(x, y, z), angle(angle), distance(distance), rate(rate) {
  direction = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  this->colour = colour;
  bSkipVisibility = 1;
  bHidden = 1;
  const Vector3 roll(0.0f, 0.0f, angle);
  setTransform(frame, nullptr, &roll, nullptr);
}

void SparkParticle::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float t = float(rate * timeInState);
  const float p = std::clamp(t, 0.0f, 1.0f);
  const float head = (1.0f - (1.0f - p) * (1.0f - p)) * distance;
  // Example at t = 0.5: p = 0.5 puts the head at 0.75 distance; q = 0.25 puts the tail at 0.4375 ×
  // 1.25 ≈ 0.547 distance, so the streak is about 0.2 distance long.
  const float q = std::clamp(t - 0.25f, 0.0f, 1.0f);
  const float tail = (1.0f - (1.0f - q) * (1.0f - q)) * (distance * 1.25f);
  const Vector3 at = start + direction * head;
  const float length = head - tail;
  // A missing or zero-width image gives scale 0 instead of a division by zero, and the height
  // scale never drops below 0.25.
  const float sx = image && image->width > 0.0f ? length / image->width : 0.0f;
  const Vector3 size(sx, std::max(0.5f * sx, 0.25f), 1.0f);
  setTransform(nullptr, &at, nullptr, &size);
  bHidden = 0;
  // The tail's larger reach makes it catch the head before t reaches 1.25, and the streak ends
  // there.
  if (tail >= head) deleteMe = 1;
}
