#pragma once
#include "game/widgets/MenuItem.h"

// An on/off box bound to a byte (0 off, anything else on): a mouse press on
// it flips the byte, plays "mouseClick" and applies the configuration when
// flagged. It never sets the clicked flag.
class MenuCheckbox : public MenuItem {
 public:
  // 50 units wide, caption left of it.
  MenuCheckbox(float x, float y, float z, const std::string& caption, const std::string& helpText, uint8_t* value);

  void tick(double time, double dt) override;
  void render() override;

  uint8_t* value = nullptr;  // not owned
};
