/*
 * Runs a formation of enemies as one body: members become the group's children and their drivers
 * move under the group, so the group's motion carries them. Joins go through the add-member call,
 * which every machine runs once mayAdd accepts it. Each destroyed member is noted, and the
 * server's tick ends the group once it is empty or its path is over, handing out the bonus when
 * members fell in order.
 */
#include "game/enemies/EnemyGroup.h"

#include "game/play/GameController.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/play/RootObject.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(EnemyGroup, "_405bf20b", Enemy);
KEZ_IMPLEMENT_CLASS(EnemyGroupConstructRPC, "_1fb23e33", RPC);
KEZ_IMPLEMENT_CLASS(EnemyGroupAddMemberRPC, "_70f700c7", RPC);
KEZ_IMPLEMENT_CLASS(EnemyGroupSetFlagRPC, "_25b24b6f", RPC);

namespace {
// The bonus passed to each player's giveBonus.
constexpr int32_t BONUS_PECKING_ORDER = 0;
// More members than this, all shot in order, earn the bonus.
constexpr int32_t BONUS_ABOVE = 3;
}  // namespace

// With counted at 0, setupMotion does not count the group as a spawned enemy.
EnemyGroup::EnemyGroup() { counted = 0; }

void EnemyGroup::construct() {
  EnemyGroupConstructRPC m(this);
  m.run();
}

void EnemyGroup::local_construct() {
  setupMotion();
  // The driver's speed factor is 1 from the start: nothing to set.
}

void EnemyGroup::addMember(Enemy* member) {
  EnemyGroupAddMemberRPC m(this, member);
  m.run();
}

bool EnemyGroup::mayAdd(const Enemy* member) const {
  if (!member) return false;
  // Walking up from the group itself refuses a member that is the group or one of its holders;
  // adding it would turn the tree into a loop.
  for (const BasicLink* up = this; up; up = up->parent)
    if (up == member) return false;
  if (dynamic_cast<const EnemyGroup*>(static_cast<const KezBase*>(member->kezParent()))) return false;
  MovementDriver* driver = member->getMovementDriver();
  // The member's driver may have no parent or already sit under this group; a driver under
  // anything else is refused.
  return !driver || !driver->parent.get() || driver->parent.get() == this;
}

void EnemyGroup::local_addMember(Enemy* member) {
  // The member leaves its old parent first, so it is never linked into two child lists.
  if (member->parent) member->parent->remove(member);
  addChild(member);
  if (MovementDriver* driver = member->getMovementDriver()) driver->setParent(this);
}

void EnemyGroup::noteMemberDestroyed(Enemy* member) {
  destroyedCount += 1;
  // One member lost while it is not the first child ends the in-order run for good: nothing sets
  // destroyedInOrder back to 1.
  if (firstChild != member) destroyedInOrder = 0;
}

void EnemyGroup::setFlag(uint8_t flag) {
  bCollisionExempt = flag;
  for (KezBase* c = firstKezChild(); c; c = c->nextKezSibling())
    if (auto* member = dynamic_cast<GameObject*>(c)) member->netSetFlag(flag);
}

void EnemyGroup::tick(double time, double dt) {
  MovementDriver* driver = getMovementDriver();
  // In group mode only the position follows the driver and the group keeps its angle.
  if (driver) followMotion(time, dt, driver->mode == MovementDriver::MODE_GROUP);
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    const bool pathOver = driver && driver->removeWhenDone && !driver->firstChild;
    if ((removeWhenEmpty && isEmpty()) || pathOver) {
      // deleteMe is set right after, so later ticks never give the bonus twice. Example: five
      // members each shot while first give every player the bonus with a count of 5; three give
      // none.
      if (bonusWhenCleared && destroyedInOrder && destroyedCount > BONUS_ABOVE && !deleteMe) {
        RootObject* root = RootObject::of(r);
        for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
          p->giveBonus(BONUS_PECKING_ORDER, destroyedCount);
      }
      deleteMe = 1;
    }
  }
  // Runs last, so the members tick after the group has moved and been marked.
  Enemy::tick(time, dt);
}

bool EnemyGroupAddMemberRPC::isValid() const {
  if (!target) return false;
  if (target->mayAdd(member)) return true;
  NET_LOG("A group member that is missing, the group or its holder, or in another group; the call is dropped.");
  return false;
}
