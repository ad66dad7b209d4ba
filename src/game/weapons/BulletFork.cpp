/*
 * Sets the fork shot's kind, damage and skin and sends launch through its own RPC. Each tick,
 * flight, hits and culling go to Bullet's flyStraight with the constant `speed` and HIT_MARGIN.
 */
#include "game/weapons/BulletFork.h"

#include "game/play/GameController.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(BulletFork, "_60e4ec1a", Bullet);
KEZ_IMPLEMENT_CLASS(BulletForkLaunchRPC, "_5b24b564", RPC);

BulletFork::BulletFork() {
  kind = 16;
  damage = 300;
  setImage(findSkin("bulletFork:0"));
}

void BulletFork::launch(KezBase* newOwner, float x, float y, float z, float angle) {
  BulletForkLaunchRPC m(this, newOwner, Vector3(x, y, z), angle);
  m.run();
}

void BulletFork::local_launch(KezBase* newOwner, float x, float y, float z, float angle) {
  launchStraight(newOwner, x, y, z, angle);
}

// Speed and margin are passed on every tick, so a change to `speed` takes effect on the next
// frame.
void BulletFork::tick(double, double dt) { flyStraight(speed, HIT_MARGIN, dt); }
