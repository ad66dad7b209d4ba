/*
 * Makes the flash sprite and its whole fan of spark children at once. Each tick shrinks the flash
 * while the children move and delete themselves; the flash waits for the last child before it asks
 * to be deleted.
 */
#include "game/weapons/Sparks.h"

#include <algorithm>

#include "game/weapons/EffectKit.h"
#include "game/weapons/SparkParticle.h"

Sparks::Sparks(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction,
               float spread, uint32_t colour, double rate, float size)
    : size(size) {
  const Vector3 at(x, y, z);
  setTransform(EffectKit::frame("flareBig:0"), &at, nullptr, nullptr);
  Skin* streak = EffectKit::frame(colour == 0 ? "spark:1" : "spark:0");
  const uint32_t sparkColour = colour == 0 ? 0xFFFFFFFF : colour;
  for (int32_t i = 0; i < count; ++i) {
    const EffectKit::FanPlace place = EffectKit::fanDraw(direction, spread, distanceMin, distanceMax);
    append(new SparkParticle(streak, x, y, z, place.distance, place.angle, sparkColour, rate));
  }
  this->colour = colour == 0 ? DEFAULT_FLASH_COLOUR : colour;
}

void Sparks::tick(double time, double dt) {
  KezBase::tick(time, dt);
  // p reaches 1 at timeInState 0.25. For example, at 0.125 the flash is drawn at half of `size`.
  const float p = std::min(float(4.0 * timeInState), 1.0f);
  setScaleXY(size * (1.0f - p));
  // A null firstChild means every spark has already removed itself.
  if (p >= 1.0f && !firstChild) deleteMe = 1;
}

void Sparks::render() {
  KezBase::render();
  Renderable::render();
}
