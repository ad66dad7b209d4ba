// The start-up chain on the harness from a fresh user folder: the language
// question, the logo, the story, the main menu asking for a name, the
// confirmation, and a clean exit; pictures of each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/MenuTestKit.h"
#include "engine/Console.h"
#include "engine/ContextManager.h"
#include "engine/GameServices.h"
#include "engine/Renderable.h"
#include "game/core/Global.h"
#include "game/frontend/ContextConfirm.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextIntroStory.h"
#include "game/frontend/ContextLanguage.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextNewPlayer.h"
#include "game/frontend/MenuScreens.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"

namespace {

// Lit pixels in the box of half sizes (w, h) around (x, y).
int litAround(const Picture& p, int x, int y, int w, int h) {
  int n = 0;
  for (int dy = -h; dy <= h; ++dy)
    for (int dx = -w; dx <= w; ++dx) n += (p.at(x + dx, y + dy) & 0xFFFFFF) != 0;
  return n;
}

TEST(StartupChain, FromAFreshUserFolderThroughEveryStartUpScreenToACleanExit) {
  GameHarness game;
  std::vector<std::string> pictures;
  auto shot = [&](const std::string& name) {
    std::string path = game.userFile(name);
    game.screenshotAt(game.frame(), path);
    game.runFrames(1);
    pictures.push_back(path);
    return Picture(path);
  };
  auto top = [&] { return game.screens()->getTop(); };
  game.start();
  ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<ContextLanguage*>(top()) != nullptr; }, 1000));
  auto* french = dynamic_cast<Renderable*>(top()->firstKezChild()->nextKezSibling());
  ASSERT_NE(french, nullptr);
  EXPECT_EQ(french->position, Vector3(0, 75, 0));

  // The pointer over the French flag shows its own name beside it.
  game.pointerAt(game.frame(), 0, 75);
  game.runFrames(3);
  Picture language = shot("language.bmp");
  ASSERT_TRUE(language.ok);
  EXPECT_GT(litAround(language, 0, 75, 30, 18), 200);     // the flag
  EXPECT_GT(litAround(language, 110, 75, 45, 10), 60);    // "Français"
  int besideEnglish = 0;  // white letters on the dark blue: none beside English
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -45; dx <= 45; ++dx) besideEnglish += ((language.at(110 + dx, 150 + dy) >> 16) & 0xFF) >= 0xC0;
  EXPECT_EQ(besideEnglish, 0);
  game.pointerAt(game.frame(), 0, 150);
  game.runFrames(1);
  game.mouseClick(game.frame(), 0);
  game.runFrames(2);
  EXPECT_EQ(kez->defaultLanguage, 0);

  ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<ContextIntro*>(top()) != nullptr; }, 300));
  ASSERT_TRUE(game.runUntil([&] { return top()->time > 1.0; }, 100));
  Picture intro = shot("intro.bmp");
  ASSERT_TRUE(intro.ok);
  EXPECT_GT(litAround(intro, 0, 0, 120, 60), 2000);
  EXPECT_EQ(litAround(intro, -300, 200, 60, 60), 0);

  ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<ContextIntroStory*>(top()) != nullptr; }, 300));
  ASSERT_TRUE(game.runUntil([&] { return top()->time > 20.0; }, 3000));  // frames of 0.01 s here
  Picture story = shot("story.bmp");
  ASSERT_TRUE(story.ok);
  EXPECT_GT(litAround(story, 0, 0, 300, 200), 3000);  // the logo and the first rows

  // Skipped: the main menu asks for a name at once.
  game.mouseClick(game.frame(), 0);
  ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<ContextNewPlayer*>(top()) != nullptr; }, 20));
  EXPECT_EQ(top()->prev, global->mainMenu);
  game.runFrames(game.typeText(game.frame(), "Zed") - game.frame() + 1);
  game.runFrames(80);  // the transition has opened
  Picture entry = shot("nameentry.bmp");
  ASSERT_TRUE(entry.ok);
  EXPECT_GT(litAround(entry, 0, 50, 40, 14), 100);  // the name
  game.runFrames(game.typeText(game.frame(), "\r") - game.frame() + 2);
  ASSERT_EQ(top(), global->mainMenu);
  EXPECT_STREQ(global->profiles.getCurrentProfile().name, "Zed");
  EXPECT_EQ(global->configuration.inGameHelp, 1);
  Picture menu = shot("mainmenu.bmp");
  ASSERT_TRUE(menu.ok);
  EXPECT_GT(litAround(menu, 0, 50, 80, 12), 100);    // "Hello, Zed!"
  EXPECT_GT(litAround(menu, 0, -50, 120, 20), 500);  // the first button

  // Escape asks; No keeps the menu; Escape and Yes end the program.
  game.keyPress(game.frame(), InputCodes::DIK_ESCAPE);
  game.runFrames(3);
  ASSERT_EQ(top(), global->confirmationScreen);
  Picture confirm = shot("confirm.bmp");
  ASSERT_TRUE(confirm.ok);
  EXPECT_GT(litAround(confirm, 0, 0, 96, 20), 500);
  game.keyPress(game.frame(), InputCodes::DIK_N);
  game.runFrames(3);
  ASSERT_EQ(top(), global->mainMenu);
  game.keyPress(game.frame(), InputCodes::DIK_ESCAPE);
  game.runFrames(3);
  ASSERT_EQ(top(), global->confirmationScreen);
  game.keyPress(game.frame(), InputCodes::DIK_Y);
  game.runFrames(4);
  EXPECT_TRUE(game.closed());
  EXPECT_TRUE(game.logHas("Kez::~Kez(): Done. Clean exit."));
  keepPicturesIfAsked(pictures);
}

