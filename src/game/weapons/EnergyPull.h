#pragma once
#include "engine/Renderable.h"

// A streak of energy rushing into a centre: its head starts `distance` away
// at `angle` and reaches the centre after a quarter of a second, its tail
// follows a quarter of a second later, when the streak asks to be deleted.
// Never culled; draws nothing until its first tick has placed it.
class EnergyPull : public Renderable {
 public:
  EnergyPull(float x, float y, float z, float distance, float angle);

  void tick(double time, double dt) override;

  Vector3 centre;
  float angle;
  float distance;
};
