#pragma once
#include "engine/Renderable.h"

class Texture;

// A glowing lava asteroid of the story scenes drifting at a fixed velocity,
// running through its frames at its own rate (half to one cycle a second).
// Draws nothing until its first tick picks a frame.
class IntroAsteroid : public Renderable {
 public:
  // Draws the phase, then the rate, from the C generator.
  IntroAsteroid(const Vector3& position, const Vector3& velocity);
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;

  Vector3 velocity;    // units per second
  float phase = 0.0f;  // in [0, 1)
  float rate = 0.0f;   // cycles per second
  Texture* frames = nullptr;
};
