/*
 * Runs one particle from its emitter: the constructor fixes a straight path, a random roll and a
 * size, and hides the particle. Each tick turns age × rate into a fraction t. That fraction picks
 * the sheet frame and an eased point on the path, and once it passes 1 the particle marks itself
 * for deletion.
 */
#include "game/weapons/EmitterParticle.h"

#include <cmath>

#include "engine/Texture.h"
#include "game/weapons/EffectKit.h"

EmitterParticle::EmitterParticle(float x, float y, float z, float distance, float angle, double rate, float scale,
                                 uint32_t colour, Texture* sheet)
    : sheet(sheet), start(x, y, z), rate(rate) {
  end = start + Vector3(std::cos(angle) * distance, std::sin(angle) * distance, 0.0f);
  this->colour = colour;
  bSkipVisibility = 1;
  bHidden = 1;
  const float r = EffectKit::random();
  const Vector3 roll(0.0f, 0.0f, EffectKit::TWO_PI * r);
  const Vector3 size(scale, scale, 1.0f);
  setTransform(nullptr, nullptr, &roll, &size);
}

void EmitterParticle::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float t = float(rate * timeInState);
  if (t > 1.0f) {
    deleteMe = 1;
    return;
  }
  Skin* shown = nullptr;
  // The frame index scales t over the last index. With 8 skins and t = 0.5 it is size_t(7 × 0.5) =
  // 3, and only t = 1 reaches skin 7, since t > 1 has already returned.
  if (sheet && !sheet->skins.empty()) shown = sheet->skins[size_t(float(sheet->skins.size() - 1) * t)];
  Vector3 at;
  interpolateVector(at, start, end, t, INTERPOLATE_QUAD_OUT);
  setTransform(shown, &at, nullptr, nullptr);
  bHidden = 0;
}
