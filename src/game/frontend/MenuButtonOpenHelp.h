#pragma once
#include "game/widgets/MenuButton.h"

// Opens a new help screen; no click sound, no clicked flag.
class MenuButtonOpenHelp : public MenuButton {
 public:
  using MenuButton::MenuButton;
  void onClick() override;
};
