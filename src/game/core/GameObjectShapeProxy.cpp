/*
 * Holds one HitSphere through an ObjectRef; getShape casts the reference back to HitSphere.
 */
#include "game/core/GameObjectShapeProxy.h"

#include "game/core/HitSphere.h"

GameObjectShapeProxy::GameObjectShapeProxy(HitSphere* target) { shape.set(target); }

HitSphere* GameObjectShapeProxy::getShape() const { return dynamic_cast<HitSphere*>(shape.get()); }
