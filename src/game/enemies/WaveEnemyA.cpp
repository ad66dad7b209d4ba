/*
 * A release queue on a timer. construct, run on every machine, stores the delays and creates the
 * reserve, and attachObject puts enemies into it. Each server tick counts the timer down and
 * releases waiting enemies into the group. The group is empty only when it has no members and
 * nothing waits.
 */
#include "game/enemies/WaveEnemyA.h"

#include <cmath>

#include "engine/KezRand.h"
#include "game/enemies/Reserve.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(WaveEnemyA, "_a78b27bc", EnemyGroup);
KEZ_IMPLEMENT_CLASS(WaveEnemyAConstructRPC, "_f4410524", RPC);
KEZ_IMPLEMENT_CLASS(WaveEnemyAAttachObjectRPC, "_58a80307", RPC);

WaveEnemyA::~WaveEnemyA() { Reserve::end(reserve, ownsReserve); }

void WaveEnemyA::construct(double firstDelay, double minDelay, double maxDelay) {
  WaveEnemyAConstructRPC m(this, firstDelay, minDelay, maxDelay);
  m.run();
}

void WaveEnemyA::local_construct(double firstDelay, double minDelay, double maxDelay) {
  EnemyGroup::local_construct();
  releaseTimer = firstDelay;
  minReleaseDelay = minDelay;
  maxReleaseDelay = maxDelay;
  ownsReserve = Reserve::create(reserve) ? 1 : 0;
}

void WaveEnemyA::attachObject(Enemy* object) {
  WaveEnemyAAttachObjectRPC m(this, object);
  m.run();
}

void WaveEnemyA::local_attachObject(Enemy* object) { Reserve::attach(reserve, object); }

bool WaveEnemyA::isEmpty() const { return !firstChild && !Reserve::waiting(reserve); }

void WaveEnemyA::tick(double time, double dt) {
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    releaseTimer -= dt;
    // Several enemies can leave in one tick when dt exceeds the delays; a failed release stops the
    // loop.
    while (releaseTimer <= 0.0 && Reserve::waiting(reserve)) {
      if (!Reserve::release(reserve, this)) break;
      const double rnd = kezRand() / 32768.0;
      // A fresh delay between the limits; e.g. min 1, max 3 and a draw of 16384 give 2 seconds.
      // Any overshoot below zero is discarded.
      releaseTimer = minReleaseDelay + (maxReleaseDelay - minReleaseDelay) * rnd;
    }
  }
  EnemyGroup::tick(time, dt);
}

void WaveEnemyA::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Reserve::serialize(packet, reserve);
}

void WaveEnemyAConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doDouble16(&firstDelay);
  p->doDouble16(&minDelay);
  p->doDouble16(&maxDelay);
}

bool WaveEnemyAConstructRPC::isValid() const {
  // An existing reserve or motion means the group was already constructed.
  if (!target || target->getReserve() || target->motion.get()) return false;
  if (std::isfinite(firstDelay) && std::isfinite(minDelay) && std::isfinite(maxDelay)) return true;
  NET_LOG("A release queue's delays are no numbers; the call is dropped.");
  return false;
}
