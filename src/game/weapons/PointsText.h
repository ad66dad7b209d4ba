#pragma once
#include <cstdint>
#include <string>

#include "game/widgets/TextLabel.h"

// A small number or word that floats up from where something happened (the
// damage an enemy took, points a player got): "fontSmallOutline" without a
// shadow, centred, rising 64 units a second, opaque until the last quarter
// second of its duration, then fading out; it asks to be deleted when its
// duration has passed.
class PointsText : public TextLabel {
 public:
  static constexpr double FADE_OUT = 0.25;
  static constexpr float RISE_PER_SECOND = 64.0f;
  // Centred horizontally, shifted by the font's own vertical offset.
  static constexpr int32_t TEXT_FLAGS = 0x20001;

  PointsText(float x, float y, float z, std::string text, uint32_t colour, double duration);

  void tick(double time, double dt) override;
};
