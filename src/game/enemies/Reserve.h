#pragma once
#include "engine/ObjectRef.h"

class Enemy;
class EnemyGroup;
class KezBase;
class Packet;

// The reserve of the release queues (WaveEnemyA, WaveEnemyB): a plain object,
// registered with the role and outside the ticked tree, whose children are
// the enemies waiting to be released.
namespace Reserve {

// A new list in `held`, registered with the role; true when there is no
// role (the group then owns the list).
bool create(ObjectRef& held);
// The list goes with its group: through the world's destroy call, or deleted
// here when the group owns it. A registered list outside a role's tick stays
// with its role, which deletes it with its world.
void end(ObjectRef& held, bool owned);
// Queues `object` at the end of the reserve, out of play (exempt from
// collisions); inside a call every machine runs.
void attach(ObjectRef& held, Enemy* object);
// Whether an enemy waits.
bool waiting(const ObjectRef& held);
// Server: the first waiting enemy leaves the reserve, is in play again and
// joins `group` on every machine. False when none could be taken.
bool release(ObjectRef& held, EnemyGroup* group);
// The reference as an object id; from a peer it must name a plain object.
void serialize(Packet& packet, ObjectRef& held);

}  // namespace Reserve
