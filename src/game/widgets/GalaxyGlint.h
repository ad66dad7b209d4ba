#pragma once
#include "engine/Renderable.h"

// One sparkle of the galaxy: it grows from nothing to full size and back while
// it turns, in one colour of eight, and removes itself after 1 to 2 seconds.
// Always drawn (no visibility test). Not registered under a name of its own.
class GalaxyGlint : public Renderable {
 public:
  GalaxyGlint(float x, float y, float z);
  ~GalaxyGlint() override = default;

  // Only the life of the glint: no timed state, no children.
  void tick(double time, double dt) override;

  float age = 0.0f;    // 0 to 1 over the glint's life
  float speed = 1.0f;  // age per second, 0.5 to 1.0
};
