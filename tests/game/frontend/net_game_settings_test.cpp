/*
 * Tests of the network game settings page, created as ContextNetGame with a game type and a
 * friends flag: which widgets it lays out, how the friends keyword enables Next, how a locked
 * hardest difficulty is clamped, and what Next opens with and without a master-server address.
 * Each test opens the page over the test's screen and runs frames so that it lays out and takes
 * input. It then acts by clicks and key presses at fixed places: Next at (300, -250), the wizard
 * button at (0, -250) and the keyword at (0, 50). Results are read from the page's fields, the
 * global configuration, the profile, the top of the screen stack and the log.
 */
#include <cstring>

#include "support/ScreenTestKit.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextNetGame.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuTextEntry.h"
#include "game/widgets/MenuToggle2.h"
#include "game/widgets/MenuValue.h"

using namespace InputCodes;

namespace {

class NetGameSettingsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
  }
  ContextNetGame* openSettings(int32_t gameType, bool friends) { return open(new ContextNetGame(gameType, friends)); }
  template <class T>
  static int count(Context* c) {
    // Only the page's direct children are walked, so widgets nested inside another child are not
    // counted.
    int n = 0;
    for (KezBase* k = c->firstKezChild(); k; k = k->nextKezSibling()) n += dynamic_cast<T*>(k) != nullptr;
    return n;
  }
};

TEST_F(NetGameSettingsTest, LayoutFollowsTheGameType) {
  // Expected counts for one type and flag: value widgets, text entries and section toggles, plus
  // whether the page has a wizard button.
  struct Case {
    int32_t type;
    bool friends;
    int values, entries, sections;
    bool wizard;
  } cases[] = {
      {1, false, 1, 0, 0, false},
      {2, false, 1, 0, 0, false},
      {3, true, 1, 1, 0, true},
      {3, false, 2, 0, 1, true},
  };
  for (const Case& c : cases) {
    // The trace packs the pair into one number: type 3 with friends shows as 31, and without
    // friends as 30.
    SCOPED_TRACE(c.type * 10 + c.friends);
    ContextNetGame* s = openSettings(c.type, c.friends);
    game.runFrames(1);
    EXPECT_EQ(labelTexts(s), std::vector<std::string>{"Game Settings"});
    EXPECT_EQ(count<MenuValue>(s), c.values);
    EXPECT_EQ(count<MenuTextEntry>(s), c.entries);
    EXPECT_EQ(count<MenuToggle2>(s), c.sections);
    EXPECT_EQ(s->wizardButton != nullptr, c.wizard);
    EXPECT_EQ(s->difficultyWidget->caption, "Difficulty:");
    EXPECT_EQ(s->nextButton->getPosition()->x, 300.0f);
    EXPECT_EQ(s->nextButton->getPosition()->y, -250.0f);
    // The page is closed before the next case, so each case opens directly over the test's screen.
    s->bFinished = 1;
    game.runFrames(2);
  }
}

