#pragma once
#include <cstdint>

class KezBase;

// The engine's list of every live KezBase, in construction order. The links live
// in the objects (prevObject, nextObject), so listing never allocates.
class ObjectList {
 public:
  void append(KezBase* object);
  // Unlinks the object; an object that is not in the list is left alone.
  void remove(KezBase* object);
  uint32_t count() const;
  // Calls the operation on every object from head to tail; the next object is
  // read after the call, so the operation must not destroy its own object.
  void forEach(void (KezBase::*operation)());
  bool contains(const KezBase* object) const;

  KezBase* head = nullptr;
  KezBase* tail = nullptr;
};
