#pragma once
#include "game/weapons/BulletArc.h"

// The lightning weapon's arc: kind 4, the "lightningMiss" / "lightningHit"
// loops, a writhing Lightning bolt and white "flareSmall:1" flares.
class BulletLightning : public BulletArc {
  KEZ_DECLARE_CLASS(BulletLightning)
 public:
  BulletLightning();
};
