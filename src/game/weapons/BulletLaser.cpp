/*
 * Implements the laser's standing beams and their tiers. local_launch stores the owner, the offset
 * from the ship and the heading. On the server, pulse searches the enemy layer along the beam,
 * hits the nearest shape and has the clients flash a Laser through showPulse. Both remote calls go
 * out as RPCs whose execute calls the local_ versions. The optional `pulsed` and `flashed` hooks
 * report each pulse and flash.
 */
#include "game/weapons/BulletLaser.h"

#include <cmath>

#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/Laser.h"
#include "game/weapons/MessageKeys.h"

KEZ_IMPLEMENT_CLASS(BulletLaser, "_7de758ff", BulletEnergy);
KEZ_IMPLEMENT_CLASS(BulletLaser1, "_3ad27911", BulletLaser);
KEZ_IMPLEMENT_CLASS(BulletLaser2, "_3ad27912", BulletLaser);
KEZ_IMPLEMENT_CLASS(BulletLaser3, "_3ad27913", BulletLaser);
KEZ_IMPLEMENT_CLASS(BulletLaserLaunchRPC, MessageKeys::BULLET_LASER_LAUNCH, RPC);
KEZ_IMPLEMENT_CLASS(BulletLaserShowPulseRPC, MessageKeys::BULLET_LASER_SHOW_PULSE, RPC);

// Both hooks start null and are checked before each call.
void (*BulletLaser::pulsed)(BulletLaser*, bool, float) = nullptr;
void (*BulletLaser::flashed)(BulletLaser*, float) = nullptr;

BulletLaser::BulletLaser() {
  kind = 2;
  damage = 100;
}

BulletLaser1::BulletLaser1() {
  damage = 200;
  tier = 1;
  halfWidth = 6.0f;
}

BulletLaser2::BulletLaser2() {
  damage = 300;
  tier = 2;
  halfWidth = 8.0f;
}

BulletLaser3::BulletLaser3() {
  damage = 400;
  tier = 3;
  halfWidth = 10.0f;
}

PlayerObject* BulletLaser::ownerShip() const {
  // Only a PlayerInfo owner yields a ship; any other owner makes pulse and local_showPulse do
  // nothing.
  auto* player = dynamic_cast<PlayerInfo*>(owner.get());
  return player ? player->getShip() : nullptr;
}

Vector3 BulletLaser::origin(const PlayerObject& ship) const {
  // A plain sum with no rotation; `position` holds the offset stored by local_launch.
  return ship.position + position;
}

void BulletLaser::launch(KezBase* newOwner, float x, float y, float z, float angle) {
  BulletLaserLaunchRPC m(this, newOwner, Vector3(x, y, z), angle);
  m.run();
}

// Sets no velocity and counts no shot; the beam stays where launch put it.
void BulletLaser::local_launch(KezBase* newOwner, float x, float y, float z, float angle) {
  setOwner(newOwner);
  setPosition(x, y, z);
  heading = angle;
  headingDir = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  if (shotLaunched) shotLaunched(this);
}

void BulletLaser::pulse() {
  PlayerObject* ship = ownerShip();
  GameController* gc = controller();
  if (!ship || !gc) return;
  // `best` starts at the field height, the longest reach. It is passed to intersectsBeam as the
  // range, so once a shape is found, later shapes are tested against the shorter distance.
  float best = float(GameField::HEIGHT);
  float bestAngle = 0.0f;
  const Vector3 p = origin(*ship);
  HitSphere* found = nullptr;
  // Every shape is tried; a nearer one along the beam wins, a tie keeps the
  // earlier one in the layer's order.
  findInLayer(&gc->enemyTargets, [&](HitSphere* shape) {
    float d = 0.0f, a = 0.0f;
    if (shape->intersectsBeam(p, heading, best, halfWidth, &d, &a) && d < best) {
      best = d;
      bestAngle = a;
      found = shape;
    }
    // Returning false keeps findInLayer going through every shape.
    return false;
  });
  // On a miss the hook gets false and the full field height.
  if (pulsed) pulsed(this, found != nullptr, best);
  if (found) {
    // The hit point lies `best` along the heading from the beam's origin.
    hitAt(found, p.x + headingDir.x * best, p.y + headingDir.y * best, p.z + headingDir.z * best);
    showPulse(true, best, bestAngle);
  } else {
    // A miss flashes a beam of the full field height with angle 0.
    showPulse(false, best, 0.0f);
  }
  // Counted on both hit and miss.
  gc->waveStats.shotsFired += 1;
}

void BulletLaser::showPulse(bool hit, float length, float angle) {
  BulletLaserShowPulseRPC m(this, hit, length, angle);
  m.run();
}

void BulletLaser::local_showPulse(bool, float length, float) {
  PlayerObject* ship = ownerShip();
  GameController* gc = controller();
  if (!ship || !gc) return;
  // Without the beam layer there is no flash, and `flashed` is not called.
  KezBase* flashLayer = gc->getLayer(GameController::BEAM_LAYER);
  if (!flashLayer) return;
  const Vector3 p = origin(*ship);
  if (flashed) flashed(this, length);
  // The flash becomes a child of the beam layer; `tier` is passed on for its look.
  flashLayer->addChild(new Laser(p.x, p.y, p.z, length, heading, tier));
}

void BulletLaserLaunchRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  // z is not written and arrives as 0.
  p->doVector2(&point);
  p->doFloat16(&angle);
}

bool BulletLaserLaunchRPC::isValid() const {
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
         std::isfinite(angle);
}

void BulletLaserShowPulseRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBit(&hit, 0);
  p->doFloat16(&length);
  p->doFloat16(&angle);
}

bool BulletLaserShowPulseRPC::isValid() const {
  // A zero length is accepted; only negative or non-finite lengths, or a non-finite angle, are
  // refused.
  return target && std::isfinite(length) && length >= 0.0f && std::isfinite(angle);
}
