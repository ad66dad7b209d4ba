/*
 * Implements the first saucer variant. Construction runs the saucer's set-up, sets the hit points,
 * adds three turrets in a fixed order and enters the leg state. Every state entry runs the shared
 * cycle with 4 s legs and three volleys per cycle. On the server, aimGuns and fireGuns choose
 * turrets by the volley counter.
 */
#include "game/enemies/BossUfoVariant1.h"

#include "game/core/GameField.h"
#include "game/enemies/Lasergun0.h"
#include "game/enemies/Lasergun1.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/Packet.h"

KEZ_IMPLEMENT_CLASS(BossUfoVariant1, "_5e0bd8a2", BossUfo);
KEZ_IMPLEMENT_CLASS(BossUfoVariant1ConstructRPC, "_88c1a48a", RPC);
KEZ_IMPLEMENT_CLASS(BossUfoVariant1StateRPC, "_35d5b449", RPC);

namespace {
// Leg rate, volleys per cycle, delay after a volley, delay after a re-aim.
constexpr BossUfo::Cycle UFO1_CYCLE{0.25, 3, 1.0, 0.5};
}  // namespace

BossUfoVariant1::BossUfoVariant1() { basePoints = 25000; }

void BossUfoVariant1::construct() {
  BossUfoVariant1ConstructRPC m(this);
  m.run();
}

void BossUfoVariant1::local_construct() {
  BossUfo::local_construct();
  setHitPoints(HIT_POINTS);
  // In the order every machine makes them, so they share their ids.
  addTurret(new Lasergun0(), guns[B], -20.0f, -20.0f, 5.0f * QUARTER_PI, false);
  addTurret(new Lasergun0(), guns[C], 20.0f, -20.0f, 7.0f * QUARTER_PI, false);
  addTurret(new Lasergun1(), guns[A], 0.0f, 0.0f, 2.0f * QUARTER_PI, true);
  local_setState(STATE_LEG, 1.0);
}

void BossUfoVariant1::onStateEntered() { runCycle(UFO1_CYCLE); }

void BossUfoVariant1::aimGuns(double turnRate) {
  Vector3 ship;
  const bool found = findShip(ship);
  // At counter 0, gun A sweeps left at the given rate. At counter 1, it sweeps right at a quarter
  // of it: a re-aim rate of 3.0 becomes 0.75. At counter 2, A keeps its aim. Guns B and C follow a
  // ship only when one is found.
  if (volleyCounter == 0) aimTurret(guns[A], BEAM_SWEEP_LEFT, turnRate);
  else if (volleyCounter == 1) aimTurret(guns[A], BEAM_SWEEP_RIGHT, 0.25 * turnRate);
  if (!found) return;
  aimTurret(guns[B], ship, turnRate);
  aimTurret(guns[C], ship, turnRate);
}

void BossUfoVariant1::fireGuns() {
  // Gun A fires on the first and third volleys, while B and C fire on every volley.
  if (volleyCounter == 0 || volleyCounter == 2) fireTurret(guns[A]);
  fireTurret(guns[B]);
  fireTurret(guns[C]);
}

void BossUfoVariant1::serialize(Packet& packet) { serializeCycle(packet, guns, GUN_COUNT); }
