#pragma once

#include "game/weapons/BulletGatlingBase.h"

// The gatling weapon's first tier: a streak of 50 of kind 2, half as wide as
// its sprite, shown whole from the muzzle on; on clients at detail 1 or
// more its impact flashes white.
class BulletGatling : public BulletGatlingBase {
  KEZ_DECLARE_CLASS(BulletGatling)
 public:
  BulletGatling();

  void onImpact(HitSphere* struckShape, float x, float y, float z) override;
};
