#pragma once
#include "engine/KezMath.h"

class MovementDriver;

// What a movement driver needs of the object whose frame it follows (a group
// leader, a boss part): the object's world matrix and the object's own driver,
// whose world angle the follower adds its own to. World objects and enemies
// implement it; an object that answers no driver is no frame to follow.
class MovementParent {
 public:
  virtual ~MovementParent() = default;
  virtual const Matrix4& getMovementFrame() const = 0;
  virtual MovementDriver* getMovementDriver() const = 0;
};
