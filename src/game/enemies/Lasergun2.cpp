/*
 * Fires this turret's egg. After the base shot, an egg leaves from 20 units along the aim at 200
 * units a second, and the pop plays at the turret's own place.
 */
#include "game/enemies/Lasergun2.h"

#include "game/enemies/Egg.h"

KEZ_IMPLEMENT_CLASS(Lasergun2, "_97fe0013", TentacleEnemy);

namespace {
constexpr float LASERGUN2_MUZZLE = 20.0f;
constexpr float LASERGUN2_SHOT_SPEED = 200.0f;
}  // namespace

Lasergun2::Lasergun2() { setImage(findSkin("lasergun:2")); }

void Lasergun2::shoot(float x, float y, float z, float angle) {
  TentacleEnemy::shoot(x, y, z, angle);
  const Vector3 m = muzzle(x, y, z, angle, LASERGUN2_MUZZLE);
  fireShot<Egg>([&](Egg* egg) { egg->launch(m.x, m.y, m.z, angle, LASERGUN2_SHOT_SPEED, false, true); });
  playSound(findSound("tubePop"), Vector3(x, y, z), 0.0f, 0.5f);
}
