#include "game/enemies/Lasergun1.h"

#include "game/weapons/BulletTaperBeamRed.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Flare.h"

KEZ_IMPLEMENT_CLASS(Lasergun1, "_97fe0012", TentacleEnemy);

namespace {
constexpr float LASERGUN1_MUZZLE = 84.0f;
// The beam's full opening (pi / 16) and its rate (it lives 1 s).
constexpr float OPENING = 0.19634954f;
constexpr double RATE = 1.0;
}  // namespace

Lasergun1::Lasergun1() { setImage(findSkin("lasergun:1")); }

void Lasergun1::shoot(float x, float y, float z, float angle) {
  TentacleEnemy::shoot(x, y, z, angle);
  const Vector3 m = muzzle(x, y, z, angle, LASERGUN1_MUZZLE);
  // The beam ends with the gun that holds it.
  fireShot<BulletTaperBeamRed>([&](BulletTaperBeamRed* beam) { beam->launch(this, m.x, m.y, m.z, angle, OPENING, RATE); });
  EffectKit::addToEffectLayer([&]() -> KezBase* { return new Flare(m.x, m.y, m.z, 0xFFFF0000, 1.5f, 1.0, 0); });
}
