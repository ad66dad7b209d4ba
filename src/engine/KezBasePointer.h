#pragma once
#include "engine/KezBase.h"

// A registered object holding one pointer to another object (no weak reference).
class KezBasePointer : public KezBase {
  KEZ_DECLARE_CLASS(KezBasePointer)
 public:
  explicit KezBasePointer(KezBase* p = nullptr) : pointee(p) {}
  KezBase* pointee = nullptr;
};
