/*
 * Holds what all projectiles share: impact handling, the two hit messages, a search through shape
 * layers and the straight-flight helpers. A hit runs in this order: the server's flyStraight finds
 * a shape and calls hit, whose message runs local_hit. local_hit calls hitAt at that machine's own
 * position of the shot, which goes through the virtual runHitAt so a subclass can send its own
 * message class; that message's execute calls onImpact. The three static hooks stay null until
 * set, and each call site tests them. When reading, serialize refuses a copy whose transform or
 * heading is not finite and restores the previous values.
 */
#include "game/weapons/Bullet.h"

#include <cmath>

#include "game/play/GameController.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(Bullet, "_a276be48", GameObject);
KEZ_IMPLEMENT_CLASS(BulletHitRPC, "_04367e7e", RPC);
KEZ_IMPLEMENT_CLASS(BulletHitAtRPC, "_0df6042c", RPC);

void (*Bullet::shotLaunched)(Bullet*) = nullptr;
void (*Bullet::shotImpact)(Bullet*, HitSphere*, float, float, float) = nullptr;
void (*Bullet::shotRemoved)(Bullet*) = nullptr;

Bullet::Bullet() = default;

// The removal hook fires on every destruction, whatever ended the shot.
Bullet::~Bullet() {
  if (shotRemoved) shotRemoved(this);
}

NetRole* Bullet::role() { return currentRole(); }

GameController* Bullet::controller() { return GameController::current(); }

void Bullet::serialize(Packet& packet) {
  // Writing needs no guard; only a read can bring in bad numbers.
  if (packet.mode != Packet::READ) {
    GameObject::serialize(packet);
    return;
  }
  const Vector3 oldPosition = position, oldRotation = rotation, oldScale = scale;
  const float oldHeading = heading;
  const Vector3 oldDir = headingDir;
  GameObject::serialize(packet);
  // Rotation and scale are checked too, not only position and heading.
  if (finiteVector(position) && finiteVector(rotation) && finiteVector(scale) && std::isfinite(heading)) return;
  // A shot at no place or in no direction would fly on as such everywhere
  // it is tested and drawn: the copy is refused and the shot stays as it was.
  setTransform(nullptr, &oldPosition, &oldRotation, &oldScale);
  heading = oldHeading;
  headingDir = oldDir;
  packet.fail();
}

void Bullet::onImpact(HitSphere* struckShape, float x, float y, float z) {
  if (shotImpact) shotImpact(this, struckShape, x, y, z);
  // A null shape deals no damage, but removal and the statistics below still apply.
  if (struckShape) struckShape->forwardHit(this, damage, kind, x, y, z);
  NetRole* r = role();
  // Only the server raises the removal flag; other machines leave the flag unset here.
  if (r && r->isServer && diesOnImpact) deleteMe = 1;
  if (owner.get())
    if (GameController* gc = controller()) gc->waveStats.shotsImpacted += 1;
}

void Bullet::hit(HitSphere* struckShape) {
  BulletHitRPC m(this, struckShape);
  m.run();
}

// This uses this machine's position of the shot, not the server's, so each machine shows the
// impact where it sees the shot.
void Bullet::local_hit(HitSphere* struckShape) { hitAt(struckShape, position.x, position.y, position.z); }

// hitAt goes through the virtual runHitAt so a subclass such as the arc can send its own message
// class.
void Bullet::hitAt(HitSphere* struckShape, float x, float y, float z) { runHitAt(struckShape, x, y, z); }

void Bullet::runHitAt(HitSphere* struckShape, float x, float y, float z) {
  BulletHitAtRPC m(this, struckShape, Vector3(x, y, z));
  m.run();
}

HitSphere* Bullet::findHitInLayer(KezBase* layer, const Vector3& point, float margin) {
  return findInLayer(layer, [&](HitSphere* shape) { return shape->containsPoint(point, margin); });
}

HitSphere* Bullet::findInLayer(KezBase* layer, const std::function<bool(HitSphere*)>& test) {
  if (!layer) return nullptr;
  // Children that are not shape proxies, or whose proxy has no shape, are skipped.
  for (KezBase* c = layer->firstKezChild(); c; c = c->nextKezSibling()) {
    auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c);
    HitSphere* shape = proxy ? proxy->getShape() : nullptr;
    if (!shape || !shape->bActive) continue;
    // Exempt objects are dropped before the test runs, so the test never sees them.
    if (GameObject* object = shape->getOwnerObject(); object && object->bCollisionExempt) continue;
    if (test(shape)) return shape;
  }
  return nullptr;
}

void Bullet::launchStraight(KezBase* newOwner, float x, float y, float z, float angle) {
  setOwner(newOwner);
  setPosition(x, y, z);
  heading = angle;
  headingDir = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  setAngle(angle);
  // The wave counts a fired shot on every machine where this launch runs.
  if (GameController* gc = controller()) gc->waveStats.shotsFired += 1;
  if (shotLaunched) shotLaunched(this);
}

void Bullet::flyStraight(float speed, float margin, double dt) {
  // The step is distance per second times the tick: speed 600 at dt 0.016 moves 9.6 units along
  // the heading.
  const float step = speed * float(dt);
  setPosition(position.x + headingDir.x * step, position.y + headingDir.y * step, position.z + headingDir.z * step);
  NetRole* r = role();
  // Clients only move the shot; the hit test and removal below run on the server alone.
  if (!r || !r->isServer) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  if (GameController* gc = controller())
    if (HitSphere* shape = findHitInLayer(&gc->enemyTargets, position, margin)) hit(shape);
  // A shot that isAlive reports as no longer alive asks to be removed.
  if (!isAlive()) deleteMe = 1;
}

// The field order here must match on sender and receiver: target, then shape.
void BulletHitRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &shape);
}

void BulletHitAtRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &shape);
  // Only x and y of the point are written.
  p->doVector2(&point);
}

// A message without a target, or with a point that is not finite, is refused.
bool BulletHitAtRPC::isValid() const { return target && finiteVector(point); }
