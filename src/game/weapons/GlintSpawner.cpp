/*
 * Appends every glint at construction, each with its own fan draw for angle and distance, and
 * leaves ticking to EffectKit::tickSpawner.
 */
#include "game/weapons/GlintSpawner.h"

#include "game/weapons/EffectKit.h"
#include "game/weapons/Glint.h"

GlintSpawner::GlintSpawner(int32_t count, float x, float y, float z, float distanceMin, float distanceMax,
                           float direction, float spread, double rate) {
  for (int32_t i = 0; i < count; ++i) {
    const EffectKit::FanPlace place = EffectKit::fanDraw(direction, spread, distanceMin, distanceMax);
    append(new Glint(x, y, z, place.distance, place.angle, rate));
  }
}

void GlintSpawner::tick(double time, double dt) { EffectKit::tickSpawner(this, time, dt); }
