#pragma once

#include "game/weapons/BulletGatling.h"

// The gatling weapon's second tier: 75, 0.85 of the sprite's width.
class BulletGatling1 : public BulletGatling {
  KEZ_DECLARE_CLASS(BulletGatling1)
 public:
  BulletGatling1();
};
