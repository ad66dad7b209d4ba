/*
 * An EnemyBolt with the "bulletZigZag:0" skin. Its launch is carried out by running a
 * BulletZigZagLaunchRPC built from the same arguments.
 */
#include "game/weapons/BulletZigZag.h"

#include "game/weapons/MessageKeys.h"

KEZ_IMPLEMENT_CLASS(BulletZigZag, "_5c04b094", Bullet);
KEZ_IMPLEMENT_CLASS(BulletZigZagLaunchRPC, MessageKeys::BULLET_ZIG_ZAG_LAUNCH, RPC);

BulletZigZag::BulletZigZag() : EnemyBolt("bulletZigZag:0") {}

void BulletZigZag::launch(float x, float y, float z, float angle, float speed) {
  BulletZigZagLaunchRPC m(this, Vector3(x, y, z), angle, speed);
  m.run();
}
