#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// One soft particle of a ship's flame ("circleBlur:4", never culled): it
// runs from `start` to `end` as its progress goes from 0 to 1, fading from
// its peak alpha. Only an active particle is drawn.
class ExhaustSpaceshipParticle : public Renderable {
 public:
  ExhaustSpaceshipParticle();

  float progress = 0.0f;
  uint8_t peakAlpha = 0;
  Vector3 start;
  Vector3 end;
  float speed = 1.3f;
  uint8_t active = 0;
};
