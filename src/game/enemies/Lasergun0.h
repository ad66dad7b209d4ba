#pragma once

#include "game/enemies/TentacleEnemy.h"

// A tentacle turret that fires a thick green laser 75 units out from its head, with a
// green spray of particles there (only with the Detail option on) and the "zap2" sound.
class Lasergun0 : public TentacleEnemy {
  KEZ_DECLARE_CLASS(Lasergun0)
 public:
  // The head "lasergun:0".
  Lasergun0();

  void shoot(float x, float y, float z, float angle) override;
};
