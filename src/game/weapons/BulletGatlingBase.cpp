/*
 * Implements the streak shot. launch and setCutDistance go out as RPCs whose execute calls the
 * local_ versions. tick advances both the position and the `travelled` total. On the server, tick
 * calls strike until the first hit and then removes the shot once it has flown past the cut. On
 * clients, tick feeds the clip quad. serialize replicates the flight state and rolls it back when
 * a read is bad.
 */
#include "game/weapons/BulletGatlingBase.h"

#include <algorithm>
#include <cmath>

#include "engine/Quad.h"
#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/ClipQuad.h"
#include "game/weapons/MessageKeys.h"

KEZ_IMPLEMENT_CLASS(BulletGatlingBase, "_60e4b0b6", Bullet);
KEZ_IMPLEMENT_CLASS(BulletGatlingBaseLaunchRPC, MessageKeys::BULLET_GATLING_BASE_LAUNCH, RPC);
KEZ_IMPLEMENT_CLASS(BulletGatlingBaseSetCutDistanceRPC, MessageKeys::BULLET_GATLING_BASE_SET_CUT_DISTANCE, RPC);

// Null until other code sets it; local_setCutDistance checks it before calling.
void (*BulletGatlingBase::cutSet)(BulletGatlingBase*, float) = nullptr;

BulletGatlingBase::BulletGatlingBase() {
  // The shot must survive its hit so it can keep flying until its tail passes the cut.
  diesOnImpact = 0;
  setImage(new ClipQuad());
  bOwnsImage = 1;
}

// This assumes `image` is still the ClipQuad set in the constructor.
ClipQuad* BulletGatlingBase::clip() const { return static_cast<ClipQuad*>(image); }

float BulletGatlingBase::length() const {
  ClipQuad* q = clip();
  // With no quad or no source the length is 0, which makes strike's reach 0.
  return q && q->source ? q->source->width : 0.0f;
}

void BulletGatlingBase::setSource(const char* name) {
  // dynamic_cast yields null when the named skin is not a Quad, leaving length() at 0.
  clip()->setSource(dynamic_cast<Quad*>(findSkin(name)));
  onTransformChanged();
}

void BulletGatlingBase::launch(KezBase* newOwner, float x, float y, float z, float angle, float newSpeed) {
  BulletGatlingBaseLaunchRPC m(this, newOwner, Vector3(x, y, z), angle, newSpeed);
  m.run();
}

void BulletGatlingBase::local_launch(KezBase* newOwner, float x, float y, float z, float angle, float newSpeed) {
  setOwner(newOwner);
  heading = angle;
  // Heading is kept as an angle for intersectsBeam and as a unit vector for stepping; z is always
  // 0.
  headingDir = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  playerShot = newOwner ? 1 : 0;
  setPosition(x, y, z);
  // `speed` drives `travelled`, while `velocity` drives the position.
  speed = newSpeed;
  velocity = Vector3(newSpeed * headingDir.x, newSpeed * headingDir.y, 0.0f);
  setAngle(angle);
  // Only the y scale changes, so the sprite's length along x stays equal to length().
  setScale(1.0f, widthScale, 1.0f);
  // Every machine with a controller counts the launch.
  if (GameController* gc = controller()) gc->waveStats.shotsFired += 1;
  if (shotLaunched) shotLaunched(this);
}

void BulletGatlingBase::setCutDistance(float d) {
  BulletGatlingBaseSetCutDistanceRPC m(this, d);
  m.run();
}

void BulletGatlingBase::local_setCutDistance(float d) {
  cutDistance = d;
  if (cutSet) cutSet(this, d);
}

// No object-base tick: the streak needs no age.
void BulletGatlingBase::tick(double, double dt) {
  // With speed 600 and dt 0.05, `travelled` grows by 30 while the position moves 30 along the
  // heading.
  travelled += speed * float(dt);
  setPosition(position.x + velocity.x * float(dt), position.y + velocity.y * float(dt),
              position.z + velocity.z * float(dt));
  const float len = length();
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    // There is no return here, so a dead shot still goes through the cut check and may strike in
    // this same tick.
    if (!isAlive()) deleteMe = 1;
    // With len 40 and cutDistance 200, the shot is removed once `travelled` exceeds 240, when the
    // tail has passed the cut.
    if (cut && len + cutDistance < travelled) deleteMe = 1;
    // strike runs only while uncut, so each shot lands at most one hit.
    if (!cut) strike();
    // The server returns before touching the clip quad.
    return;
  }
  // With len 40 and travelled 10, the tail argument is 30. Until a cut, cutDistance stays at its
  // initial 100000, so the head argument is negative.
  if (ClipQuad* q = clip())
    q->setFraction(clipTail ? len - travelled : 0.0f, clipHead ? travelled - cutDistance : 0.0f);
}

void BulletGatlingBase::strike() {
  GameController* gc = controller();
  if (!gc) return;
  // With length 40, lengthFactor 0.8 (32) and travelled 20, the reach is 20, so the ray never
  // reaches back behind the muzzle.
  const float reach = std::min(length() * lengthFactor, travelled);
  // The ray starts `reach` behind the head and runs forward along the heading to the head.
  const Vector3 tail(position.x - headingDir.x * reach, position.y - headingDir.y * reach,
                     position.z - headingDir.z * reach);
  float distance = 0.0f;
  HitSphere* shape = findInLayer(playerShot ? &gc->enemyTargets : &gc->playerTargets, [&](HitSphere* s) {
    return s->intersectsBeam(tail, heading, reach, 0.0f, &distance, nullptr);
  });
  if (!shape) return;
  // This converts the contact point to a distance from the launch point: travelled 100, reach 32,
  // distance 10 gives 78. It is sent before hitAt.
  setCutDistance(travelled - reach + distance);
  hitAt(shape, tail.x + headingDir.x * distance, tail.y + headingDir.y * distance,
        tail.z + headingDir.z * distance);
  // Set last; from here on tick no longer calls strike.
  cut = 1;
}

void BulletGatlingBase::serialize(Packet& packet) {
  // These values are saved so that a bad read can restore them.
  const Vector3 oldVelocity = velocity;
  const float oldCut = cutDistance, oldTravelled = travelled, oldSpeed = speed;
  Bullet::serialize(packet);
  // Only x and y of velocity travel; z keeps its local value.
  packet.doFloat16(&velocity.x);
  packet.doFloat16(&velocity.y);
  packet.doFloat16(&cutDistance);
  packet.doFloat16(&travelled);
  packet.doFloat16(&speed);
  // In write mode there is nothing to check.
  if (packet.mode != Packet::READ) return;
  if (!packet.failed() && std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(cutDistance) &&
      std::isfinite(travelled) && std::isfinite(speed))
    return;
  // Any failure or non-finite field restores all four values together, so no partial update
  // remains.
  velocity = oldVelocity;
  cutDistance = oldCut;
  travelled = oldTravelled;
  speed = oldSpeed;
  packet.fail();
}

void BulletGatlingBaseLaunchRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  // Only x and y are written; z arrives as 0.
  p->doVector2(&point);
  p->doFloat16(&angle);
  p->doFloat16(&speed);
}

bool BulletGatlingBaseLaunchRPC::isValid() const {
  // z is checked too, though it is not sent.
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
         std::isfinite(angle) && std::isfinite(speed);
}

void BulletGatlingBaseSetCutDistanceRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&distance);
}
