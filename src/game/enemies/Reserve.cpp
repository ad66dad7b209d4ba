/*
 * Manages a release queue's reserve list through the group's ObjectRef. create makes the list, and
 * attach parks enemies under it with flag 1. release moves the first one back out with flag 0 into
 * a group, and end disposes of the list.
 */
#include "game/enemies/Reserve.h"

#include "game/core/Global.h"
#include "game/play/RootObject.h"
#include "game/enemies/EnemyGroup.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"

namespace Reserve {

bool create(ObjectRef& held) {
  auto* list = new KezBase();
  NetRole* r = Enemy::role();
  if (r) r->registerObject(list, 0);
  held.set(list);
  // This result tells the caller whether end must delete the list itself.
  return r == nullptr;
}

void end(ObjectRef& held, bool owned) {
  KezBase* list = held.get();
  held.set(nullptr);
  if (!list) return;
  if (!owned) {
    RootObject::endHeldObject(list);
    return;
  }
  if (list->parent) list->parent->remove(list);
  delete list;
}

void attach(ObjectRef& held, Enemy* object) {
  KezBase* list = held.get();
  if (!list || !object) return;
  list->netAddChild(object);
  object->netSetFlag(1);
}

bool waiting(const ObjectRef& held) { return held.get() && held.get()->firstChild; }

bool release(ObjectRef& held, EnemyGroup* group) {
  KezBase* list = held.get();
  KezBase* first = list ? list->firstKezChild() : nullptr;
  if (!first) return false;
  list->netRemoveChild(first);
  auto* enemy = dynamic_cast<Enemy*>(first);
  // If the child is still under the list after removal, or it is no Enemy, nothing joins the group
  // and false is returned.
  if (first->parent == list || !enemy) return false;
  enemy->netSetFlag(0);
  group->addMember(enemy);
  return true;
}

void serialize(Packet& packet, ObjectRef& held) {
  KezBase* list = held.get();
  packet.doPointer2(&list);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // Any object that is not a plain KezBase fails the packet, and held is left unchanged.
  if (list && list->getClassInfo() != &KezBase::classInfo) {
    NET_LOG("A release queue's copy names a reserve that is no plain list; refused.");
    packet.fail();
    return;
  }
  held.set(list);
}

}  // namespace Reserve
