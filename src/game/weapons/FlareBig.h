#pragma once
#include "engine/Renderable.h"

// The charge of a mine: a glow ("flareBig:0") that grows for two seconds and
// spins, over a twin that spins the other way, with EnergyPull streaks
// rushing into it (at most one new streak a tick, ever more of them, never
// more than 50 at a time). It has no end of its own: its creator removes it.
class FlareBig : public Renderable {
 public:
  static constexpr int32_t MAX_STREAKS = 50;

  FlareBig(float x, float y, float z, double rate);

  void tick(double time, double dt) override;
  // The twin, then the streaks, then the glow itself.
  void render() override;

  Vector3 centre;
  Renderable twin;
  double rate;
};
