#pragma once
#include <string>

#include "engine/Renderable.h"

// A fixed framed panel with a title line at its top, grouping the widgets of
// a screen. It ticks its children but does not draw them.
class MenuToggle : public Renderable {
 public:
  // width x height centred at (x, y, z); `style` picks frame 2 of "button"
  // instead of frame 0.
  MenuToggle(float x, float y, float z, const std::string& title, float width, float height, bool style);

  void render() override;

  std::string title;
};
