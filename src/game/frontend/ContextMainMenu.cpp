/*
 * Builds the main menu and reacts to it. The constructor places the logo, the player greeting,
 * four buttons 50 apart down the centre, and the website and quit buttons in the bottom corners.
 * Options changes to the page held in global, so the tick does not handle it. Each tick checks the
 * crash keys, shows a pending unsaved-data message in a dialog, then pushes a new screen for each
 * clicked button.
 */
#include "game/frontend/ContextMainMenu.h"

#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextStartGame.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/Logo.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonChangeContext.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuPlayerGreeting.h"
#include "game/frontend/MenuScreens.h"
#include "game/records/SaveReport.h"
#include "platform/InputCodes.h"

namespace {
constexpr int32_t TEXT_QUIT = 16;
constexpr int32_t TEXT_WEBSITE = 17;
constexpr int32_t TEXT_WEBSITE_HELP = 18;
constexpr int32_t TEXT_SAVE_THE_WORLD = 101;
constexpr int32_t TEXT_HALL_OF_FAME = 102;
constexpr int32_t TEXT_OPTIONS = 103;
constexpr int32_t TEXT_CREDITS = 296;
constexpr int32_t MENU_BOTTOM_BUTTON_WIDTH = 128;

// The high bit of a key's state marks it as held.
bool down(const uint8_t* keys, int code) { return (keys[code] & 0x80) != 0; }

// Ctrl+Alt+X: either Control and either Alt held, and X down in this frame
// only, by a press of the game's (not one typed into the console, nor one a
// stalled program dropped).
bool crashKeysPressed() {
  const KezInput* input = menuInput();
  // With no input, the keys count as not pressed.
  if (!input) return false;
  using namespace InputCodes;
  const uint8_t* k = input->keys;
  // Control and Alt only need to be held; X counts only in the frame it goes down.
  return (down(k, DIK_LCONTROL) || down(k, DIK_RCONTROL)) && (down(k, DIK_LMENU) || down(k, DIK_RMENU)) &&
         input->newlyDownForGame(DIK_X);
}
}  // namespace

ContextMainMenu::ContextMainMenu() {
  background = global->menuBackground;
  foreground = global->menuForeground;
  // Escape asks for confirmation instead of leaving the menu.
  bEscapeOpensConfirm = 1;
  const float halfW = float(viewWidth() / 2), halfH = float(viewHeight() / 2);

  auto* logo = new Logo(true);
  logo->setScaleXY(0.75f);
  logo->setPosition(0.0f, halfH - 100.0f, 0.0f);
  append(logo);
  saveTheWorldButton = new MenuButton(0.0f, -50.0f, 0.0f, menuText(TEXT_SAVE_THE_WORLD), "");
  append(saveTheWorldButton);
  append(new MenuPlayerGreeting());
  hallOfFameButton = new MenuButton(0.0f, -100.0f, 0.0f, menuText(TEXT_HALL_OF_FAME), "");
  append(hallOfFameButton);
  auto* options = new MenuButtonChangeContext(0.0f, -150.0f, 0.0f, menuText(TEXT_OPTIONS), "");
  // The same options page object is entered on every visit, not a new one.
  options->newContext = global->pageOptions;
  append(options);
  creditsButton = new MenuButton(0.0f, -200.0f, 0.0f, menuText(TEXT_CREDITS), "");
  append(creditsButton);
  // Website and Quit sit 100 in from their sides and 50 up from the bottom.
  auto* website = new MenuButtonWebLink(halfW - 100.0f, 50.0f - halfH, 0.0f, menuText(TEXT_WEBSITE),
                                        menuText(TEXT_WEBSITE_HELP));
  website->url = "http://" + HTTPfile::webServerHost() + "/";
  website->setValue(MENU_BOTTOM_BUTTON_WIDTH);
  append(website);
  auto* quit = new MenuButtonBack(100.0f - halfW, 50.0f - halfH, 0.0f, menuText(TEXT_QUIT), "");
  quit->setValue(MENU_BOTTOM_BUTTON_WIDTH);
  append(quit);
  assignMenuHotkeys(this);
}

void ContextMainMenu::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (crashKeysPressed())
    ErrorManager::fail("ContextMainMenu::tickContents", "game\\ContextMainMenu", __LINE__, "Crash requested.");
  ContextManager* screens = global->contextManager;
  // A save that failed since the last visit (in a game, on an option page, on
  // the players' screen) is told of here, once per run, where a box can wait
  // for the player.
  if (const std::string unsaved = SaveReport::takePlayerMessage(); !unsaved.empty())
    screens->push(newContextDialog("", unsaved));
  // Each click pushes a newly made screen.
  if (saveTheWorldButton->wasClicked()) screens->push(new ContextStartGame());
  if (hallOfFameButton->wasClicked()) screens->push(newContextHighScores());
  if (creditsButton->wasClicked()) screens->push(newContextCredits());
}
