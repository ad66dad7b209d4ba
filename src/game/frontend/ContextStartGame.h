#pragma once
#include <cstdint>

#include "engine/Context.h"

class MenuButton;
class MenuButtonSetValue;

// "Start Game", the first step of every game: six kinds of game to choose
// from, and Next, which opens the screen that prepares the chosen kind (the
// solo menu, the network game settings, the network wizard while the network
// is not set up, or the net manager for a playback) over this one. It stays
// below what it opens, keeping the choice; Cancel or Escape close it.
class ContextStartGame : public Context {
 public:
  static constexpr int ENTRY_COUNT = 6;
  // The first entry's radio button; each next one stands 75 units lower, its
  // description 15 units below it.
  static constexpr int FIRST_ENTRY_Y = 150;

  ContextStartGame();
  void tickContents(double time, double dt) override;

  // The game type and friends flag of entry 0-5 (solo, wingman, local
  // network, friends over the internet, strangers over the internet,
  // playback); false outside the table.
  static bool entryGame(int32_t entry, int32_t* gameType, bool* bFriendsGame);
  // The entries that need the network (and so its set-up first).
  static bool isNetworkEntry(int32_t entry) { return entry >= 2 && entry <= 4; }

  MenuButton* nextButton = nullptr;
  int32_t entry = 0;  // the chosen one; the radio buttons write it
  MenuButtonSetValue* entryButtons[ENTRY_COUNT] = {};
};
