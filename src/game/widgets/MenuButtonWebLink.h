#pragma once
#include <string>

#include "game/widgets/MenuButton.h"

// Leaves the program for a web page: the address is stored as the page to
// open once the program has closed, and the screen stack is marked empty so
// that the main loop closes the window. An empty address still closes the
// program. A local file (an address without "scheme://") that does not exist
// is logged and not opened.
class MenuButtonWebLink : public MenuButton {
 public:
  using MenuButton::MenuButton;
  void onClick() override;

  std::string url;
};
