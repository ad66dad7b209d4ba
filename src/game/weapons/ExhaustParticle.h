#pragma once

#include "engine/Renderable.h"

// One flame particle of a missile's trail ("exhaust:0", never culled): it
// drifts at its velocity and fades as its progress runs to 1 at `rate` a
// second.
class ExhaustParticle : public Renderable {
 public:
  ExhaustParticle();

  float progress = 0.0f;
  float size = 0.0f;
  Vector3 velocity;
  float rate = 0.0f;
};
