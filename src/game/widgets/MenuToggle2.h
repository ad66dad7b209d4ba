#pragma once
#include <string>

#include "engine/Renderable.h"

// A panel that starts collapsed to a 50-unit title bar at the top of its
// area and opens for good to its full height at the first mouse press on the
// bar; only then are the widgets inside it (its children) ticked and drawn.
class MenuToggle2 : public Renderable {
 public:
  // (x, y, z) is the centre of the open panel; `style` as for MenuToggle.
  MenuToggle2(float x, float y, float z, const std::string& title, float width, float fullHeight, bool style);

  void tick(double time, double dt) override;
  void render() override;

  std::string title;
  double highlight = 0.0;
  uint8_t hovered = 0;
  uint8_t expanded = 0;
  float fullHeight = 0.0f;
};
