#pragma once
#include <cstdint>

#include "engine/Context.h"

class MenuButton;
class MenuButtonSetValue;

// "Solo Game": continue the current profile's saved mission or start a new
// one at a difficulty, and a "My career" panel that opens the medals,
// statistics and unlockables screens, the career upload and the world-wide
// careers page. Next starts the solo game: the screen finishes and the net
// manager opens over it (so the game-type menu is what the player comes back
// to); a saved mission that cannot be continued from is told in a box first,
// and the game starts when the box is closed. Back and Escape close it; a
// difficulty clicked stays in the profile.
class ContextSoloGame : public Context {
 public:
  enum MissionMode : int32_t { CONTINUE_MISSION = 0, NEW_MISSION = 1 };

  ContextSoloGame();
  void tickContents(double time, double dt) override;

  MenuButton* nextButton = nullptr;
  MenuButtonSetValue* continueButton = nullptr;
  MenuButtonSetValue* rookieButton = nullptr;
  MenuButtonSetValue* veteranButton = nullptr;
  MenuButtonSetValue* heroButton = nullptr;
  MenuButton* medalsButton = nullptr;
  MenuButton* statisticsButton = nullptr;
  MenuButton* unlockablesButton = nullptr;
  MenuButton* uploadButton = nullptr;
  int32_t missionMode = CONTINUE_MISSION;

 private:
  // The screen finishes and the net manager starts the solo game over it.
  void startGame();
  // A box about a refused saved game is open: the game starts after it.
  bool startWhenBack = false;
};
