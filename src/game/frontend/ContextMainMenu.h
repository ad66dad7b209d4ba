#pragma once
#include "engine/Context.h"

class MenuButtonChangeContext;

// Stand-in for the main menu (issue 22 replaces it): the logo, the
// "Options..." button that opens the options hub, and a line over the menu
// backdrop; it stays until Escape, which ends the program. Owned by the
// application object.
class ContextMainMenu : public Context {
 public:
  ContextMainMenu();
  void renderContents() override;

  MenuButtonChangeContext* options = nullptr;  // a child
};
