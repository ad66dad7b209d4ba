#pragma once
#include "engine/KezBase.h"

// A registered object holding one pointer to another object (no weak reference).
class KezBasePointer : public KezBase {
  KEZ_DECLARE_CLASS(KezBasePointer)
 public:
  explicit KezBasePointer(KezBase* p = nullptr) : pointee(p) {}
  // The child list, then `pointee` as one object reference (no weak reference).
  void serialize(Packet& packet) override;

  KezBase* pointee = nullptr;
};
