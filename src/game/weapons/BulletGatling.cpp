/*
 * Gives the first gatling tier its kind, damage, width and sprite. At detail 1 or more it adds a
 * white flare where the shot hits.
 */
#include "game/weapons/BulletGatling.h"

#include "engine/GameServices.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Flare.h"

KEZ_IMPLEMENT_CLASS(BulletGatling, "_14543c6e", BulletGatlingBase);

BulletGatling::BulletGatling() {
  kind = 2;
  damage = 50;
  widthScale = 0.5f;
  // With clipTail at 0, tick passes 0 as the tail fraction, so the whole sprite shows from the
  // muzzle on.
  clipTail = 0;
  setSource("bulletGatling:1");
}

void BulletGatling::onImpact(HitSphere* struckShape, float x, float y, float z) {
  Bullet::onImpact(struckShape, x, y, z);
  if (getDetailLevelOption() < 1) return;
  EffectKit::addToEffectLayer([&] { return new Flare(x, y, z, 0xFFFFFFFFu, 1.0f, 6.0, 0); });
}
