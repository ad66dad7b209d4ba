#pragma once
#include "game/widgets/MenuItem.h"

// One row of the controls page: shows the name of the key bound to one
// action and, while the pointer is over it, takes the first key pressed
// (any but Escape, which stays with the screen). A key is bound to one
// action at most: taking it here unbinds it from every key field of the
// configuration record.
class MenuKeyBinding : public MenuItem {
 public:
  MenuKeyBinding(float x, float y, float z, const std::string& caption, const std::string& helpText,
                 int32_t* keyCode);

  void tick(double time, double dt) override;
  void render() override;

  int32_t* keyCode = nullptr;  // not owned; 0 = none
};
