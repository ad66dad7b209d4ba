#pragma once
#include <cstdint>
#include <vector>

#include "engine/ClassInfo.h"

// The class registry. Every ClassInfo record joins the pending list during static
// initialisation; finalize, called once at start-up before the engine object
// exists, sorts the records by name in byte order (strcmp) and makes each
// record's position its class id. Ids travel on the wire, so the set of names
// and their parents is fixed, and every record exists from the start.
//
// Classes that only tests register use names beginning with '~', which sort
// after every name of the game, so the game's ids are the same in test programs.
class RuntimeClassManager {
 public:
  // At most this many classes: the network role keeps per-class arrays of it.
  static constexpr int32_t RPCCOUNT = 1024;

  // The program's registry, constructed on first use.
  static RuntimeClassManager* getInstance();
  // Makes `registry` the one getInstance returns (null restores the program's
  // own); returns the previous one. For tests that run start-up on a registry
  // of their own in a child process.
  static RuntimeClassManager* replaceInstanceForTesting(RuntimeClassManager* registry);

  RuntimeClassManager() = default;
  RuntimeClassManager(const RuntimeClassManager&) = delete;
  RuntimeClassManager& operator=(const RuntimeClassManager&) = delete;

  // Links a record at the head of the pending list.
  void addPending(ClassInfo* info);
  // Builds classArray from the pending list, sorts it and assigns the ids.
  // Sets bBadClasses when two records share a name. Calling it again rebuilds
  // the same result.
  void finalize();

  // The record with that id; null for an id outside classArray (ids read from the
  // network are not trusted).
  ClassInfo* getClass(int32_t classId) const;
  // A new object of the class with that id, owned by the caller; null when the
  // id is out of range or the class has no factory.
  RuntimeObject* createObject(int32_t classId) const;
  int32_t getCount() const { return int32_t(classArray.size()); }

  uint8_t bBadClasses = 0;
  std::vector<ClassInfo*> classArray;
  ClassInfo* pendingList = nullptr;
};
