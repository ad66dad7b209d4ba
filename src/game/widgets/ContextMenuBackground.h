#pragma once
#include "engine/ContextBlender.h"

class Starfield;

// The backdrop of the menus: the star field scrolling upwards at 16 units per
// second behind whichever menu screen holds it as its background object. The
// application builds one at start-up and keeps it. No widgets.
class ContextMenuBackground : public ContextBlender {
 public:
  static constexpr float SCROLL_SPEED = 16.0f;

  ContextMenuBackground();

  // The children, then the camera one step further up. The camera's height is
  // kept below one star-image height by taking whole image heights off it:
  // the tiles then fall on the same places, so the picture does not jump,
  // while a height growing for days would lose its fraction to rounding.
  void tickContents(double time, double dt) override;

  Starfield* stars = nullptr;  // a child
};
