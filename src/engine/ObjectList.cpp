#include "engine/ObjectList.h"

#include "engine/KezBase.h"

void ObjectList::append(KezBase* object) {
  if (!head) {
    head = tail = object;
    object->prevObject = object->nextObject = nullptr;
  } else {
    tail->nextObject = object;
    object->prevObject = tail;
    object->nextObject = nullptr;
    tail = object;
  }
}

bool ObjectList::contains(const KezBase* object) const { return object->prevObject || head == object; }

void ObjectList::remove(KezBase* object) {
  // Objects made while no engine object existed were never listed.
  if (!contains(object)) return;
  if (head == tail) head = tail = nullptr;
  else if (object == head) head = object->nextObject;
  else if (object == tail) tail = object->prevObject;
  if (object->prevObject) object->prevObject->nextObject = object->nextObject;
  if (object->nextObject) object->nextObject->prevObject = object->prevObject;
  // Cleared so that a stale link can never make the object look listed.
  object->prevObject = object->nextObject = nullptr;
}

uint32_t ObjectList::count() const {
  uint32_t n = 0;
  for (KezBase* o = head; o; o = o->nextObject) ++n;
  return n;
}

void ObjectList::forEach(void (KezBase::*operation)()) {
  for (KezBase* o = head; o; o = o->nextObject) (o->*operation)();
}
