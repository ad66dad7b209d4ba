#pragma once

#include "game/enemies/TentacleEnemy.h"

// A tentacle turret that launches an egg 20 units out from its head, with the
// "tubePop" sound.
class Lasergun2 : public TentacleEnemy {
  KEZ_DECLARE_CLASS(Lasergun2)
 public:
  // The head "lasergun:2".
  Lasergun2();

  void shoot(float x, float y, float z, float angle) override;
};
