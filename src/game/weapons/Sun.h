#pragma once
#include "engine/Renderable.h"

// The sun of the story scenes: "sun:0" under a slowly turning, gently
// breathing corona ("sunCorona:0") about 1.5 times its size, drawn only at
// the richer detail. The scene places and scales it.
class Sun : public Renderable {
 public:
  Sun();

  void tick(double time, double dt) override;
  // The corona (at Detail 1 or more), then the sun.
  void render() override;

  Renderable corona;
  float coronaAngle = 0.0f;
};
