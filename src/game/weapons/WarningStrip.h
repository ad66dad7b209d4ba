#pragma once
#include <cstdint>
#include <string>

#include "engine/Renderable.h"

class RingStripMesh;
class TextLabel;

// A zone banner: a ring of striped warning tape ("warningStrip:0", as wide as
// the tape image, centred on `radius`) turning an eighth of a radian a
// second, with its text centred in it ("fontSmallOutline", no shadow). Strip
// and text fade in over the first half second and out over the last one of
// its three seconds; then it asks to be deleted. It owns its mesh (64
// segments at the richer detail, else 32).
class WarningStrip : public Renderable {
 public:
  static constexpr double DURATION = 3.0;
  static constexpr double FADE = 0.5;

  WarningStrip(float x, float y, float z, float radius, uint32_t colour, std::string text);

  void tick(double time, double dt) override;
  // The strip, then the label.
  void render() override;

  // How often the tape repeats around a ring of that radius: once per 256
  // units of circumference, rounded down to a quarter.
  static float tapeRepeat(float radius);

  double duration = DURATION;
  double elapsed = 0.0;
  RingStripMesh* mesh;       // the owned image
  TextLabel* label;          // a child; it deletes itself at its end
};
