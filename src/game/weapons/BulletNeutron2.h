#pragma once
#include "game/weapons/BulletNeutron.h"

// The neutron weapon's tier 2: 500 of kind 8 at 576 units a second within a
// margin of 8. It sends BulletNeutron's launch and hitAt.
class BulletNeutron2 : public BulletNeutron {
  KEZ_DECLARE_CLASS(BulletNeutron2)
 public:
  BulletNeutron2();
};
