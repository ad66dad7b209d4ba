#pragma once
#include "engine/Renderable.h"

// A comet of the story scenes: a spinning body flying straight on, with a
// flickering tail stretched out ahead of it along its course. Once it has
// been drawn out of sight and flies on away from the view, it asks to be
// removed; one that was never drawn, or that heads back into view, stays.
class IntroComet : public Renderable {
 public:
  // Four draws of the C generator, in this order: the flicker's phase, the
  // spin's size, the spin's sign, the body's angle.
  IntroComet(float x, float y, float z, float direction, float speed);
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;
  // The body, then the tail.
  void render() override;

  Renderable tail;
  float speed = 0.0f;      // units per second
  float direction = 0.0f;  // radians
  float flickerPhase = 0.0f;
  float spin = 0.0f;  // radians per second
};
