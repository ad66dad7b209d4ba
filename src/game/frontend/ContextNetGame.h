#pragma once
#include <cstdint>

#include "engine/Context.h"

class MenuButton;
class MenuValue;
class MenuTextEntry;

// The "Game Settings" page before every game that is not a solo game: the
// difficulty of games hosted here and, for internet games, the keyword of a
// friends game or the search range and "Ignore ongoing games" of a random
// one. Next starts the game's ContextNetManager (stored in Global); an
// internet game needs the master server's address that the network wizard
// found, and without it a message box says so instead.
class ContextNetGame : public Context {
 public:
  // gameType 1 wingman, 2 local network, 3 internet.
  ContextNetGame(int32_t gameType, bool bFriendsGame);

  void tickContents(double time, double dt) override;

  int32_t gameType = 0;
  bool bFriendsGame = false;
  bool bDoNotMatch = false;
  MenuButton* wizardButton = nullptr;  // internet games only
  MenuButton* nextButton = nullptr;
  MenuValue* difficultyWidget = nullptr;
  MenuTextEntry* keywordWidget = nullptr;  // friends games only

 private:
  // A friends game cannot start without a keyword.
  void updateNext();
};
