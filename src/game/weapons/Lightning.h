#pragma once
#include <cstdint>

#include "game/weapons/BeamEffect.h"

// The lightning arc's writhing bolt: seven columns on the "lightning" sheet,
// each circling with its own phase and speed (drawn at construction), bowed
// sideways by the bend, thickest in the middle of a long bolt, its texture
// jumping every tick. A hidden bolt keeps its shape and phases.
class Lightning : public BeamEffect {
 public:
  static constexpr int COLUMNS = 7;

  // Per column: the phase, the speed, then the draw that picks the sign.
  Lightning();

  // Rebuilds the columns unless the length is unchanged and the bend is 0.
  void setGeometry(float length, float bend, uint8_t newLocked) override;
  void tick(double time, double dt) override;

  float thickness = 0.0f;
  uint8_t locked = 0;
  Column columns[COLUMNS];
};
