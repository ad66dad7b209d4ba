// The help and medals pages, and how Escape, a click and the fire key treat
// each screen of the start-up, the credits and the player screens.
#include <functional>

#include "support/ScreenTestKit.h"
#include "engine/FontQuad.h"
#include "engine/GameServices.h"
#include "game/frontend/ContextCredits.h"
#include "game/frontend/ContextHelp.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextIntroStory.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/ContextNewPlayer.h"
#include "game/frontend/ContextPlayers.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuMedals.h"
#include "game/frontend/MenuScreens.h"

namespace {

using HelpMedalsTest = ScreenTest;

TEST_F(HelpMedalsTest, HelpOffersTheDocumentationAndTheOnlineHelpOnTheWebServer) {
  ScopedEnv web("QMXDEMO_WEB_SERVER", "127.0.0.1:8123");
  auto* help = dynamic_cast<ContextHelp*>(newContextHelp());
  ASSERT_NE(help, nullptr);
  open(help);
  EXPECT_EQ(help->bDeleteWhenFinished, 1);
  EXPECT_EQ(help->documentation->url, "./readme.htm");
  EXPECT_EQ(help->onlineHelp->url, "http://127.0.0.1:8123/qmx/onlinehelp.php");
  EXPECT_EQ(help->documentation->caption, "Documentation");
  EXPECT_EQ(help->documentation->helpText, "Browse the game documentation");
  EXPECT_EQ(help->onlineHelp->caption, "On-line help");
  EXPECT_EQ(*help->documentation->getPosition(), Vector3(0, 50, 0));
  EXPECT_EQ(*help->onlineHelp->getPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(help->documentation->hotkey, 0);
  EXPECT_EQ(labelTexts(help), std::vector<std::string>{"Help"});
  pointAt(0, 0);
  game.runFrames(20);
  std::string shot = shotNext("help.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, 0, 250, 40, 12), 50);    // the title
  EXPECT_GT(litAround(p, 0, 50, 100, 12), 200);   // the two buttons
  EXPECT_GT(litAround(p, 0, 0, 100, 12), 200);
  EXPECT_GT(litAround(p, -300, -250, 50, 12), 100);  // Back
  EXPECT_GT(litAround(p, 0, -287, 200, 6), 50);   // the hovered button's help line

  // The on-line help ends the program (which then opens the page).
  clickNext();
  game.runFrames(2);
  EXPECT_TRUE(game.closed());
}

TEST_F(HelpMedalsTest, MedalsShowTheCurrentProfilesCountsAtTheirPlaces) {
  loadStandInResources({"medals"});
  ProfileData& p = profile();
  p.reset();
  for (int m = 0; m < ProfileData::MEDAL_COUNT; ++m) p.medals[m] = 0;
  p.medals[0] = 1;
  p.medals[6] = 5;
  p.medals[3] = -7;           // a damaged file's count: never won
  p.medals[12] = INT32_MIN;
  auto* medals = dynamic_cast<ContextMedals*>(newContextMedals());
  ASSERT_NE(medals, nullptr);
  open(medals);
  const int order[] = {10, 11, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < ProfileData::MEDAL_COUNT; ++i) {
    MenuMedals* m = medals->medals[i];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->medal, order[i]);
    EXPECT_EQ(m->count, std::max(p.medals[order[i]], 0)) << i;
    EXPECT_EQ(m->getPosition()->x, ContextMedals::PLACES[i].x);
    EXPECT_EQ(m->getPosition()->y, ContextMedals::PLACES[i].y);
  }
  EXPECT_EQ(*medals->medals[9]->getPosition(), Vector3(270, 200, 0));
  EXPECT_EQ(labelTexts(medals), std::vector<std::string>{"Career Medals"});
  // Read once: a medal won while the page is open shows on the next visit.
  p.medals[2] = 3;
  EXPECT_EQ(medals->medals[5]->count, 0);

  // On grey, so that the medals never won show as darkened silhouettes:
  // medal 6 won five times, three copies and the count; medal 0 once, one copy.
  backdrop.clearColour = 0xFF606060;
  pointAt(-380, -280);
  game.runFrames(40);
  std::string shot = shotNext("medals.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  auto pixels = [&](int x, int y, int half, bool brighter) {
    int n = 0;
    for (int dy = -half; dy <= half; ++dy)
      for (int dx = -half; dx <= half; ++dx) {
        const uint32_t g = (picture.at(x + dx, y + dy) >> 8) & 0xFF;
        n += brighter ? g > 0x90 : g < 0x40;
      }
    return n;
  };
  EXPECT_GT(pixels(0, 250, 40, true), 100);  // the title
  for (int i = 0; i < ProfileData::MEDAL_COUNT; ++i) {
    const int x = int(ContextMedals::PLACES[i].x), y = int(ContextMedals::PLACES[i].y);
    const bool won = medals->medals[i]->count > 0;
    EXPECT_GT(pixels(x, y, 20, won), 100) << i;
    if (!won) {
      EXPECT_EQ(pixels(x, y, 20, true), 0) << i;
      // A medal not yet won is a silhouette the size of a won one: it
      // darkens most of the 41 x 41 square around its place (1681 pixels).
      EXPECT_GE(pixels(x, y, 20, false), 1000) << i;
    }
  }
  EXPECT_GT(pixels(270, 200 - 24, 8, true), 10);  // " 5" under medal 6
  EXPECT_EQ(pixels(-320, -100 - 24, 8, true), 0);  // no count under medal 0

  pressNext(InputCodes::DIK_ESCAPE);
  game.runFrames(2);
  EXPECT_EQ(game.screens()->getTop(), screen);
}

// What each screen does on Escape, a mouse press and player 1's fire key.
TEST_F(HelpMedalsTest, EscapeClickAndFireOnEachScreen) {
  loadStandInResources({"quarnelco", "logo", "medals"});
  struct Case {
    const char* name;
    std::function<Context*()> make;
    bool escapeCloses, clickCloses, fireCloses;
  } cases[] = {
      {"logo", [] { return new ContextIntro(); }, true, true, true},
      {"story", [] { return new ContextIntroStory(); }, true, true, true},
      {"credits", [] { return new ContextCredits(); }, true, true, true},
      {"help", [] { return newContextHelp(); }, true, false, false},
      {"medals", [] { return newContextMedals(); }, true, false, false},
      {"players", [] { return newContextPlayers(); }, true, false, false},
      {"name entry", [] { return newContextNewPlayer(); }, false, false, false},
  };
  loadStandInResources({"fontTiny"});
  global->profiles.createProfile("Eve");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Input {
      const char* what;
      bool closes;
      std::function<void()> act;
    } inputs[] = {
        {"escape", c.escapeCloses, [&] { pressNext(InputCodes::DIK_ESCAPE); }},
        // A click where none of these screens has a widget.
        {"click", c.clickCloses, [&] { pointAt(-380, 280); game.runFrames(1); clickNext(); }},
        {"fire", c.fireCloses, [&] { pressNext(getFireKeyOption()); }},
    };
    for (const Input& in : inputs) {
      SCOPED_TRACE(in.what);
      Context* s = open(c.make());
      game.runFrames(2);
      in.act();
      game.runFrames(2);
      EXPECT_EQ(game.screens()->getTop() == screen, in.closes);
      if (game.screens()->getTop() != screen) {
        game.screens()->getTop()->bFinished = 1;
        game.runFrames(1);
      }
      ASSERT_EQ(game.screens()->getTop(), screen);
      (void)s;
    }
  }
}

}  // namespace
