/*
 * Spawns count emitter particles at construction and hands every tick to EffectKit::tickSpawner. A
 * count of 0 or less spawns none.
 */
#include "game/weapons/ParticleEmitter.h"

#include "game/weapons/EffectKit.h"
#include "game/weapons/EmitterParticle.h"

ParticleEmitter::ParticleEmitter(int32_t count, float x, float y, float z, float distanceMin, float distanceMax,
                                 float direction, float spread, double rateMin, double rateMax, float scaleMin,
                                 float scaleMax, uint32_t colour, Texture* sheet) {
  for (int32_t i = 0; i < count; ++i) {
    const EffectKit::FanPlace place = EffectKit::fanDraw(direction, spread, distanceMin, distanceMax);
    const float r3 = EffectKit::random();
    // Mixed linearly between the bounds: scaleMin 0.5, scaleMax 1.5 and a draw of 0.25 give 0.75.
    // The rate is mixed the same way from the next draw.
    const float scale = scaleMin + (scaleMax - scaleMin) * r3;
    const float r4 = EffectKit::random();
    const double rate = rateMin + (rateMax - rateMin) * double(r4);
    append(new EmitterParticle(x, y, z, place.distance, place.angle, rate, scale, colour, sheet));
  }
}

void ParticleEmitter::tick(double time, double dt) { EffectKit::tickSpawner(this, time, dt); }
