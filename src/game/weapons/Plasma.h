#pragma once
#include <cstdint>

#include "game/weapons/BeamEffect.h"

class Texture;

// The plasma arc's smoothly waving band: sixteen columns rising and falling
// one after another, its texture scrolling two repeats a second; it shows
// the "plasmaNoise" sheet while it holds a target and "plasmaSmooth"
// otherwise, switched on every reshaping. It ignores the bend. A hidden band
// keeps its shape and phases.
class Plasma : public BeamEffect {
 public:
  static constexpr int COLUMNS = 16;

  Plasma();

  // The texture by `locked` (every call); the columns only when the length
  // changed.
  void setGeometry(float length, float bend, uint8_t locked) override;
  void tick(double time, double dt) override;

  Texture* smoothSheet = nullptr;
  Texture* noiseSheet = nullptr;
  float thickness = 0.0f;
  Column columns[COLUMNS];
};
