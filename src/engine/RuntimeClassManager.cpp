/*
 * Holds the class registry. Records linked in during static initialisation are copied, sorted by
 * name and numbered by finalize, then looked up by id. getInstance returns a test replacement when
 * one is set, otherwise a function-local static.
 */
#include "engine/RuntimeClassManager.h"

#include <algorithm>
#include <cstring>

namespace {
RuntimeClassManager* g_replacement = nullptr;
}

RuntimeClassManager* RuntimeClassManager::getInstance() {
  if (g_replacement) return g_replacement;
  static RuntimeClassManager instance;
  return &instance;
}

RuntimeClassManager* RuntimeClassManager::replaceInstanceForTesting(RuntimeClassManager* registry) {
  // This reads through getInstance, so it returns the earlier replacement if one was set, which is
  // not always the program's own registry.
  RuntimeClassManager* old = getInstance();
  g_replacement = registry;
  return old;
}

void RuntimeClassManager::addPending(ClassInfo* info) {
  info->nextPending = pendingList;
  pendingList = info;
}

void RuntimeClassManager::finalize() {
  classArray.clear();
  bBadClasses = 0;
  for (ClassInfo* c = pendingList; c; c = c->nextPending) classArray.push_back(c);

  // In byte order; equal names end up side by side. Every game a tool or
  // fuzz target makes sorts again, so this stays n log n.
  const size_t n = classArray.size();
  std::sort(classArray.begin(), classArray.end(), [](const ClassInfo* a, const ClassInfo* b) {
    return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
  });
  for (size_t i = 0; i + 1 < n; ++i)
    if (classArray[i]->name == classArray[i + 1]->name) bBadClasses = 1;
  // For example, Skin, Sound and ~Test get ids 0, 1 and 2, since 'k' sorts before 'o' and '~'
  // sorts after every letter.
  for (size_t i = 0; i < n; ++i) classArray[i]->classId = int32_t(i);
}

ClassInfo* RuntimeClassManager::getClass(int32_t classId) const {
  if (classId < 0 || size_t(classId) >= classArray.size()) return nullptr;
  return classArray[size_t(classId)];
}

RuntimeObject* RuntimeClassManager::createObject(int32_t classId) const {
  ClassInfo* info = getClass(classId);
  return info ? info->create() : nullptr;
}
