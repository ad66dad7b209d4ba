#include "engine/ClassInfo.h"

#include "engine/RuntimeClassManager.h"

ClassInfo::ClassInfo(const char* name_, ClassInfo* parent, Factory factory_, RuntimeClassManager* registry)
    : name(name_), factory(factory_), parentClass(parent == this ? nullptr : parent) {
  (registry ? registry : RuntimeClassManager::getInstance())->addPending(this);
}

bool ClassInfo::isKindOf(const ClassInfo* ancestor) const {
  // Bounded by the number of records a program can hold, so a parent cycle
  // (which no table allows) cannot hang the caller.
  const ClassInfo* c = this;
  for (int steps = 0; c && steps < RuntimeClassManager::RPCCOUNT; ++steps, c = c->parentClass)
    if (c == ancestor) return true;
  return false;
}
