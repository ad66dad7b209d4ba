#pragma once
#include <cstdint>

#include "engine/Renderable.h"

class Texture;

// One particle of a ParticleEmitter: plays its sprite sheet once over its life
// (1 / rate seconds) while it glides from `start` to `end`, slowing down
// (quadratic ease-out). It is never culled and draws nothing until its first
// tick has chosen its frame and place.
class EmitterParticle : public Renderable {
 public:
  // Ends `distance` away from (x, y, z) at `angle`; one draw for its roll.
  EmitterParticle(float x, float y, float z, float distance, float angle, double rate, float scale, uint32_t colour,
                  Texture* sheet);

  void tick(double time, double dt) override;

  Texture* sheet;  // not owned
  Vector3 start;
  Vector3 end;
  double rate;
};
