#pragma once
#include <cstdint>

#include "game/weapons/Bullet.h"

// The neutron weapon's first tier: 175 of kind 8 at a constant 512 units a
// second within a margin of 3, dying at its first hit; on clients at detail
// 1 or more the impact leaves a green trail particle. The server tests for a
// hit first and then removes a shot that has left the field.
class BulletNeutron : public Bullet {
  KEZ_DECLARE_CLASS(BulletNeutron)
 public:
  BulletNeutron();

  void tick(double time, double dt) override;
  void onImpact(HitSphere* struckShape, float x, float y, float z) override;

  // Remote call (server and every client).
  void launch(KezBase* owner, float x, float y, float z, float angle);
  void local_launch(KezBase* owner, float x, float y, float z, float angle);

  // The hit margin.
  float radius = 3.0f;
  float speed = 512.0f;

 protected:
  void runHitAt(HitSphere* struckShape, float x, float y, float z) override;
};

class BulletNeutronLaunchRPC : public StraightLaunchRPC<BulletNeutron> {
  KEZ_DECLARE_CLASS(BulletNeutronLaunchRPC)
 public:
  BulletNeutronLaunchRPC(BulletNeutron* t = nullptr, KezBase* o = nullptr, const Vector3& at = Vector3(),
                         float a = 0.0f)
      : StraightLaunchRPC(t, o, at, a) {}
};

// BulletNeutron's own copy of hitAt; its target must be a neutron shot.
class BulletNeutronHitAtRPC : public BulletHitAtRPC {
  KEZ_DECLARE_CLASS(BulletNeutronHitAtRPC)
 public:
  BulletNeutronHitAtRPC(Bullet* t = nullptr, HitSphere* s = nullptr, const Vector3& at = Vector3())
      : BulletHitAtRPC(t, s, at) {}
  bool isValid() const override { return BulletHitAtRPC::isValid() && dynamic_cast<BulletNeutron*>(target); }
};
