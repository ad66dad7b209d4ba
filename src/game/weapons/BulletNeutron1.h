#pragma once
#include "game/weapons/BulletNeutron.h"

// The neutron weapon's tier 1: 300 of kind 8 at 544 units a second within a
// margin of 5. It sends BulletNeutron's launch and hitAt.
class BulletNeutron1 : public BulletNeutron {
  KEZ_DECLARE_CLASS(BulletNeutron1)
 public:
  BulletNeutron1();
};
