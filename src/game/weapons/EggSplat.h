#pragma once
#include "engine/Renderable.h"

// An egg that hits the screen glass: a white splash ("splatWhite:0") with a
// yolk-coloured core ("splatVesk:0"), each turned a little at random. For a
// quarter second it squashes and stretches with a splat sound (bigger splats
// sound lower), then it slides down, the white dripping longer, squeaking
// once on the glass at half a second; it asks to be deleted when the white
// has slid out of view. It has no image of its own: the two sprites follow
// its transform.
class EggSplat : public Renderable {
 public:
  EggSplat(float x, float y, float z, float scale);

  void tick(double time, double dt) override;
  // The white, then the core.
  void render() override;
  void onTransformChanged() override;

  Vector3 velocity;
  Renderable white;
  Renderable core;
};
