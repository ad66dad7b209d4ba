#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// One particle of a ParticleTrailEmitter: a dot that shrinks from 1.4 to 0.15
// over its life (1 / rate seconds) while it spirals off its eased path from
// `start` to `end` by up to 20 units. Never culled; draws nothing until its
// first tick has placed it.
class TrailParticle : public Renderable {
 public:
  // One draw for the start of its spiral.
  TrailParticle(float x, float y, float z, float distance, float angle, double rate, uint32_t colour);

  void tick(double time, double dt) override;

  Vector3 start;
  Vector3 end;
  double rate;
  float spin;
};
