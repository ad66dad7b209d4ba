#pragma once
#include "engine/Renderable.h"

// A spinning flash ("flareSmall:2") that swells from nothing to full size in
// half a second and shrinks away again over the next half.
class FlareSmall : public Renderable {
 public:
  FlareSmall(float x, float y, float z);

  void tick(double time, double dt) override;

  float progress = 0.0f;
  float rate = 1.0f;
};
