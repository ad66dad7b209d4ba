/*
 * Runs the arm-mounted turret: start, aim and netShoot each pack their values into an RPC that
 * runs the matching local method on every machine. local_start fixes the base and style, local_aim
 * sets the turn targets, and netPostReplicate builds the arm's bend quad for the current style.
 * Each tick places the arm at its driver's position turned by baseAngle, then puts the head near
 * the arm's tip, turned by the interpolated aim. serialize and the RPCs refuse values that are no
 * numbers.
 */
#include "game/enemies/TentacleEnemy.h"
#include "game/enemies/EnemyCommon.h"

#include <cmath>

#include "engine/GameServices.h"
#include "engine/Quad.h"
#include "game/play/GameController.h"
#include "game/core/GameMath.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/EffectKit.h"

KEZ_IMPLEMENT_CLASS(TentacleEnemy, "_534846fa", Enemy);
KEZ_IMPLEMENT_CLASS(TentacleEnemyStartRPC, "_84ea9662", RPC);
KEZ_IMPLEMENT_CLASS(TentacleEnemyAimRPC, "_b6e8a52b", RPC);
KEZ_IMPLEMENT_CLASS(TentacleEnemyShootRPC, "_aef123e3", RPC);

void (*TentacleEnemy::shootRaised)(TentacleEnemy*, float, float, float) = nullptr;

TentacleEnemy::TentacleEnemy() { tentacle.bOwnsImage = 1; }

// ---------------------------------------------------------------- calls

void TentacleEnemy::start(float x, float y, float z, float angle, bool styleSet) {
  TentacleEnemyStartRPC m(this, Vector3(x, y, z), angle, styleSet);
  m.run();
}

void TentacleEnemy::aim(float x, float y, float z, float turnRate) {
  TentacleEnemyAimRPC m(this, Vector3(x, y, z), turnRate);
  m.run();
}

void TentacleEnemy::netShoot(float x, float y, float z, float angle) {
  TentacleEnemyShootRPC m(this, Vector3(x, y, z), angle);
  m.run();
}

void TentacleEnemy::local_start(float x, float y, float z, float angle, bool styleSet) {
  setupMotion();
  style = styleSet ? 1 : 0;
  baseAngle = angle;
  // Weight 1: the base rides in the holder's frame once it is a member.
  if (MovementDriver* driver = getMovementDriver()) driver->setPlacement(Vector3(x, y, z), 0.0f, 1.0f);
  addHitSphere(Vector3(-16.0f, 0.0f, 0.0f), 16.0f);
}

// Both interpolators turn at the given rate. The bend aims at the angle between the base angle and
// the line from the base to the target; the head aims at that line's own angle. For example, base
// (0,0) and target (0,10) give π/2.
void TentacleEnemy::local_aim(float x, float y, float z, float turnRate) {
  target = Vector3(x, y, z);
  bend.speed = turnRate;
  aimAngle.speed = turnRate;
  MovementDriver* driver = getMovementDriver();
  const Vector3 base = driver ? driver->worldPosition : position;
  const float a = std::atan2(y - base.y, x - base.x);
  bend.setTarget(angleDifference(baseAngle, a), 0.0f);
  aimAngle.setTarget(a, 0.0f);
}

// Fires nothing; an override in a subclass is what the shoot call then runs.
void TentacleEnemy::shoot(float, float, float, float) {}

// ---------------------------------------------------------------- the arm and the head

void TentacleEnemy::netPostReplicate() {
  Enemy::netPostReplicate();
  // armStyle starts at -1, so the first activation always builds the arm; later ones rebuild only
  // when style changed.
  if (armStyle == int32_t(style)) return;
  auto* quad = new BendQuad();
  quad->copyAppearance(dynamic_cast<Quad*>(findSkin(style ? "tentacle:0" : "tentacle:1")));
  quad->segments = getDetailLevelOption() != 0 ? SEGMENTS_DETAILED : SEGMENTS_PLAIN;
  quad->allocate();
  quad->build();
  // The left middle is the base: the arm reaches out from it along +x.
  quad->setAnchor(4);
  // The old image is deleted before the new one is set; the renderable was marked as owning its
  // image at construction.
  tentacle.deleteImage();
  tentacle.setImage(quad);
  armStyle = style;
}

BendQuad* TentacleEnemy::arm() const { return dynamic_cast<BendQuad*>(tentacle.image); }

