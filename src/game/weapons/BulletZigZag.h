#pragma once

#include "game/weapons/EnemyBolt.h"

// The flying saucer's zig-zag bolt: 1 of kind 0, dying at its impact.
class BulletZigZag : public EnemyBolt {
  KEZ_DECLARE_CLASS(BulletZigZag)
 public:
  BulletZigZag();

  // Remote call (server and every client).
  void launch(float x, float y, float z, float angle, float speed);
};

class BulletZigZagLaunchRPC : public BoltLaunchRPC<BulletZigZag> {
  KEZ_DECLARE_CLASS(BulletZigZagLaunchRPC)
 public:
  BulletZigZagLaunchRPC(BulletZigZag* t = nullptr, const Vector3& at = Vector3(), float a = 0.0f, float s = 0.0f)
      : BoltLaunchRPC(t, at, a, s) {}
};
