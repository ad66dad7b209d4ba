#pragma once
#include "game/widgets/MenuButton.h"

// Asks for the language again at the next start: shows a message saying so
// and forgets the chosen language. No click sound, no clicked flag; the
// current language stays in use until the restart.
class MenuButtonLanguage : public MenuButton {
 public:
  using MenuButton::MenuButton;
  void onClick() override;
};
