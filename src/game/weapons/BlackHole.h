#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// The black hole of the story scenes: "blackHole:0" that grows for two
// seconds and turns against the clock, with dark streaks rushing into it
// (at most one new streak a tick, ever more of them, never more than 25 at a
// time). It has no end of its own: its scene removes it.
class BlackHole : public Renderable {
 public:
  static constexpr int32_t MAX_STREAKS = 25;

  BlackHole(float x, float y, float z);

  void tick(double time, double dt) override;
  // The streaks, then the hole on top.
  void render() override;

  Vector3 centre;
};
