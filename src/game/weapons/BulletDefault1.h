#pragma once
#include "game/weapons/BulletDefault.h"

// The default weapon's stronger shot: 200 of kind 2 within a margin of 10,
// on the same speed curve as BulletDefault. It sends BulletDefault's launch
// and hitAt.
class BulletDefault1 : public BulletDefault {
  KEZ_DECLARE_CLASS(BulletDefault1)
 public:
  BulletDefault1();
};
