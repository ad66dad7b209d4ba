#pragma once
#include "game/widgets/MenuButton.h"

// Closes the screen on top of the stack, and with `alsoCloseBelow` the one
// directly below it too.
class MenuButtonBack : public MenuButton {
 public:
  using MenuButton::MenuButton;
  void onClick() override;

  uint8_t alsoCloseBelow = 0;
};
