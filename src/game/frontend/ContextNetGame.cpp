/*
 * Builds the settings page from gameType and bFriendsGame. Its widgets are bound directly to the
 * current profile's skill level and to the configuration's keyword and search range, so each edit
 * is stored as it is made. Every game gets difficulty, Back and Next. Internet friends games add
 * the keyword, internet random games add the advanced toggle with its checkbox and the search
 * range, and internet games add the wizard button. Each tick keeps Next disabled while a friends
 * keyword is empty. A Next click either reports a missing master-server address or hands over to a
 * new ContextNetManager and finishes this page.
 */
#include "game/frontend/ContextNetGame.h"

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextNetManager.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuCheckbox.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/MenuTextEntry.h"
#include "game/widgets/MenuToggle2.h"
#include "game/widgets/MenuValue.h"
#include "game/widgets/TextLabel.h"
#include "game/net/MasterServerDatagram.h"

namespace {
constexpr int32_t TEXT_SHORT = 41;  // then Medium, Long
constexpr int32_t TEXT_ADVANCED = 50;
constexpr int32_t NET_GAME_TEXT_TITLE = 154;
constexpr int32_t TEXT_DIFFICULTY = 155;  // and its help, 156
constexpr int32_t TEXT_KEYWORD = 157;     // and its help, 158
constexpr int32_t TEXT_SEARCH_RANGE = 159;  // and its help, 160
constexpr int32_t TEXT_IGNORE_ONGOING = 161;  // and its help, 162
constexpr int32_t TEXT_NOT_AVAILABLE = 163;
// The unlockable that offers the hardest difficulty.
}  // namespace

ContextNetGame::ContextNetGame(int32_t type, bool friends) : gameType(type), bFriendsGame(friends) {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  Configuration& c = global->configuration;
  ProfileData& p = global->profiles.getCurrentProfile();
  // Without the unlock the top choice is VETERAN, so a stored HERO level is lowered to VETERAN and
  // written back into the profile.
  const bool heroUnlocked = p.enabled[UNLOCK_HERO_DIFFICULTY] != 0;
  // The widget never shows a level the profile may not choose.
  p.skillLevel = clampToRange(p.skillLevel, 0, heroUnlocked ? HERO : VETERAN);
  const bool internet = gameType == ContextNetManager::INTERNET;

  append(newMenuTitle(NET_GAME_TEXT_TITLE));
  difficultyWidget = new MenuValue(0.0f, 100.0f, 0.0f, menuText(TEXT_DIFFICULTY), menuText(TEXT_DIFFICULTY + 1),
                                   &p.skillLevel, 0, heroUnlocked ? HERO : VETERAN, TEXT_ROOKIE);
  append(difficultyWidget);
  // Friends games on the internet meet by keyword, and the entry takes at most the length the
  // master-server datagram carries.
  if (internet && bFriendsGame) {
    keywordWidget = new MenuTextEntry(0.0f, 50.0f, 0.0f, menuText(TEXT_KEYWORD), menuText(TEXT_KEYWORD + 1),
                                      c.gameKeyword, MasterServerDatagram::MAX_KEYWORD);
    append(keywordWidget);
  }
  if (internet && !bFriendsGame) {
    // The range is held to 0-2 so the widget's three labels, Short, Medium and Long, each match a
    // stored value.
    c.searchRange = clampToRange(c.searchRange, 0, 2);
    // The checkbox below is appended to this toggle rather than to the screen, so it belongs to
    // the advanced section.
    auto* advanced = new MenuToggle2(0.0f, -100.0f, 0.0f, menuText(TEXT_ADVANCED), 320.0f, 160.0f, false);
    append(advanced);
    // The checkbox writes 0 or 1, which is what the flag holds.
    advanced->append(new MenuCheckbox(0.0f, -110.0f, 0.0f, menuText(TEXT_IGNORE_ONGOING),
                                      menuText(TEXT_IGNORE_ONGOING + 1), reinterpret_cast<uint8_t*>(&bDoNotMatch)));
    append(new MenuValue(0.0f, 50.0f, 0.0f, menuText(TEXT_SEARCH_RANGE), menuText(TEXT_SEARCH_RANGE + 1),
                         &c.searchRange, 0, 2, TEXT_SHORT));
  }
  if (internet) {
    // Placed at the centre of the bottom row, between Back on the left and Next on the right.
    wizardButton = new MenuButton(0.0f, bottomRowY(), 0.0f, menuText(TEXT_WIZARD), "");
    append(wizardButton);
  }
  auto* back = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_BACK), "");
  back->setValue(128);
  append(back);
  nextButton = new MenuButton(bottomRowX(1), bottomRowY(), 0.0f, menuText(TEXT_NEXT), "");
  nextButton->setValue(128);
  append(nextButton);
  assignMenuHotkeys(this);
  // Run once here so that Next already starts disabled when a friends game opens with an empty
  // keyword.
  updateNext();
}

void ContextNetGame::updateNext() {
  // Without a keyword widget this never disables Next, whatever the keyword holds.
  if (keywordWidget) nextButton->disabled = global->configuration.gameKeyword[0] == '\0' ? 1 : 0;
}

void ContextNetGame::tickContents(double time, double dt) {
  // Runs before the widgets tick, so Next's state matches the current keyword while they handle
  // this frame's input.
  updateNext();
  Context::tickContents(time, dt);
  // A character typed in this frame counts in this frame's picture.
  updateNext();

  ContextManager* screens = global->contextManager;
  // The wizard opens over this screen, which stays unfinished underneath.
  if (wizardButton && wizardButton->wasClicked()) screens->push(newContextNetWizard());
  if (!nextButton->wasClicked()) return;
  const NetAddress& master = global->configuration.masterServer;
  // An address and port that are both zero count as unset. The message box opens over this screen,
  // which stays open so the player can go back or use the wizard.
  if (gameType == ContextNetManager::INTERNET && master.getIP() == 0 && master.getPort() == 0) {
    KEZ_LOG("Internet games are not available: no master-server address (the network wizard's connection test sets it).");
    screens->push(newContextDialog("", menuText(TEXT_NOT_AVAILABLE)));
    return;
  }
  // The manager is stored in Global before it is pushed, because the network layer's callbacks
  // look it up there. Its constructor has already started the game.
  bFinished = 1;
  auto* manager = new ContextNetManager(gameType, bFriendsGame, bDoNotMatch);
  global->netManager = manager;
  screens->push(manager);
}
