#pragma once

#include "game/weapons/BulletGatling.h"

// The gatling weapon's top tier: 125, the sprite's full width.
class BulletGatling2 : public BulletGatling {
  KEZ_DECLARE_CLASS(BulletGatling2)
 public:
  BulletGatling2();
};
