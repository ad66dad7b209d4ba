/*
 * Animates a shed feather. The constructor draws its random life, sway, size and flutter
 * direction. Each tick adds a sway that widens with age and a steady fall to an eased drift from
 * start to end. It also shrinks the feather over the last 40 % of its life and picks its frame
 * from a wrapped flutter phase.
 */
#include "game/weapons/Feather.h"

#include <algorithm>
#include <cmath>

#include "engine/KezRand.h"
#include "engine/Texture.h"
#include "game/weapons/EffectKit.h"

namespace {

// x wrapped into [0, 1), whatever its size (never a loop a huge value keeps running).
float wrapUnit(float x) {
  if (!std::isfinite(x)) return 0.0f;
  float w = std::fmod(x, 1.0f);
  if (w < 0.0f) w += 1.0f;
  return w >= 1.0f ? 0.0f : w;  // -tiny + 1 rounds to 1
}

}  // namespace

Feather::Feather(float x, float y, float z, float angle, float distance) : start(x, y, z) {
  end = start + Vector3(std::cos(angle), std::sin(angle), 0.0f) * distance;
  const float r1 = EffectKit::random();
  // The life runs 1.5 to 3 s and the sway frequency 2 to 4 radians a second, both from one draw
  // each.
  life = (double(r1) + 1.0) * 1.5;
  const float r2 = EffectKit::random();
  swayFrequency = (double(r2) + 1.0) * 2.0;
  const float r3 = EffectKit::random();
  swayPhase = 2.0 * M_PI * double(r3);
  const float r4 = EffectKit::random();
  size = 1.0f + 0.4f * r4;
  sheet = EffectKit::sheet("feather");
  const float r5 = EffectKit::random();
  const float way = (kezRand() & 1) ? 1.0f : -1.0f;
  // Magnitude 0.5 to 3; the low bit of kezRand picks the direction.
  flutterRate = way * (2.5f * r5 + 0.5f);
  const float r7 = EffectKit::random();
  flutter = r7;
  bSkipVisibility = 1;
  setPosition(x, y, z);
}

void Feather::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const double age = timeInState;
  if (age > life) {
    deleteMe = 1;
    return;
  }
  Vector3 base;
  interpolateVector(base, start, end, float(age), INTERPOLATE_QUAD_OUT);
  const double t = std::clamp(age / life, 0.0, 1.0);
  // The sway amplitude is 16 × t, nothing at birth and 16 units at death; the fall is 64 units per
  // second of age.
  const Vector3 offset(float(16.0 * std::cos(age * swayFrequency + swayPhase) * t), float(-64.0 * age), 0.0f);
  // With a life of 2 s the feather is full size until 1.2 s, half size at 1.6 s and gone at 2 s.
  const float s = remapClamped(1.0f, 0.0f, float(0.6 * life), float(life), float(age)) * size;
  // The (1 − t) factor slows the flutter to a stop at the end of life; wrapUnit keeps the phase in
  // [0, 1).
  flutter = wrapUnit(flutter + flutterRate * float(1.0 - t) * float(dt));
  Skin* frame = nullptr;
  if (sheet && !sheet->skins.empty()) {
    const size_t n = sheet->skins.size();
    // The min guards against rounding up past the last frame. With 6 frames, a flutter of 0.5
    // shows frame 2.
    frame = sheet->skins[std::min(size_t(float(n - 1) * flutter), n - 1)];
  }
  const Vector3 at = base + offset;
  const Vector3 scaled(s, s, 1.0f);
  setTransform(frame, &at, nullptr, &scaled);
}