TEST_F(NetGameSettingsTest, EmptyFriendsKeywordKeepsNextDisabledAndOneCharacterEnablesItInTheSameFrame) {
  Configuration& c = global->configuration;
  // An empty keyword is what keeps Next disabled from the start.
  std::memset(c.gameKeyword, 0, sizeof c.gameKeyword);
  // With a master-server address set, an enabled Next would leave this page, so the screen and
  // manager checks below show that the click was ignored.
  c.masterServer = NetAddress("127.0.0.1", 9);
  ContextNetGame* s = openSettings(3, true);
  game.runFrames(1);
  EXPECT_EQ(s->nextButton->disabled, 1);
  // Clicking the disabled Next does nothing.
  clickAt(300, -250);
  EXPECT_EQ(game.screens()->getTop(), s);
  EXPECT_EQ(global->netManager, nullptr);

  // With the pointer on the keyword entry, typed letters go into the entry and not to the page's
  // buttons.
  pointAt(0, 50);
  game.runFrames(1);
  const int typed = game.frame();
  game.keyPress(typed, DIK_Q);
  game.runFrames(1);
  EXPECT_STREQ(c.gameKeyword, "q");
  EXPECT_EQ(s->nextButton->disabled, 0);  // in the frame the character came
  // Backspace empties it again.
  game.keyPress(game.frame(), DIK_BACK);
  game.runFrames(2);
  EXPECT_STREQ(c.gameKeyword, "");
  EXPECT_EQ(s->nextButton->disabled, 1);
  // At most fifteen characters.
  game.typeText(game.frame(), "abcdefghijklmnopqrst");
  game.runFrames(60);
  EXPECT_STREQ(c.gameKeyword, "abcdefghijklmno");
  std::string shot = shotNext("netgame_friends.bmp");
  // The shot is written on the next frame, so one frame runs before the file is read.
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, 0, 250, 120, 12), 100);   // the title
  EXPECT_GT(litAround(p, 0, 100, 120, 10), 100);   // difficulty
  EXPECT_GT(litAround(p, 0, 50, 120, 10), 100);    // keyword
  EXPECT_GT(litAround(p, 0, -250, 60, 10), 100);   // Network Wizard...
  EXPECT_GT(litAround(p, 300, -250, 50, 10), 100);  // Next
}

TEST_F(NetGameSettingsTest, LockedHardestDifficultyShowsVeteranAndStoresOne) {
  ProfileData& p = profile();
  p.skillLevel = 2;
  p.enabled[0] = 0;
  ContextNetGame* s = openSettings(2, false);
  // Without the hardest level enabled, opening the page lowers a stored 2 to 1 at once, with no
  // frame run, and the widget's maximum drops with it.
  EXPECT_EQ(p.skillLevel, 1);
  EXPECT_EQ(s->difficultyWidget->maximum, 1);
  EXPECT_EQ(std::string(menuText(s->difficultyWidget->baseTextId + p.skillLevel)), "Veteran");
  s->bFinished = 1;
  game.runFrames(2);
  p.skillLevel = 2;
  p.enabled[0] = 1;
  s = openSettings(2, false);
  EXPECT_EQ(p.skillLevel, 2);
  EXPECT_EQ(s->difficultyWidget->maximum, 2);
}

TEST_F(NetGameSettingsTest, InternetGameWithoutMasterServerShowsTheMessageBox) {
  global->configuration.masterServer.clear();
  ContextNetGame* s = openSettings(3, false);
  game.runFrames(1);
  clickAt(300, -250);
  auto* dialog = dynamic_cast<ContextDialog*>(game.screens()->getTop());
  ASSERT_NE(dialog, nullptr);
  // The message's lines as the box's labels.
  EXPECT_EQ(labelTexts(dialog), (std::vector<std::string>{"Internet games are not available.",
                                                           "Please run the Network Wizard", "for a status update."}));
  EXPECT_NE(game.logText().find("Internet games are not available: no master-server address"), std::string::npos);
  EXPECT_EQ(global->netManager, nullptr);
  // The page stays open under the box, so after the box closes its wizard button can still be
  // clicked.
  EXPECT_EQ(s->bFinished, 0);
  dialog->bFinished = 1;
  game.runFrames(2);
  // The wizard button opens the wizard over the page.
  clickAt(0, -250);
  EXPECT_NE(dynamic_cast<ContextNetWizard*>(game.screens()->getTop()), nullptr);
}

TEST_F(NetGameSettingsTest, NextStartsTheManagerOfTheGameTypeWhateverTheMasterServer) {
  // Type 1 still gets its manager with no master-server address, unlike type 3, which shows the
  // box in the test above.
  global->configuration.masterServer.clear();
  openSettings(1, false);
  game.runFrames(1);
  clickAt(300, -250);
  auto* m = dynamic_cast<ContextNetManager*>(game.screens()->getTop());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(global->netManager, m);
  EXPECT_EQ(m->gameType, 1);
  m->bFinished = 1;
  game.runFrames(3);
  // Closing the manager also clears the global pointer to it.
  EXPECT_EQ(global->netManager, nullptr);
}

}  // namespace
