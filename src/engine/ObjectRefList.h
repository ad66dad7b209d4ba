#pragma once
#include "engine/BasicLink.h"

// The list of every ObjectRef that points at the object embedding it. Its
// destruction, when the object dies, empties each of them.
class ObjectRefList : public BasicLink {
 public:
  ObjectRefList() = default;
  ~ObjectRefList() override;
};
