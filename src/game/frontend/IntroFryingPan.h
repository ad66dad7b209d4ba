#pragma once
#include "engine/Renderable.h"

class Texture;

// A frying pan of the story scenes, rocking there and back through its
// frames once a second. Draws nothing until its first tick picks a frame.
class IntroFryingPan : public Renderable {
 public:
  IntroFryingPan();
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;

  Texture* frames = nullptr;
  float phase = 0.0f;  // in [0, 1)
};
