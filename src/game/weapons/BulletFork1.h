#pragma once
#include "game/weapons/BulletFork.h"

// The fork weapon's stronger shot: 450 of kind 16. It sends BulletFork's
// launch and Bullet's hitAt.
class BulletFork1 : public BulletFork {
  KEZ_DECLARE_CLASS(BulletFork1)
 public:
  BulletFork1();
};
