/*
 * Implements the neutron shot. The constructor sets kind, damage and skin. launch and runHitAt go
 * through this class's own RPCs. Each tick, flight, hits and culling go to flyStraight with
 * `speed` and `radius`. At detail 1 or more an impact adds one trail particle in a random
 * direction.
 */
#include "game/weapons/BulletNeutron.h"

#include "engine/GameServices.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ParticleTrailEmitter.h"

KEZ_IMPLEMENT_CLASS(BulletNeutron, "_38972a33", Bullet);
KEZ_IMPLEMENT_CLASS(BulletNeutronLaunchRPC, "_63a774fe", RPC);
KEZ_IMPLEMENT_CLASS(BulletNeutronHitAtRPC, "_65eeba5a", RPC);

BulletNeutron::BulletNeutron() {
  kind = 8;
  damage = 175;
  setImage(findSkin("bulletNeutron:0"));
}

void BulletNeutron::launch(KezBase* newOwner, float x, float y, float z, float angle) {
  BulletNeutronLaunchRPC m(this, newOwner, Vector3(x, y, z), angle);
  m.run();
}

void BulletNeutron::local_launch(KezBase* newOwner, float x, float y, float z, float angle) {
  launchStraight(newOwner, x, y, z, angle);
}

// `radius` is passed as the hit margin, so a subclass that changes it changes the hit test.
void BulletNeutron::tick(double, double dt) { flyStraight(speed, radius, dt); }

void BulletNeutron::onImpact(HitSphere* struckShape, float x, float y, float z) {
  Bullet::onImpact(struckShape, x, y, z);
  if (getDetailLevelOption() < 1) return;
  EffectKit::addToEffectLayer([&] {
    // A fresh random direction is drawn each time the factory runs, so each impact differs.
    const float direction = EffectKit::random() * EffectKit::TWO_PI;
    return new ParticleTrailEmitter(1, x, y, z, 50.0f, 100.0f, direction, EffectKit::TWO_PI, 1.0, 0xFF80FF00);
  });
}

void BulletNeutron::runHitAt(HitSphere* struckShape, float x, float y, float z) {
  // The hit goes out through BulletNeutronHitAtRPC, whose isValid also requires a BulletNeutron
  // target.
  BulletNeutronHitAtRPC m(this, struckShape, Vector3(x, y, z));
  m.run();
}