// A typist faster than the frames, from a fresh start: a new player's name
// typed five keys a frame, Left Shift going down and up between keys, arrives
// whole and is confirmed by the Enter typed among them; console lines typed
// the same way, starting in the frame whose keys open the console, run whole.
TEST(StartupChain, ANameAndAConsoleLineTypedSeveralKeysAFrameArriveWhole) {
  GameHarness game;
  ASSERT_TRUE(game.runToMainMenu("ZqXw7Ypa3Lmk", 2000, 5));
  EXPECT_EQ(global->profiles.countProfiles(), 1);
  EXPECT_STREQ(global->profiles.getCurrentProfile().name, "ZqXw7Ypa3Lmk");

  ASSERT_NE(getDetailLevelOption(), 0);
  ASSERT_FALSE(kez->console->bOpen);
  const int at = game.frame();
  game.keyDown(at, InputCodes::DIK_LSHIFT);
  game.keyPress(at, InputCodes::DIK_GRAVE);
  game.keyUp(at, InputCodes::DIK_LSHIFT);
  game.runFrames(game.typeFast(at, "detail 0\rfps 0.02\r", 5) - game.frame() + 1);
  EXPECT_TRUE(kez->console->bOpen);
  EXPECT_EQ(kez->console->line, "");
  EXPECT_TRUE(kez->console->lines.empty());  // no command went unknown
  EXPECT_EQ(getDetailLevelOption(), 0);
  EXPECT_DOUBLE_EQ(kez->timer.period, 0.02);
  EXPECT_EQ(game.screens()->getTop(), global->mainMenu);
}

// What Escape, a mouse press where no widget is and player 1's fire key do on
// the language screen, the main menu, the confirmation and a message box (the
// other screens of the start-up and the menus: help_medals_test).
TEST(StartupChain, EscapeClickAndFireOnTheLanguageScreenMainMenuConfirmationAndDialog) {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n";
  GameHarness game(options);
  ASSERT_TRUE(game.runToMainMenu("Eve"));
  if (!global->mainMenu->bEscapeOpensConfirm) GTEST_SKIP() << "the main menu is a stand-in";
  ContextManager* stack = game.screens();
  struct Case {
    const char* name;
    std::function<Context*()> make;  // null: the main menu itself
    const char* escape;              // "closes", "stays" or "confirms"
    bool clickCloses, fireCloses;
  } cases[] = {
      {"language", [] { return new ContextLanguage(); }, "stays", false, false},
      {"main menu", nullptr, "confirms", false, false},
      {"confirmation", [] { return global->confirmationScreen; }, "closes", false, false},
      {"message box", [] { return newContextDialog("Title", "One|Two"); }, "closes", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Input {
      const char* what;
      std::function<void()> act;
    } inputs[] = {
        {"escape", [&] { game.keyPress(game.frame(), InputCodes::DIK_ESCAPE); }},
        {"click", [&] {
           game.pointerAt(game.frame(), -380, 280);
           game.runFrames(1);
           game.mouseClick(game.frame(), 0);
         }},
        {"fire", [&] { game.keyPress(game.frame(), getFireKeyOption()); }},
    };
    for (const Input& in : inputs) {
      SCOPED_TRACE(in.what);
      Context* screen = c.make ? c.make() : global->mainMenu;
      if (c.make) stack->push(screen);
      game.runFrames(2);
      ASSERT_EQ(stack->getTop(), screen);
      in.act();
      game.runFrames(3);
      ASSERT_FALSE(game.closed());
      const std::string what = in.what;
      std::string expected = c.escape;
      if (what != "escape") expected = (what == "click" ? c.clickCloses : c.fireCloses) ? "closes" : "stays";
      if (expected == "closes") {
        EXPECT_EQ(stack->getTop(), global->mainMenu);
      } else if (expected == "stays") {
        EXPECT_EQ(stack->getTop(), screen);
      } else {
        EXPECT_EQ(stack->getTop(), global->confirmationScreen);
        // Escape again closes the confirmation; it is never pushed twice.
        game.keyPress(game.frame(), InputCodes::DIK_ESCAPE);
        game.runFrames(3);
      }
      if (stack->getTop() != global->mainMenu) {
        stack->getTop()->bFinished = 1;
        game.runFrames(2);
      }
      ASSERT_EQ(stack->getTop(), global->mainMenu);
    }
  }
}

}  // namespace
