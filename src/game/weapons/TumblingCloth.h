#pragma once
#include "engine/Renderable.h"

class Skin;

// A piece of torn clothing that flies off the clothed zorblet boss: thrown up
// at 128 to 256 units a second and sideways by up to 256, it spins one to two
// turns a second either way round and falls under a gravity of 256 units/s^2.
// It asks to be deleted once it is below the bottom of the view and the
// camera no longer sees it.
class TumblingPiece : public Renderable {
 public:
  TumblingPiece(Skin* frame, float x, float y, float z);

  void tick(double time, double dt) override;

  Vector3 velocity;  // units a second
  float angle = 0.0f;
  float spin;        // radians a second
};
