#pragma once
#include "game/weapons/EnergyPull.h"

// A streak pulled into a black hole: an energy-pull streak in black at half
// alpha.
class BlackHoleParticle : public EnergyPull {
 public:
  BlackHoleParticle(float x, float y, float z, float distance, float angle);
};
