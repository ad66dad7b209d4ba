#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// A flash that shrinks to nothing over 1 / rate seconds, flickering between
// 75 % and 125 % of its size (a fresh draw every tick). Up to size 2 it shows
// frame `frame` of "flareSmall"; larger ones show "flareBig:0" at half the
// size.
class Flare : public Renderable {
 public:
  Flare(float x, float y, float z, uint32_t colour, float size, double rate, int32_t frame);

  void tick(double time, double dt) override;

  float progress = 0.0f;
  float size;
  double rate;
};
