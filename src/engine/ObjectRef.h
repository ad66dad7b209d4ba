#pragma once
#include "engine/BasicLink.h"

class KezBase;
class Packet;

// A weak reference to one KezBase. While its target is set the reference is a
// child of the target's `referrers` list, so the target's death clears it
// without any search. Embedded as a field (owner, anchor, target and the like);
// it returns the record of "BasicLink" and is never created through the registry.
class ObjectRef : public BasicLink {
 public:
  ObjectRef() = default;
  ~ObjectRef() override;

  // Points at `newTarget` (may be null); setting the same target again moves
  // this reference to the end of that target's list.
  void set(KezBase* newTarget);
  KezBase* get() const { return target; }
  // The target as its network id; a reference read from a packet is linked
  // into its new target's list (0 leaves it empty).
  void serialize(Packet& packet);

  KezBase* target = nullptr;
};
