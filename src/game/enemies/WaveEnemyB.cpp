/*
 * A release queue by count: on the server each tick releases waiting enemies until count() reaches
 * maxActive or the reserve is empty. The reserve is made and owned as in WaveEnemyA.
 */
#include "game/enemies/WaveEnemyB.h"

#include "engine/BasicLink.h"
#include "game/enemies/Reserve.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(WaveEnemyB, "_9de66903", EnemyGroup);
KEZ_IMPLEMENT_CLASS(WaveEnemyBConstructRPC, "_2d5d97ab", RPC);
KEZ_IMPLEMENT_CLASS(WaveEnemyBAttachObjectRPC, "_f03ba115", RPC);

// No clearing bonus for this group.
WaveEnemyB::WaveEnemyB() { bonusWhenCleared = 0; }

WaveEnemyB::~WaveEnemyB() { Reserve::end(reserve, ownsReserve); }

void WaveEnemyB::construct(int32_t most) {
  WaveEnemyBConstructRPC m(this, most);
  m.run();
}

void WaveEnemyB::local_construct(int32_t most) {
  EnemyGroup::local_construct();
  maxActive = most;
  ownsReserve = Reserve::create(reserve) ? 1 : 0;
}

void WaveEnemyB::attachObject(Enemy* object) {
  WaveEnemyBAttachObjectRPC m(this, object);
  m.run();
}

void WaveEnemyB::local_attachObject(Enemy* object) { Reserve::attach(reserve, object); }

bool WaveEnemyB::isEmpty() const { return !firstChild && !Reserve::waiting(reserve); }

void WaveEnemyB::tick(double time, double dt) {
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    // A maxActive of 0 or less releases nothing, and a failed release ends the loop until the next
    // tick.
    while (int32_t(count()) < maxActive && Reserve::waiting(reserve))
      if (!Reserve::release(reserve, this)) break;
  }
  EnemyGroup::tick(time, dt);
}

void WaveEnemyB::serialize(Packet& packet) {
  // Same layout as WaveEnemyA: the enemy's state, then the reserve.
  Enemy::serialize(packet);
  Reserve::serialize(packet, reserve);
}
