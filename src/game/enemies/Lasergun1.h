#pragma once

#include "game/enemies/TentacleEnemy.h"

// A tentacle turret that fires a red taper beam anchored to itself, 84 units out
// from its head, with a red flash there (no sound of its own: the beam has one).
class Lasergun1 : public TentacleEnemy {
  KEZ_DECLARE_CLASS(Lasergun1)
 public:
  // The head "lasergun:1".
  Lasergun1();

  void shoot(float x, float y, float z, float angle) override;
};
