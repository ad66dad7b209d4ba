/*
 * Spawns count trail particles in a fan at construction, all sharing one rate and colour, and
 * hands every tick to EffectKit::tickSpawner.
 */
#include "game/weapons/ParticleTrailEmitter.h"

#include "game/weapons/EffectKit.h"
#include "game/weapons/TrailParticle.h"

ParticleTrailEmitter::ParticleTrailEmitter(int32_t count, float x, float y, float z, float distanceMin,
                                           float distanceMax, float direction, float spread, double rate,
                                           uint32_t colour) {
  for (int32_t i = 0; i < count; ++i) {
    const EffectKit::FanPlace place = EffectKit::fanDraw(direction, spread, distanceMin, distanceMax);
    // Only the distance and the angle differ between particles.
    append(new TrailParticle(x, y, z, place.distance, place.angle, rate, colour));
  }
}

void ParticleTrailEmitter::tick(double time, double dt) { EffectKit::tickSpawner(this, time, dt); }
