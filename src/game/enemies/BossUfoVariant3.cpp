/*
 * Builds and runs the five-turret saucer. local_construct, reached on every machine through the
 * construct call, adds four Lasergun4 guns and one Lasergun1 gun, then schedules the first leg.
 * Each entered state runs the shared cycle with UFO3_CYCLE's three volleys.
 */
#include "game/enemies/BossUfoVariant3.h"

#include "game/enemies/Lasergun1.h"
#include "game/enemies/Lasergun4.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/Packet.h"

KEZ_IMPLEMENT_CLASS(BossUfoVariant3, "_5e0bd8a4", BossUfo);
KEZ_IMPLEMENT_CLASS(BossUfoVariant3ConstructRPC, "_937b0f0c", RPC);
KEZ_IMPLEMENT_CLASS(BossUfoVariant3StateRPC, "_7c648fcb", RPC);

namespace {
// Leg rate, volleys per cycle, delay after a volley, delay after a re-aim.
constexpr BossUfo::Cycle UFO3_CYCLE{0.35, 3, 0.1, 0.4};
}  // namespace

BossUfoVariant3::BossUfoVariant3() { basePoints = 250000; }

void BossUfoVariant3::construct() {
  BossUfoVariant3ConstructRPC m(this);
  m.run();
}

void BossUfoVariant3::local_construct() {
  BossUfo::local_construct();
  setHitPoints(HIT_POINTS);
  // In the order every machine makes them, so they share their ids.
  addTurret(new Lasergun4(), guns[C], -20.0f, -20.0f, 5.0f * QUARTER_PI, false);
  addTurret(new Lasergun4(), guns[D], 20.0f, -20.0f, 7.0f * QUARTER_PI, false);
  addTurret(new Lasergun4(), guns[B], -40.0f, 0.0f, 3.0f * QUARTER_PI, false);
  addTurret(new Lasergun4(), guns[E], 40.0f, 0.0f, QUARTER_PI, false);
  addTurret(new Lasergun1(), guns[A], 0.0f, 10.0f, 2.0f * QUARTER_PI, true);
  local_setState(STATE_LEG, 1.0);
}

void BossUfoVariant3::onStateEntered() { runCycle(UFO3_CYCLE); }

void BossUfoVariant3::aimGuns(double turnRate) {
  Vector3 ship;
  if (!findShip(ship)) return;
  // A is aimed only on volley 0 and fired only on volley 1, so it fires where the ship was at the
  // cycle's first aim. With no ship found, nothing is re-aimed.
  if (volleyCounter == 0) aimTurret(guns[A], ship, turnRate);
  // B to E are consecutive indices, so the loop covers the four other guns and never A.
  for (int i = B; i <= E; ++i) aimTurret(guns[i], ship, turnRate);
}

void BossUfoVariant3::fireGuns() {
  if (volleyCounter == 1) fireTurret(guns[A]);
  for (int i = B; i <= E; ++i) fireTurret(guns[i]);
}

void BossUfoVariant3::serialize(Packet& packet) { serializeCycle(packet, guns, GUN_COUNT); }
