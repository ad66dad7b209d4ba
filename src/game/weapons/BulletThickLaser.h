#pragma once

#include "game/weapons/BulletGatlingBase.h"

// The thick green enemy laser: a streak of 1 of kind 0 that grows out of the
// muzzle; fired without an owner it strikes the players' shapes. On clients
// every impact flashes green.
class BulletThickLaser : public BulletGatlingBase {
  KEZ_DECLARE_CLASS(BulletThickLaser)
 public:
  BulletThickLaser();

  void onImpact(HitSphere* struckShape, float x, float y, float z) override;

 protected:
  void runHitAt(HitSphere* struckShape, float x, float y, float z) override;
};

// BulletThickLaser's own copy of hitAt; its target must be a thick laser.
class BulletThickLaserHitAtRPC : public BulletHitAtRPC {
  KEZ_DECLARE_CLASS(BulletThickLaserHitAtRPC)
 public:
  BulletThickLaserHitAtRPC(Bullet* t = nullptr, HitSphere* s = nullptr, const Vector3& at = Vector3())
      : BulletHitAtRPC(t, s, at) {}
  bool isValid() const override { return BulletHitAtRPC::isValid() && dynamic_cast<BulletThickLaser*>(target); }
};
