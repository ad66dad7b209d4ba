#pragma once
#include <cstdint>

#include "game/weapons/ParticleEmitter.h"

// A ParticleEmitter of fire and debris: its particles play the sheet "explosion".
class ExplosionEmitter : public ParticleEmitter {
 public:
  ExplosionEmitter(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction,
                   float spread, double rateMin, double rateMax, float scaleMin, float scaleMax, uint32_t colour);
};
