/*
 * Builds and runs the four-turret saucer. construct sends a call that runs local_construct on
 * every machine, which sets the hit points, adds four Lasergun2 turrets and schedules the first
 * leg. Each entered state goes to the shared runCycle with UFO2_CYCLE's timings. aimGuns spreads
 * the aims by volley, fireGuns fires all four, and serialize writes the cycle state and the turret
 * references.
 */
#include "game/enemies/BossUfoVariant2.h"

#include "game/enemies/Lasergun2.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/Packet.h"

KEZ_IMPLEMENT_CLASS(BossUfoVariant2, "_5e0bd8a3", BossUfo);
KEZ_IMPLEMENT_CLASS(BossUfoVariant2ConstructRPC, "_0e1e59cb", RPC);
KEZ_IMPLEMENT_CLASS(BossUfoVariant2StateRPC, "_d91d220a", RPC);

namespace {
// Leg rate, volleys per cycle, delay after a volley, delay after a re-aim.
constexpr BossUfo::Cycle UFO2_CYCLE{0.3, 4, 0.1, 0.4};
}  // namespace

BossUfoVariant2::BossUfoVariant2() { basePoints = 100000; }

void BossUfoVariant2::construct() {
  BossUfoVariant2ConstructRPC m(this);
  m.run();
}

void BossUfoVariant2::local_construct() {
  BossUfo::local_construct();
  setHitPoints(HIT_POINTS);
  // In the order every machine makes them, so they share their ids.
  addTurret(new Lasergun2(), guns[B], -20.0f, -20.0f, 5.0f * QUARTER_PI, false);
  addTurret(new Lasergun2(), guns[C], 20.0f, -20.0f, 7.0f * QUARTER_PI, false);
  addTurret(new Lasergun2(), guns[A], -40.0f, 0.0f, 3.0f * QUARTER_PI, false);
  addTurret(new Lasergun2(), guns[D], 40.0f, 0.0f, QUARTER_PI, false);
  local_setState(STATE_LEG, 1.0);
}

void BossUfoVariant2::onStateEntered() { runCycle(UFO2_CYCLE); }

void BossUfoVariant2::aimGuns(double turnRate) {
  Vector3 ship;
  if (!findShip(ship)) return;
  // The aims spread with the volley counter. On volley 0 all four aim at the ship; on volley 2, A
  // aims 200 left of it, B 100 left, C 100 right and D 200 right.
  const float k = float(volleyCounter);
  aimTurret(guns[A], ship + Vector3(-100.0f * k, 0.0f, 0.0f), turnRate);
  aimTurret(guns[B], ship + Vector3(-50.0f * k, 0.0f, 0.0f), turnRate);
  aimTurret(guns[C], ship + Vector3(50.0f * k, 0.0f, 0.0f), turnRate);
  aimTurret(guns[D], ship + Vector3(100.0f * k, 0.0f, 0.0f), turnRate);
}

void BossUfoVariant2::fireGuns() {
  for (const ObjectRef& gun : guns) fireTurret(gun);
}

void BossUfoVariant2::serialize(Packet& packet) { serializeCycle(packet, guns, GUN_COUNT); }
