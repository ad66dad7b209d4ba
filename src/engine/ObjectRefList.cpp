#include "engine/ObjectRefList.h"

#include "engine/ObjectRef.h"

ObjectRefList::~ObjectRefList() {
  // Each reference unlinks itself from this list as its target is cleared.
  while (firstChild) static_cast<ObjectRef*>(firstChild)->set(nullptr);
}
