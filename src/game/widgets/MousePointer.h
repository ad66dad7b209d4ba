#pragma once
#include "engine/Renderable.h"

class Texture;

// The menu mouse pointer that the screen stack draws above every screen: it
// follows the mouse and, while the left or right button is held, runs through
// the frames of "mousePointer" (pressed more and more) and back on release.
class MousePointer : public Renderable {
 public:
  MousePointer();
  ~MousePointer() override = default;

  void tick(double time, double dt) override;

  Texture* sprite = nullptr;  // the pointer's frames; not owned
  float press = 0.0f;         // 0 released .. 1 fully pressed
};
