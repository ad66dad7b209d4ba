#pragma once
#include <cstdint>

#include "game/weapons/ParticleEmitter.h"

// A ParticleEmitter of smoke: its particles play the sheet "smoke".
class SmokeEmitter : public ParticleEmitter {
 public:
  SmokeEmitter(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction,
               float spread, double rateMin, double rateMax, float scaleMin, float scaleMax, uint32_t colour);
};
