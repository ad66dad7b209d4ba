#pragma once
#include "engine/KezBase.h"
#include "engine/ObjectRef.h"

class HitSphere;

// One entry of a shape layer of the game sequencer: a weak reference to one
// collision shape of a world object. Proxies are plain local objects made on
// every machine; a proxy whose shape is gone stays in its layer with a null
// target until the sequencer's tick drops it, and collision tests skip it.
// Not registered: it answers with the object base's class record.
class GameObjectShapeProxy : public KezBase {
 public:
  explicit GameObjectShapeProxy(HitSphere* target = nullptr);
  ClassInfo* getClassInfo() const override { return &KezBase::classInfo; }

  // The shape, or null once it is gone.
  HitSphere* getShape() const;

  ObjectRef shape;
};
