/*
 * Flies a launched bolt each tick along a unit heading that local_launch stores. Only under a
 * server role does it test the new position against the players' shapes and delete the bolt once
 * it is no longer alive. serialize carries only the speed.
 */
#include "game/weapons/EnemyBolt.h"

#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

EnemyBolt::EnemyBolt(const char* sprite) {
  kind = 0;
  damage = 1;
  diesOnImpact = 1;
  setImage(findSkin(sprite));
}

void EnemyBolt::local_launch(float x, float y, float z, float angle, float newSpeed) {
  setPosition(x, y, z);
  heading = angle;
  // Stored as a unit vector so the tick needs no trigonometry. A speed of 300 and a dt of 0.02
  // move the bolt 6 units along it.
  headingDir = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  setAngle(angle);
  speed = newSpeed;
  if (shotLaunched) shotLaunched(this);
}

void EnemyBolt::tick(double, double dt) {
  const float step = speed * float(dt);
  setPosition(position.x + headingDir.x * step, position.y + headingDir.y * step, position.z + headingDir.z * step);
  NetRole* r = role();
  if (!r || !r->isServer) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  if (GameController* gc = controller()) {
    const Vector3 at = position;
    if (HitSphere* shape =
            findInLayer(&gc->playerTargets, [&](HitSphere* s) { return s->containsPointSwept(at, HIT_MARGIN); }))
      hit(shape);
  }
  // Reached only on a server role; clients never delete a bolt here.
  if (!isAlive()) deleteMe = 1;
}

void EnemyBolt::serialize(Packet& packet) {
  Bullet::serialize(packet);
  // Read into a copy so that a failed or non-finite read leaves the current speed untouched.
  float s = speed;
  packet.doFloat16(&s);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // A bolt at no speed would fly nowhere on this machine alone.
  if (!std::isfinite(s)) {
    packet.fail();
    return;
  }
  speed = s;
}
