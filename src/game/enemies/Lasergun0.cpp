/*
 * Fires this turret's laser. The base shot runs first. Then a laser leaves from a point 75 units
 * along the aim, a particle trail may appear there, and the sound plays at the turret itself.
 */
#include "game/enemies/Lasergun0.h"

#include "engine/GameServices.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ParticleTrailEmitter.h"

KEZ_IMPLEMENT_CLASS(Lasergun0, "_97fe0011", TentacleEnemy);

namespace {
constexpr float LASERGUN0_MUZZLE = 75.0f;
constexpr float LASERGUN0_SHOT_SPEED = 200.0f;
}  // namespace

Lasergun0::Lasergun0() { setImage(findSkin("lasergun:0")); }

void Lasergun0::shoot(float x, float y, float z, float angle) {
  TentacleEnemy::shoot(x, y, z, angle);
  const Vector3 m = muzzle(x, y, z, angle, LASERGUN0_MUZZLE);
  // The laser gets a null owner and moves at 200 units a second.
  fireShot<BulletThickLaser>([&](BulletThickLaser* laser) { laser->launch(nullptr, m.x, m.y, m.z, angle, LASERGUN0_SHOT_SPEED); });
  // At detail level 0 the trail is skipped; the shot and the sound still happen.
  if (getDetailLevelOption() >= 1)
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      return new ParticleTrailEmitter(10, m.x, m.y, m.z, 50.0f, 100.0f, angle, EffectKit::PI, 1.0, 0xFF40FF00);
    });
  playSound(findSound("zap2"), Vector3(x, y, z), 0.0f, 0.1f);
}
