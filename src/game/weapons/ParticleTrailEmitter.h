#pragma once
#include <cstdint>

#include "engine/KezBase.h"

// Scatters `count` TrailParticles at once in a fan around (x, y, z), all with
// the same rate and colour; draws nothing itself and deletes itself once its
// last particle is gone. Per particle: the fan's two draws, then the
// particle's own.
class ParticleTrailEmitter : public KezBase {
 public:
  ParticleTrailEmitter(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction,
                       float spread, double rate, uint32_t colour);

  void tick(double time, double dt) override;
};
