/*
 * Runs the sphere ship boss. local_construct gives the motion driver an entry curve. After that,
 * each server tick checks whether the driver has run out of child curves. When it has, the server
 * sends the fire event and queues a straight leg to a randomly drawn target. onFire builds the
 * same four-beam cross on every machine. Clients only advance the spin, which is driven by the
 * driver's heading. A hit plays the egg ship's ricochet, and death adds effects and a camera blend
 * on the clients. tick finds no driver until local_construct has run, and the construct RPC
 * accepts that only while no motion exists.
 */
#include "game/enemies/BossSphereShip.h"

#include <algorithm>
#include <cmath>

#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletTaperBeamGreen.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(BossSphereShip, "_4763e572", Enemy);
KEZ_IMPLEMENT_CLASS(BossSphereShipConstructRPC, "_b44b705a", RPC);
KEZ_IMPLEMENT_CLASS(BossSphereShipFireRPC, "_0b0e5ced", RPC);
KEZ_IMPLEMENT_CLASS(BossSphereShipHitRPC, "_1d95eb04", RPC);
KEZ_IMPLEMENT_CLASS(BossSphereShipDestroyedRPC, "_9127ebb8", RPC);

namespace {
// Each leg, and the entry, takes 4 s: a quarter of the path a second.
constexpr float SPHERE_LEG_RATE = 0.25f;
// The beams' full opening (pi / 8) and their rate (they live 1 s).
constexpr float SPHERE_BEAM_OPENING = 0.39269909f;
constexpr double SPHERE_BEAM_RATE = 1.0;
}  // namespace

BossSphereShip::BossSphereShip() {
  setImage(findSkin("sphereship:0"));
  vulnerableMask = KIND_LIGHTNING;
  basePoints = 75000;
  setLoot(0, 1.0f, 1);
}

// Linear map of the two draws: r1 = 0.5 and r2 = 0.25 give x = 600 * 0.25 - 300 = -150 and y = 350
// * 0.5 - 150 = 25.
Vector3 BossSphereShip::legTarget(float r1, float r2) {
  return Vector3(600.0f * r2 - 300.0f, 350.0f * r1 - 150.0f, 0.0f);
}

// A heading of 0 lowers the rate by 0.05 and a heading of pi raises it by 0.05. For example, rate
// 6.25 at heading pi becomes 6.30, which is clamped to 6.2831855.
float BossSphereShip::nextSpin(float rate, float heading) {
  return std::clamp(rate - 0.05f * std::cos(heading), -MAX_SPIN, MAX_SPIN);
}

void BossSphereShip::construct() {
  BossSphereShipConstructRPC m(this);
  m.run();
}

// The entry curve goes from 0.75 to 0.25 of the field height at x = 0 and lasts 4 s. While it is
// the driver's child, the server's tick neither fires nor plans a leg.
void BossSphereShip::local_construct() {
  NetRole* r = role();
  setupMotion();
  setHitPoints(HIT_POINTS);
  MovementDriver* driver = getMovementDriver();
  auto* entry = new MovementBezier();
  if (r) r->registerObject(entry, 0);
  entry->setSpeed(SPHERE_LEG_RATE, true);
  entry->netActivate();
  entry->addPoint(0.0f, 0.75f * FIELD_HEIGHT, 0.0f, 0.0f);
  entry->addPoint(0.0f, 0.25f * FIELD_HEIGHT, 0.0f, 0.0f);
  if (driver) driver->netAddChild(entry);
  addHitSphere(Vector3(), 80.0f);
}

void BossSphereShip::fire(float x, float y, float z, int32_t value) {
  BossSphereShipFireRPC m(this, Vector3(x, y, z), value);
  m.run();
}

void BossSphereShip::tick(double time, double dt) {
  now = time;
  followMotion(time, dt, true);
  MovementDriver* driver = getMovementDriver();
  NetRole* r = role();
  // A new leg is planned only on the server, only once the driver has no child curve left (the
  // entry or the last leg has ended), and never while the boss is marked for deletion.
  if (r && r->isServer && driver && !driver->firstChild && !deleteMe) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    fire(position.x, position.y, position.z, 0);
    // Both draws are scaled by 1/32768 into the [0, 1) range that legTarget takes.
    const float r1 = float(kezRand()) / 32768.0f;
    const float r2 = float(kezRand()) / 32768.0f;
    const Vector3 target = legTarget(r1, r2);
    // The leg starts from the driver's current local position, so the boss does not jump at the
    // seam between legs.
    const Vector3 from = driver->localPosition;
    auto* leg = new MovementBezier();
    r->registerObject(leg, 0);
    leg->setSpeed(SPHERE_LEG_RATE, true);
    leg->netActivate();
    leg->addPoint(from.x, from.y, 0.0f, 0.0f);
    leg->addPoint(target.x, target.y, 0.0f, 0.0f);
    driver->netAddChild(leg);
  }
  // Only clients advance the spin. The rate changes by a fixed step each frame, and only the angle
  // is scaled by dt.
  if (r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    spinRate = nextSpin(spinRate, driver ? driver->worldAngle : 0.0f);
    setAngle(rotation.z + spinRate * float(dt));
  }
  Enemy::tick(time, dt);
}

void BossSphereShip::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  // now is the time of the last tick, which the ricochet pause is measured against.
  EggShip::ricochet(lastRicochetTime, now, Vector3(x, y, z), killed);
}

// The value argument is ignored. The four beams point at 0, pi/2, pi and 3pi/2, each opening pi/8.
// They are registered one after another in the same order on each machine.
void BossSphereShip::onFire(float x, float y, float z, int32_t) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  // Every machine makes the cross under the same ids; the beams end with
  // their anchor, the boss.
  if (!r || !layer) return;
  for (int i = 0; i < 4; ++i) {
    auto* beam = new BulletTaperBeamGreen();
    r->registerObject(beam, 0);
    beam->launch(this, x, y, z, float(i) * HALF_PI, SPHERE_BEAM_OPENING, SPHERE_BEAM_RATE);
    beam->netActivate();
    layer->netAddChild(beam);
  }
}

void BossSphereShip::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  NetRole* r = role();
  // The server returns here, so the effects, sound and camera blend happen on clients only. Unlike
  // the other bosses, the enemy shot layer is left as it is.
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 p = position;
  const float full = EffectKit::TWO_PI;
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new SmokeEmitter(20, p.x, p.y, p.z, 50.0f, 500.0f, 0.0f, full, 0.25, 0.5, 5.0f, 10.0f, 0xFFFF00FF);
  });
  EffectKit::addToEffectLayer(
      [&]() -> KezBase* { return new Sparks(20, p.x, p.y, p.z, 300.0f, 500.0f, 0.0f, full, 0xFFFF0080, 0.4, 5.0f); });
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new ExplosionEmitter(10, p.x, p.y, p.z, 50.0f, 200.0f, 0.0f, full, 0.3, 0.6, 3.0f, 6.0f, 0xFFFF8080);
  });
  playSound(findSound("explosionBoss"), p, 0.0f, 0.0f);
  if (GameController* gc = controller()) gc->local_blendCameras(0.12f, 2.5f);
}