Vector3 TentacleEnemy::headPlace() {
  BendQuad* quad = arm();
  if (!quad) return tentacle.position;
  return tentacle.local2world(Vector3(0.5f * quad->width - HEAD_INSET, 0.0f, 0.0f));
}

void TentacleEnemy::tick(double time, double dt) {
  MovementDriver* driver = getMovementDriver();
  if (driver) driver->tick(time, dt);
  bend.tick(time, dt);
  // position still holds the head's place from the last tick, so the aim direction is taken afresh
  // from there each time.
  aimAngle.setTargetShortest(std::atan2(target.y - position.y, target.x - position.x));
  aimAngle.tick(time, dt);
  if (BendQuad* quad = arm()) quad->setBend(bend.value);
  const Vector3 base = driver ? driver->worldPosition : tentacle.position;
  const Vector3 armTurn(0.0f, 0.0f, baseAngle);
  // The arm's transform must be set before headPlace, which maps the tip through it.
  tentacle.setTransform(nullptr, &base, &armTurn, nullptr);
  const Vector3 head = headPlace();
  const Vector3 headTurn(0.0f, 0.0f, aimAngle.value);
  setTransform(nullptr, &head, &headTurn, nullptr);
  Enemy::tick(time, dt);
}

void TentacleEnemy::render() {
  tentacle.render();
  Enemy::render();
}

// ---------------------------------------------------------------- shots

bool TentacleEnemy::canShoot() {
  // fireShot asks this first; registerShot and addShot use role() and the shot layer without
  // checking them.
  GameController* gc = controller();
  return role() && gc && gc->getLayer(GameController::ENEMY_SHOT_LAYER);
}

void TentacleEnemy::registerShot(Bullet* shot) { role()->registerObject(shot, 0); }

void TentacleEnemy::addShot(Bullet* shot) {
  shot->netActivate();
  controller()->getLayer(GameController::ENEMY_SHOT_LAYER)->netAddChild(shot);
}

Vector3 TentacleEnemy::muzzle(float x, float y, float z, float angle, float distance) {
  // Example: (0,0,z) at angle 0 with distance 20 gives (20,0,z).
  return Vector3(x + distance * std::cos(angle), y + distance * std::sin(angle), z);
}

// ---------------------------------------------------------------- replication

void TentacleEnemy::serialize(Packet& packet) {
  Enemy::serialize(packet);
  // Values are read into locals and copied in only after the packet succeeded and they are finite,
  // so a refused copy leaves the turret unchanged; the two interpolators read straight into
  // themselves.
  bool styleSet = style != 0;
  float angle = baseAngle;
  Vector3 aimed = target;
  packet.doBool(&styleSet);
  packet.doFloat16(&angle);
  packet.doVector2(&aimed);
  bend.serialize(packet);
  aimAngle.serialize(packet);
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!std::isfinite(angle) || !finite(aimed)) {
    NET_LOG("A turret's copy with a base angle or target that is no number; refused.");
    packet.fail();
    return;
  }
  style = styleSet ? 1 : 0;
  baseAngle = angle;
  target = aimed;
}

void TentacleEnemyStartRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doFloat16(&angle);
  p->doBool(&style);
}

bool TentacleEnemyStartRPC::isValid() const {
  // A target that already has motion was started, so a second start is dropped.
  if (!target || target->motion.get()) return false;
  if (finite(point) && std::isfinite(angle)) return true;
  NET_LOG("A turret's start with a value that is no number; the call is dropped.");
  return false;
}

void TentacleEnemyAimRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doFloat16(&rate);
}

bool TentacleEnemyAimRPC::isValid() const {
  // No once check here: a turret may be re-aimed any number of times.
  if (!target) return false;
  if (finite(point) && std::isfinite(rate)) return true;
  NET_LOG("A turret's aim with a value that is no number; the call is dropped.");
  return false;
}

void TentacleEnemyShootRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doFloat16(&angle);
}

void TentacleEnemyShootRPC::execute() {
  // The hook hears of the shot before shoot runs, and it gets x and y only.
  if (TentacleEnemy::shootRaised) TentacleEnemy::shootRaised(target, point.x, point.y, angle);
  target->shoot(point.x, point.y, point.z, angle);
}

bool TentacleEnemyShootRPC::isValid() const {
  if (!target) return false;
  if (finite(point) && std::isfinite(angle)) return true;
  NET_LOG("A turret's shot with a value that is no number; the call is dropped.");
  return false;
}
