#pragma once
#include "engine/KezBase.h"
#include "engine/ObjectRef.h"

// A registered object holding one reference to another object. The reference
// is weak: when the pointee is deleted (a peer may delete it at any time) it
// reads null instead of dangling. On the wire it is one object reference.
class KezBasePointer : public KezBase {
  KEZ_DECLARE_CLASS(KezBasePointer)
 public:
  explicit KezBasePointer(KezBase* p = nullptr) { pointee.set(p); }
  // The child list, then `pointee` as one object reference.
  void serialize(Packet& packet) override;

  ObjectRef pointee;
};
