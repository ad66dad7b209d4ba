/*
 * Builds the "Start Game" screen and turns the chosen entry into the next screen. The constructor
 * lays out one radio button per entry, each writing its index into `entry` and carrying a grey
 * description, then Cancel, Help and Next on the bottom row. Each tick maps `entry` through a
 * fixed table to a game type and friends flag. When Next is clicked it pushes one screen onto the
 * context manager: the network wizard (for a network entry with no network set up), the solo menu,
 * a net manager for playback, or the network game settings.
 */
#include "game/frontend/ContextStartGame.h"

#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextSoloGame.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/frontend/MenuButtonOpenHelp.h"
#include "game/widgets/MenuButtonSetValue.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr int32_t TEXT_HELP = 15;
constexpr int32_t START_GAME_TEXT_TITLE = 123;
// Entry k's caption is this id plus 2k and its description the id after that, so entry 2 reads
// texts 128 and 129.
constexpr int32_t TEXT_FIRST_ENTRY = 124;  // caption and description of each entry, in order

struct EntryGame {
  int32_t gameType;
  bool bFriendsGame;
};
// Indexed by entry. Rows 3 and 4 share the internet game type and differ only in the friends flag.
constexpr EntryGame ENTRY_GAMES[ContextStartGame::ENTRY_COUNT] = {
    {ContextNetManager::SOLO, false},     {ContextNetManager::WINGMAN, false},
    {ContextNetManager::LAN, false},      {ContextNetManager::INTERNET, true},
    {ContextNetManager::INTERNET, false}, {ContextNetManager::PLAYBACK, false},
};
}  // namespace

ContextStartGame::ContextStartGame() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  const float quarter = float(viewWidth() / 4);
  append(newMenuTitle(START_GAME_TEXT_TITLE));
  for (int k = 0; k < ENTRY_COUNT; ++k) {
    // Entry k's button stands at y = 150 - 75k, so the sixth (k = 5) is at -225. Choosing it
    // writes k into `entry`.
    entryButtons[k] = new MenuButtonSetValue(-quarter, float(FIRST_ENTRY_Y - 75 * k), 0.0f,
                                             menuText(TEXT_FIRST_ENTRY + 2 * k),
                                             "", &entry, k);
    append(entryButtons[k]);
    auto* description = new TextLabel(30.0f - quarter, float(FIRST_ENTRY_Y - 15 - 75 * k), 0.0f,
                                      menuText(TEXT_FIRST_ENTRY + 2 * k + 1), menuFont("fontSmall"),
                                      MENU_DISABLED_COLOUR);
    description->textFlags = 0;
    description->shadow = 0;
    append(description);
  }
  auto* cancel = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_CANCEL), "");
  cancel->setValue(128);
  append(cancel);
  nextButton = new MenuButton(bottomRowX(1), bottomRowY(), 0.0f, menuText(TEXT_NEXT), "");
  nextButton->setValue(128);
  append(nextButton);
  auto* help = new MenuButtonOpenHelp(bottomRowX(0), bottomRowY(), 0.0f, menuText(TEXT_HELP), "");
  help->setValue(128);
  append(help);
  assignMenuHotkeys(this);
}

// The bounds test keeps any other value of `entry` from reading past the table; the caller treats
// false as a fatal error.
bool ContextStartGame::entryGame(int32_t k, int32_t* gameType, bool* bFriendsGame) {
  if (k < 0 || k >= ENTRY_COUNT) return false;
  *gameType = ENTRY_GAMES[k].gameType;
  *bFriendsGame = ENTRY_GAMES[k].bFriendsGame;
  return true;
}

void ContextStartGame::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  int32_t gameType = 0;
  bool friends = false;
  // Nothing but the radio buttons writes the entry.
  if (!entryGame(entry, &gameType, &friends))
    ErrorManager::fail("ContextStartGame::tickContents", "game\\ContextStartGame", __LINE__, "Should not be here.");
  // The entry is checked on every tick, before Next is looked at.
  if (!nextButton->wasClicked()) return;

  KEZ_LOG("Starting net manager for gametype %d, bFriendsGame=%d", gameType, friends ? 1 : 0);
  ContextManager* screens = global->contextManager;
  // The network is set up once, by the wizard; Next is pressed again after it.
  if (isNetworkEntry(entry) && !global->configuration.networkConfigured) {
    screens->push(newContextNetWizard());
    return;
  }
  switch (gameType) {
    case ContextNetManager::SOLO:
      screens->push(new ContextSoloGame());
      break;
    // Playback skips the settings screen: its net manager is built at once, with both flags false,
    // and is recorded in global->netManager before it is pushed.
    case ContextNetManager::PLAYBACK: {
      auto* manager = new ContextNetManager(gameType, false, false);
      global->netManager = manager;
      screens->push(manager);
      break;
    }
    // Wingman, local network and both internet entries go through the network game settings.
    default:
      screens->push(newContextNetGame(gameType, friends));
      break;
  }
}
