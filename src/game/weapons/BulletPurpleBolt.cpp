/*
 * An EnemyBolt drawn with the "bulletPurpleBolt:0" skin. Its launch packs position, angle and
 * speed into a BulletPurpleBoltLaunchRPC and runs it, so the launch itself is carried out by that
 * call's execution.
 */
#include "game/weapons/BulletPurpleBolt.h"

#include "game/weapons/MessageKeys.h"

KEZ_IMPLEMENT_CLASS(BulletPurpleBolt, "_64be7f11", Bullet);
KEZ_IMPLEMENT_CLASS(BulletPurpleBoltLaunchRPC, MessageKeys::BULLET_PURPLE_BOLT_LAUNCH, RPC);

BulletPurpleBolt::BulletPurpleBolt() : EnemyBolt("bulletPurpleBolt:0") {}

void BulletPurpleBolt::launch(float x, float y, float z, float angle, float speed) {
  BulletPurpleBoltLaunchRPC m(this, Vector3(x, y, z), angle, speed);
  m.run();
}
