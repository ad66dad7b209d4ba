#include "engine/ObjectRef.h"

#include "engine/KezBase.h"

ObjectRef::~ObjectRef() { set(nullptr); }

void ObjectRef::set(KezBase* newTarget) {
  if (target) target->referrers.remove(this);
  target = newTarget;
  if (newTarget) newTarget->referrers.append(this);
}
