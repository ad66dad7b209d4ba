#pragma once
#include "game/weapons/Bullet.h"

// A projectile that survives its impacts (laser beams and arcs): it can hit
// again at its next pulse or strike.
class BulletEnergy : public Bullet {
  KEZ_DECLARE_CLASS(BulletEnergy)
 public:
  BulletEnergy() { diesOnImpact = 0; }
};
