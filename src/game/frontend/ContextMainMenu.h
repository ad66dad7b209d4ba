#pragma once
#include "engine/Context.h"

class MenuButton;

// The root menu: the title logo, the greeting of the current player (which
// asks for a name while there is no profile), and the ways on: a new game,
// the hall of fame, the options, the credits, the maker's web site and
// "Quit". The application builds it once and keeps it; every screen it
// opens stays above it until that screen closes. Escape pushes the
// application's "Are you sure?" box instead of closing it, and Ctrl+Alt+X,
// X going down while both are held, ends the program through its crash path
// (the crash files that the next start offers to report).
class ContextMainMenu : public Context {
 public:
  ContextMainMenu();

  void tickContents(double time, double dt) override;

  MenuButton* saveTheWorldButton = nullptr;  // a child
  MenuButton* hallOfFameButton = nullptr;    // a child
  MenuButton* creditsButton = nullptr;       // a child
};
