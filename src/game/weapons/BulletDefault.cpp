/*
 * Implements the default shot. The constructor sets its kind, damage and skin. launch and runHitAt
 * each wrap their arguments in this class's own RPC and run it. tick moves the shot along an
 * accelerating speed on every machine, but only the server culls it and tests it for hits.
 * serialize appends the speed to Bullet's replicated state.
 */
#include "game/weapons/BulletDefault.h"

#include <cmath>
#include <cstring>

#include "engine/GameServices.h"
#include "game/play/GameController.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(BulletDefault, "_35b6fc4d", Bullet);
KEZ_IMPLEMENT_CLASS(BulletDefaultLaunchRPC, "_2c7607a4", RPC);
KEZ_IMPLEMENT_CLASS(BulletDefaultHitAtRPC, "_5a35049a", RPC);

BulletDefault::BulletDefault() {
  kind = 2;
  damage = 100;
  setImage(findSkin("bulletDefault:0"));
}

void BulletDefault::launch(KezBase* newOwner, float x, float y, float z, float angle) {
  BulletDefaultLaunchRPC m(this, newOwner, Vector3(x, y, z), angle);
  m.run();
}

void BulletDefault::local_launch(KezBase* newOwner, float x, float y, float z, float angle) {
  launchStraight(newOwner, x, y, z, angle);
}

void BulletDefault::tick(double, double dt) {
  // Speed grows before the step is taken, so each step uses the new speed: from 128 with dt 0.5,
  // speed becomes 320 and the step is 160.
  speed += acceleration * float(dt);
  const float step = speed * float(dt);
  setPosition(position.x + headingDir.x * step, position.y + headingDir.y * step, position.z + headingDir.z * step);
  NetRole* r = role();
  // Movement runs everywhere; the rest of the tick runs only where the role is the server.
  if (!r || !r->isServer) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  // A shot that is no longer alive is flagged and returns before any hit test.
  if (!isAlive()) {
    deleteMe = 1;
    return;
  }
  GameController* gc = controller();
  if (!gc) return;
  // Only the enemy layer is searched, within the shot's `radius` of its current position.
  if (HitSphere* shape = findHitInLayer(&gc->enemyTargets, position, radius)) hit(shape);
}

void BulletDefault::serialize(Packet& packet) {
  Bullet::serialize(packet);
  uint8_t raw[4];
  // Speed is copied into the buffer first, so in write mode the current value goes out; in read
  // mode doBytes overwrites it.
  std::memcpy(raw, &speed, 4);
  packet.doBytes(raw, 4);
  // In write mode, or after a failed read, the function stops here and speed is left unchanged.
  if (packet.mode != Packet::READ || packet.failed()) return;
  float read;
  std::memcpy(&read, raw, 4);
  if (std::isfinite(read)) speed = read;
  else packet.fail();
}

void BulletDefault::onImpact(HitSphere* struckShape, float x, float y, float z) {
  Bullet::onImpact(struckShape, x, y, z);
  // Below detail 1 the base impact has still run; only the sparks are skipped.
  if (getDetailLevelOption() < 1) return;
  EffectKit::addToEffectLayer(
      [&] { return new Sparks(3, x, y, z, 50.0f, 100.0f, 0.0f, EffectKit::TWO_PI, 0, 2.0, 0.4f); });
}

void BulletDefault::runHitAt(HitSphere* struckShape, float x, float y, float z) {
  BulletDefaultHitAtRPC m(this, struckShape, Vector3(x, y, z));
  m.run();
}
