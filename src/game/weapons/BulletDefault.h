#pragma once
#include <cstdint>

#include "game/weapons/Bullet.h"

// The default weapon's weaker shot: it starts at 128 units a second and
// accelerates by 384 a second squared, deals 100 of kind 2, hits a shape
// within a margin of 6 and dies there; on clients at detail 1 or more the
// impact throws a few sparks. The server removes a shot that has left the
// field before testing it.
//
// Replication, after the world object's part: `speed` as 4 raw bytes, so a
// machine that joins late goes on at the accelerated speed. From a peer a
// speed that is not finite fails the packet.
class BulletDefault : public Bullet {
  KEZ_DECLARE_CLASS(BulletDefault)
 public:
  static constexpr float LAUNCH_SPEED = 128.0f;

  BulletDefault();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  void onImpact(HitSphere* struckShape, float x, float y, float z) override;

  // Remote call (server and every client).
  void launch(KezBase* owner, float x, float y, float z, float angle);
  void local_launch(KezBase* owner, float x, float y, float z, float angle);

  // The hit margin.
  float radius = 6.0f;
  float acceleration = 384.0f;
  float speed = LAUNCH_SPEED;

 protected:
  void runHitAt(HitSphere* struckShape, float x, float y, float z) override;
};

class BulletDefaultLaunchRPC : public StraightLaunchRPC<BulletDefault> {
  KEZ_DECLARE_CLASS(BulletDefaultLaunchRPC)
 public:
  BulletDefaultLaunchRPC(BulletDefault* t = nullptr, KezBase* o = nullptr, const Vector3& at = Vector3(),
                         float a = 0.0f)
      : StraightLaunchRPC(t, o, at, a) {}
};

// BulletDefault's own copy of hitAt; its target must be a default shot.
class BulletDefaultHitAtRPC : public BulletHitAtRPC {
  KEZ_DECLARE_CLASS(BulletDefaultHitAtRPC)
 public:
  BulletDefaultHitAtRPC(Bullet* t = nullptr, HitSphere* s = nullptr, const Vector3& at = Vector3())
      : BulletHitAtRPC(t, s, at) {}
  bool isValid() const override { return BulletHitAtRPC::isValid() && dynamic_cast<BulletDefault*>(target); }
};
