#pragma once
#include "game/widgets/MenuButton.h"

// Opens a new network wizard; no click sound, no clicked flag.
class MenuButtonOpenNetWizard : public MenuButton {
 public:
  using MenuButton::MenuButton;
  void onClick() override;
};
