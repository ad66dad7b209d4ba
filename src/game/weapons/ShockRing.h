#pragma once
#include <cstdint>

#include "engine/Renderable.h"

class RingStripMesh;

// An expanding ring that thins and fades: its outer edge grows linearly to
// `radius` over 1 / rate seconds; its inner edge waits until the fraction
// `lag` of the life has passed, then catches up, so the band closes to
// nothing at the end, while the alpha falls as 1 - t^2. It owns its mesh
// (64 segments at the richer detail, else 32) with "ring2:0" repeated six
// times around.
class ShockRing : public Renderable {
 public:
  ShockRing(float x, float y, float z, uint32_t colour, float radius, double lag, double rate);

  void tick(double time, double dt) override;

  RingStripMesh* mesh;  // the owned image
  float radius;
  double lag;
  double rate;
};
