#pragma once

#include "game/enemies/TentacleEnemy.h"

// A tentacle turret that fires a purple bolt 60 units out from its head, with a
// purple flash there and the "zap3" sound.
class Lasergun4 : public TentacleEnemy {
  KEZ_DECLARE_CLASS(Lasergun4)
 public:
  // The head "lasergun:4".
  Lasergun4();

  void shoot(float x, float y, float z, float angle) override;
};
