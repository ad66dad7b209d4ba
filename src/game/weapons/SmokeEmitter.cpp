/*
 * Passes every emitter parameter unchanged to ParticleEmitter and adds the "smoke" sheet from
 * EffectKit, so smoke differs from other emitters only in the images its particles play.
 */
#include "game/weapons/SmokeEmitter.h"

#include "game/weapons/EffectKit.h"

SmokeEmitter::SmokeEmitter(int32_t count, float x, float y, float z, float distanceMin, float distanceMax,
                           float direction, float spread, double rateMin, double rateMax, float scaleMin,
                           float scaleMax, uint32_t colour)
    : ParticleEmitter(count, x, y, z, distanceMin, distanceMax, direction, spread, rateMin, rateMax, scaleMin, scaleMax,
                      colour, EffectKit::sheet("smoke")) {}
