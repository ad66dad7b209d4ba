#pragma once
#include <cstdint>

#include "game/weapons/Bullet.h"

// The fork weapon's shot: 300 of kind 16 at a constant 512 units a second,
// hitting a shape within a margin of 8 and dying there. The server tests for
// a hit first and then removes a shot that has left the field.
class BulletFork : public Bullet {
  KEZ_DECLARE_CLASS(BulletFork)
 public:
  static constexpr float HIT_MARGIN = 8.0f;

  BulletFork();

  void tick(double time, double dt) override;

  // Remote call (server and every client).
  void launch(KezBase* owner, float x, float y, float z, float angle);
  void local_launch(KezBase* owner, float x, float y, float z, float angle);

  float speed = 512.0f;
};

class BulletForkLaunchRPC : public StraightLaunchRPC<BulletFork> {
  KEZ_DECLARE_CLASS(BulletForkLaunchRPC)
 public:
  BulletForkLaunchRPC(BulletFork* t = nullptr, KezBase* o = nullptr, const Vector3& at = Vector3(), float a = 0.0f)
      : StraightLaunchRPC(t, o, at, a) {}
};
