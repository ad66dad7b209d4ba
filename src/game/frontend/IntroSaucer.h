#pragma once
#include "engine/Renderable.h"

class Texture;

// A flying saucer of the story scenes, running through its frames twice a
// second. Draws nothing until its first tick picks a frame.
class IntroSaucer : public Renderable {
 public:
  IntroSaucer();
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;

  Texture* frames = nullptr;
  float phase = 0.0f;  // in [0, 1)
};
