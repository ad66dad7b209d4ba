#pragma once
#include "engine/Renderable.h"

// One particle of a GlintSpawner: a white glint that spins (four radians
// over its life of 1 / rate seconds) and shrinks from 1.5 to nothing while
// it glides, slowing down, from `start` to `end`. Never culled; draws nothing
// until its first tick has placed it.
class Glint : public Renderable {
 public:
  // One draw for its first roll.
  Glint(float x, float y, float z, float distance, float angle, double rate);

  void tick(double time, double dt) override;

  Vector3 start;
  Vector3 end;
  double rate;
  float spin;
};
