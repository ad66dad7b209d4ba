/*
 * A BulletGatlingBase streak configured as kind 0 with 1 damage and a clipped tail from the
 * "thickLaser:0" source. onImpact runs Bullet's impact handling, then adds a Flare to the effect
 * layer. runHitAt sends hits through BulletThickLaserHitAtRPC, whose isValid also requires a
 * thick-laser target.
 */
#include "game/weapons/BulletThickLaser.h"

#include "game/weapons/EffectKit.h"
#include "game/weapons/Flare.h"
#include "game/weapons/MessageKeys.h"

KEZ_IMPLEMENT_CLASS(BulletThickLaser, "_4f88f772", BulletGatlingBase);
KEZ_IMPLEMENT_CLASS(BulletThickLaserHitAtRPC, MessageKeys::BULLET_THICK_LASER_HIT_AT, RPC);

BulletThickLaser::BulletThickLaser() {
  kind = 0;
  damage = 1;
  widthScale = 1.0f;
  clipTail = 1;
  setSource("thickLaser:0");
}

void BulletThickLaser::onImpact(HitSphere* struckShape, float x, float y, float z) {
  Bullet::onImpact(struckShape, x, y, z);
  // The flare is made through a factory lambda, so EffectKit decides whether one is created.
  EffectKit::addToEffectLayer([&] { return new Flare(x, y, z, 0xFF00FF00u, 3.0f, 0.75, 0); });
}

void BulletThickLaser::runHitAt(HitSphere* struckShape, float x, float y, float z) {
  BulletThickLaserHitAtRPC m(this, struckShape, Vector3(x, y, z));
  m.run();
}
