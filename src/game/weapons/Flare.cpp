/*
 * Creates a shrinking, flickering flash. The constructor picks the small frame or the big glow by
 * size. Each tick adds rate × dt to progress, scales the flash by the remaining fraction times a
 * random flicker, and deletes it past 1.
 */
#include "game/weapons/Flare.h"

#include <algorithm>

#include "engine/Kez.h"
#include "game/weapons/EffectKit.h"

Flare::Flare(float x, float y, float z, uint32_t colour, float size, double rate, int32_t frame)
    : size(size), rate(rate) {
  this->colour = colour;
  Skin* shown = nullptr;
  if (size <= 2.0f) {
    shown = EffectKit::frame(Kez::format("flareSmall:%d", int(frame)));
  } else {
    shown = EffectKit::frame("flareBig:0");
    // The big glow is drawn at half size, so a size of 4 shows it at 2.
    this->size = size * 0.5f;
  }
  const Vector3 at(x, y, z);
  setTransform(shown, &at, nullptr, nullptr);
}

// No object-base tick: the flare needs no age.
void Flare::tick(double, double dt) {
  progress = float(progress + dt * rate);
  const float p = std::clamp(progress, 0.0f, 1.0f);
  const float r = EffectKit::random();
  // Size 2 at progress 0.5 with r = 0.5 gives 1 × 1.0 = 1.
  setScaleXY((size - size * p) * (0.75f + 0.5f * r));
  if (progress > 1.0f) deleteMe = 1;
}
