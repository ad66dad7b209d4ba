#pragma once
#include <cstdint>

#include "engine/Renderable.h"

class Skin;

// One streak of a Sparks flash: its head rushes out `distance` units along
// `angle`, slowing down, over 1 / rate seconds; its tail starts a quarter of
// that later but aims 25 % further, so it overtakes the head and the streak
// is gone (the spark asks to be deleted once the tail has reached the head).
// The sprite is stretched along the streak. Never culled; draws nothing until
// its first tick has placed it.
class SparkParticle : public Renderable {
 public:
  SparkParticle(Skin* frame, float x, float y, float z, float distance, float angle, uint32_t colour, double rate);

  void tick(double time, double dt) override;

  Vector3 start;
  float angle;
  float distance;
  double rate;
  Vector3 direction;
};
