#pragma once

#include "game/weapons/EnemyBolt.h"

// The purple bolt of the tentacle turrets and the mother zorblet: 1 of kind 0, dying at its impact.
class BulletPurpleBolt : public EnemyBolt {
  KEZ_DECLARE_CLASS(BulletPurpleBolt)
 public:
  BulletPurpleBolt();

  // Remote call (server and every client).
  void launch(float x, float y, float z, float angle, float speed);
};

class BulletPurpleBoltLaunchRPC : public BoltLaunchRPC<BulletPurpleBolt> {
  KEZ_DECLARE_CLASS(BulletPurpleBoltLaunchRPC)
 public:
  BulletPurpleBoltLaunchRPC(BulletPurpleBolt* t = nullptr, const Vector3& at = Vector3(), float a = 0.0f, float s = 0.0f)
      : BoltLaunchRPC(t, at, a, s) {}
};
