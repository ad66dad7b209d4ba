#pragma once
#include <cstdint>

#include "engine/KezBase.h"

class Texture;

// Scatters `count` EmitterParticles at once in a fan around (x, y, z), each
// playing `sheet` with its own scale and rate drawn between the bounds; it
// draws nothing itself and deletes itself once its last particle is gone (at
// its first tick when it made none).
//
// Per particle, in this order: the fan's two draws (EffectKit::fanDraw), the
// scale, the rate, then the particle's own draw.
class ParticleEmitter : public KezBase {
 public:
  ParticleEmitter(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction,
                  float spread, double rateMin, double rateMax, float scaleMin, float scaleMax, uint32_t colour,
                  Texture* sheet);

  void tick(double time, double dt) override;
};
