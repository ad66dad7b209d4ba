/*
 * Builds and runs the six-turret saucer. local_construct, run on every machine by the construct
 * call, adds two Lasergun2, two Lasergun0 and two Lasergun1 turrets, then schedules the first leg.
 * Each entered state runs the shared cycle with UFO4_CYCLE's eight volleys, and serialize writes
 * the cycle state and the six turret references.
 */
#include "game/enemies/BossUfoVariant4.h"

#include "game/core/GameField.h"
#include "game/enemies/Lasergun0.h"
#include "game/enemies/Lasergun1.h"
#include "game/enemies/Lasergun2.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/Packet.h"

KEZ_IMPLEMENT_CLASS(BossUfoVariant4, "_5e0bd8a5", BossUfo);
KEZ_IMPLEMENT_CLASS(BossUfoVariant4ConstructRPC, "_18d7c44d", RPC);
KEZ_IMPLEMENT_CLASS(BossUfoVariant4StateRPC, "_1fabfd8c", RPC);

namespace {
// Leg rate, volleys per cycle, delay after a volley, delay after a re-aim.
constexpr BossUfo::Cycle UFO4_CYCLE{0.4, 8, 0.1, 0.1};
}  // namespace

BossUfoVariant4::BossUfoVariant4() { basePoints = 500000; }

void BossUfoVariant4::construct() {
  BossUfoVariant4ConstructRPC m(this);
  m.run();
}

void BossUfoVariant4::local_construct() {
  BossUfo::local_construct();
  setHitPoints(HIT_POINTS);
  // In the order every machine makes them, so they share their ids.
  addTurret(new Lasergun2(), guns[C], -20.0f, -20.0f, 5.0f * QUARTER_PI, false);
  addTurret(new Lasergun2(), guns[D], 20.0f, -20.0f, 7.0f * QUARTER_PI, false);
  addTurret(new Lasergun0(), guns[B], -40.0f, 0.0f, 3.0f * QUARTER_PI, true);
  addTurret(new Lasergun0(), guns[E], 40.0f, 0.0f, QUARTER_PI, true);
  addTurret(new Lasergun1(), guns[A], -10.0f, 10.0f, 2.0f * QUARTER_PI, true);
  addTurret(new Lasergun1(), guns[F], 10.0f, 10.0f, 2.0f * QUARTER_PI, true);
  local_setState(STATE_LEG, 1.0);
}

void BossUfoVariant4::onStateEntered() { runCycle(UFO4_CYCLE); }

void BossUfoVariant4::aimGuns(double turnRate) {
  Vector3 ship;
  // The lookup comes first because on volley 0 the A and F aims go to fixed points and need no
  // ship. Only the aims bound to the ship wait on found.
  const bool found = findShip(ship);
  if (volleyCounter == 0) {
    aimTurret(guns[A], BEAM_SWEEP_LEFT, turnRate);
    aimTurret(guns[F], BEAM_SWEEP_RIGHT, turnRate);
    if (found) {
      aimTurret(guns[B], ship, turnRate);
      aimTurret(guns[E], ship, turnRate);
    }
  }
  if (!found) return;
  aimTurret(guns[C], ship, turnRate);
  aimTurret(guns[D], ship, turnRate);
}

void BossUfoVariant4::fireGuns() {
  if (volleyCounter == 0) {
    fireTurret(guns[A]);
    fireTurret(guns[F]);
    fireTurret(guns[B]);
    fireTurret(guns[E]);
  }
  // With eight volleys, C fires on volleys 0, 2, 4 and 6 and D on 1, 3, 5 and 7, so each fires
  // four times a cycle.
  fireTurret(guns[volleyCounter % 2 == 0 ? C : D]);
}

void BossUfoVariant4::serialize(Packet& packet) { serializeCycle(packet, guns, GUN_COUNT); }
