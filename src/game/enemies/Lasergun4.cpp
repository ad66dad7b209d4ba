/*
 * Fires this turret's bolt. After the base shot, a bolt leaves from 60 units along the aim at 384
 * units a second, with a flare at that same point.
 */
#include "game/enemies/Lasergun4.h"

#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Flare.h"

KEZ_IMPLEMENT_CLASS(Lasergun4, "_97fe0015", TentacleEnemy);

namespace {
constexpr float LASERGUN4_MUZZLE = 60.0f;
constexpr float LASERGUN4_SHOT_SPEED = 384.0f;
}  // namespace

Lasergun4::Lasergun4() { setImage(findSkin("lasergun:4")); }

void Lasergun4::shoot(float x, float y, float z, float angle) {
  TentacleEnemy::shoot(x, y, z, angle);
  const Vector3 m = muzzle(x, y, z, angle, LASERGUN4_MUZZLE);
  fireShot<BulletPurpleBolt>([&](BulletPurpleBolt* bolt) { bolt->launch(m.x, m.y, m.z, angle, LASERGUN4_SHOT_SPEED); });
  EffectKit::addToEffectLayer([&]() -> KezBase* { return new Flare(m.x, m.y, m.z, 0xFF8000FF, 1.0f, 2.0, 0); });
  // The sound plays at the turret's x, y, z, not at the muzzle point the bolt and flare share.
  playSound(findSound("zap3"), Vector3(x, y, z), 0.0f, 0.1f);
}
