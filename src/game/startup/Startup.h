#pragma once
#include <memory>

#include "engine/Logger.h"

// The application's start, around the services record `global` that the
// caller has made: the first phase brings the engine up under the loading
// screen, the second (run by the loading screen's last step) builds the menus
// and pushes the start-up screens. The end is the record's own
// (`Global::shutdown`, run when it is deleted); the menu screens built here
// go there too, in their place, through a hook this file sets.
class Startup {
 public:
  Startup() = delete;

  // First phase: the class registry, the engine, writing to `runLog` (the
  // run's log, opened before; without one the engine opens its own), the
  // class list in debug mode, the text tables, the object tree's root, the
  // window shown, the data archive, the two start-up textures, the screen
  // stack with the loading screen on it.
  static void initPreLoader(std::unique_ptr<Logger> runLog = nullptr);
  // Second phase, run by the loading screen's last step: the menu backdrop,
  // the option pages, the main menu and the confirmation screen, then the
  // start-up screens pushed so that they run self-test, error report (after a
  // crash), logo, story, a message about damaged player files, main menu.
  static void initPostLoader();

  // True once the last screen has left the screen stack; the program then closes.
  static bool isScreenStackEmpty();
};
