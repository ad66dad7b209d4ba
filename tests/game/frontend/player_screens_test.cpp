// The name entry and the player list: what may be typed, the limits, the
// caret, the profile made; Add and Delete limits, the rows' boundaries,
// names shown as they stand.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/ScreenTestKit.h"
#include "engine/FontQuad.h"
#include "game/frontend/ContextNewPlayer.h"
#include "game/frontend/ContextPlayers.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/frontend/MenuPlayerGreeting.h"

namespace {

class PlayerScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (int i = 0; i < ProfileManager::PROFILE_COUNT; ++i) global->profiles.resetSlot(i);
    global->profiles.currentIndex = 0;
  }
  // Types the text and runs until it has been taken.
  void type(const std::string& text) { game.runFrames(game.typeText(game.frame(), text) - game.frame() + 1); }
  int pops() const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == "pop";
    return n;
  }
  const GameHarness::SoundStart* lastPop() const {
    const GameHarness::SoundStart* last = nullptr;
    for (const GameHarness::SoundStart& s : game.soundsStarted())
      if (s.name == "pop") last = &s;
    return last;
  }
  void addProfiles(int n) {
    for (int i = 0; i < n; ++i) global->profiles.createProfile("P" + std::to_string(i));
  }
};

TEST_F(PlayerScreenTest, NameEntryTakesAllowedCharactersUpToFifteen) {
  game.runFrames(2);  // "pop" repeats no sooner than 0.025 s after the engine's start
  const int before = pops();
  auto* entry = open(new ContextNewPlayer());
  game.runFrames(1);
  EXPECT_EQ(pops(), before + 1);
  EXPECT_EQ(entry->bEscapable, 0);
  EXPECT_EQ(entry->okButton->disabled, 1);
  EXPECT_EQ(entry->okButton->hotkey, 0);
  struct Case {
    const char* typed;
    const char* name;
    int pops;  // new "pop" sounds
  } cases[] = {
      {"\b", "", 0},                       // backspace on an empty name
      {"\r", "", 0},                       // Enter with an empty name
      {"~", "", 0},
      {"`", "", 0},
      {" ", " ", 1},                       // a space is a character
      {"\b", "", 1},
      {"Zed 9!", "Zed 9!", 6},
      {"}{|?", "Zed 9!}{|?", 4},
      {"'\"%s5", "Zed 9!}{|?'\"%s5", 5},  // 15 characters
      {"x", "Zed 9!}{|?'\"%s5", 0},        // the sixteenth is refused
      {"\b\by", "Zed 9!}{|?'\"%y", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int was = pops();
    type(c.typed);
    EXPECT_EQ(entry->name, c.name);
    EXPECT_EQ(pops() - was, c.pops);
    EXPECT_EQ(entry->okButton->disabled, entry->name.empty() ? 1 : 0);
    EXPECT_EQ(game.screens()->getTop(), entry);
  }
  // Backspace pops an octave up; a new character at 1.0 to 1.5.
  type("\b");
  EXPECT_FLOAT_EQ(lastPop()->pitch, 2.0f);
  type("a");
  EXPECT_GE(lastPop()->pitch, 1.0f);
  EXPECT_LT(lastPop()->pitch, 1.5f);
  // Escape does nothing.
  press(InputCodes::DIK_ESCAPE);
  EXPECT_EQ(game.screens()->getTop(), entry);
  EXPECT_EQ(global->profiles.countProfiles(), 0);
}

// A typist faster than the frames: every key of a frame counts, in the order
// it went down, and Enter confirms the name at its place among them.
TEST_F(PlayerScreenTest, EveryKeyOfAFrameIsTakenInOrderAndEnterConfirmsAtItsPlace) {
  const struct {
    const char* typed;
    int keysPerFrame;
    const char* name;
    bool confirmed;
  } cases[] = {
      {"ZqXw7Ypa3Lmk", 5, "ZqXw7Ypa3Lmk", false},
      {"Zq\bXw~", 6, "ZXw", false},
      // Enter on the empty name does nothing; the second confirms, and what
      // follows it is not used.
      {"\rAb\rcd", 6, "Ab", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto* entry = open(new ContextNewPlayer());
    game.runFrames(1);
    game.runFrames(game.typeFast(game.frame(), c.typed, c.keysPerFrame) - game.frame() + 1);
    if (c.confirmed) {
      EXPECT_EQ(game.screens()->getTop(), screen);
      EXPECT_EQ(global->profiles.countProfiles(), 1);
      EXPECT_STREQ(global->profiles.getCurrentProfile().name, c.name);
    } else {
      ASSERT_EQ(game.screens()->getTop(), entry);
      EXPECT_EQ(entry->name, c.name);
      entry->bFinished = 1;
      game.runFrames(1);
    }
  }
}

TEST_F(PlayerScreenTest, TheCaretBlinksEveryEighthOfASecondWithoutMovingTheName) {
  auto* entry = open(new ContextNewPlayer());
  type("Wide name");
  std::vector<std::string> texts;
  std::vector<float> xs;
  for (int i = 0; i < 20; ++i) {
    game.runFrames(1);
    const bool caret = int(std::floor(entry->time * 8.0)) % 2 == 0;
    EXPECT_EQ(entry->nameLabel->text, caret ? "Wide name_" : "Wide name") << entry->time;
    texts.push_back(entry->nameLabel->text);
    xs.push_back(entry->nameLabel->getPosition()->x);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Wide name"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Wide name_"), texts.end());
  int32_t w = 0, h = 0;
  menuFont("fontLarge")->getTextSize("Wide name_", nullptr, w, h);
  for (float x : xs) EXPECT_EQ(x, -float(w / 2));
  EXPECT_EQ(entry->nameLabel->getPosition()->y, 50.0f);
}

TEST_F(PlayerScreenTest, ConfirmingMakesTheCurrentProfileAndSwitchesTheHelpOn) {
  addProfiles(2);
  global->configuration.inGameHelp = 0;
  auto* entry = open(new ContextNewPlayer());
  type("Ann");
  shotNext("nameentry_box.bmp");
  type("\r");
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_EQ(global->profiles.countProfiles(), 3);
  EXPECT_EQ(global->profiles.currentIndex, 2);
  EXPECT_STREQ(global->profiles.getProfile(2).name, "Ann");
  EXPECT_EQ(global->configuration.inGameHelp, 1);
  (void)entry;

  // A click on OK does the same; a click beside it does nothing.
  entry = open(new ContextNewPlayer());
  type("Bo");
  clickAt(100, 0);
  EXPECT_EQ(game.screens()->getTop(), entry);
  clickAt(0, -80);
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_STREQ(global->profiles.getCurrentProfile().name, "Bo");
}

TEST_F(PlayerScreenTest, WithEverySlotInUseConfirmingClosesWithoutAProfile) {
  addProfiles(ProfileManager::PROFILE_COUNT);
  global->profiles.setCurrentIndex(4);
  global->configuration.inGameHelp = 0;
  open(new ContextNewPlayer());
  type("Extra\r");
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_EQ(global->profiles.countProfiles(), ProfileManager::PROFILE_COUNT);
  EXPECT_EQ(global->profiles.currentIndex, 4);
  for (int i = 0; i < ProfileManager::PROFILE_COUNT; ++i)
    EXPECT_STREQ(global->profiles.getProfile(i).name, ("P" + std::to_string(i)).c_str());
  EXPECT_EQ(global->configuration.inGameHelp, 1);
}

TEST_F(PlayerScreenTest, RowsSpanThirtyUnitsDownFromOneHundredFifty) {
  struct Case {
    float x, y;
    int rows, row;
  } cases[] = {
      {0, 150, 3, 0},    {0, 120.5f, 3, 0}, {0, 120, 3, 1},   {0, 90, 3, 2},  {0, 60, 3, -1},  // below the last row
      {0, 150.5f, 3, -1}, {-150, 130, 3, 0}, {149.5f, 130, 3, 0}, {150, 130, 3, -1}, {-150.5f, 130, 3, -1},
      {0, -120, 10, 9},  {0, -150, 10, -1}, {0, 130, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContextPlayers::rowAt(c.x, c.y, c.rows), c.row) << c.x << "," << c.y << " of " << c.rows;
}

TEST_F(PlayerScreenTest, AddAndDeleteFollowTheProfileCount) {
  addProfiles(8);
  game.runFrames(2);
  const int before = pops();
  auto* list = open(new ContextPlayers());
  game.runFrames(1);
  EXPECT_EQ(pops(), before + 1);
  EXPECT_EQ(list->addButton->hotkey, 0);
  EXPECT_EQ(list->deleteButton->hotkey, 0);
  EXPECT_EQ(list->addButton->disabled, 1);
  EXPECT_EQ(list->deleteButton->disabled, 0);
  // A stray 'd' deletes nothing.
  type("d");
  EXPECT_EQ(global->profiles.countProfiles(), 8);
  // Delete the current last one: the first becomes current; Add is back a frame later.
  global->profiles.setCurrentIndex(7);
  clickAt(0, -128);
  EXPECT_EQ(global->profiles.countProfiles(), 7);
  EXPECT_EQ(global->profiles.currentIndex, 0);
  EXPECT_EQ(list->addButton->disabled, 0);
  // Deleting one in the middle keeps the same player current.
  global->profiles.setCurrentIndex(3);
  clickAt(0, -128);
  EXPECT_EQ(global->profiles.countProfiles(), 6);
  EXPECT_EQ(global->profiles.currentIndex, 3);
  EXPECT_STREQ(global->profiles.getCurrentProfile().name, "P4");
  for (int i = 0; i < 8 && global->profiles.countProfiles() > 1; ++i) clickAt(0, -128);
  game.runFrames(1);
  EXPECT_EQ(list->deleteButton->disabled, 1);
  clickAt(0, -128);
  EXPECT_EQ(global->profiles.countProfiles(), 1);
  EXPECT_EQ(game.screens()->getTop(), list);
}

TEST_F(PlayerScreenTest, AClickOnANameMakesItCurrentAndTheBoundaryBelongsToTheLowerRow) {
  addProfiles(3);
  global->profiles.setCurrentIndex(0);
  auto* list = open(new ContextPlayers());
  game.runFrames(1);
  clickAt(0, 120);
  EXPECT_EQ(global->profiles.currentIndex, 1);
  clickAt(0, 121);
  EXPECT_EQ(global->profiles.currentIndex, 0);
  clickAt(-100, 75);
  EXPECT_EQ(global->profiles.currentIndex, 2);
  clickAt(0, 45);   // below the last row
  clickAt(160, 135);  // right of the rows
  EXPECT_EQ(global->profiles.currentIndex, 2);
  // Done closes the list.
  clickAt(136, -128);
  EXPECT_EQ(game.screens()->getTop(), screen);
  (void)list;
}

TEST_F(PlayerScreenTest, AddOpensTheNameEntryAndTheListLeavesWithIt) {
  addProfiles(1);
  auto* list = open(new ContextPlayers());
  game.runFrames(1);
  clickAt(-136, -128);
  auto* entry = dynamic_cast<ContextNewPlayer*>(game.screens()->getTop());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->prev, list);
  EXPECT_EQ(list->bFinished, 1);
  type("Cy\r");
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_EQ(global->profiles.countProfiles(), 2);
  EXPECT_STREQ(global->profiles.getCurrentProfile().name, "Cy");
}

TEST_F(PlayerScreenTest, NamesAreShownAsTheyStandUpToFifteenBytes) {
  ProfileManager& profiles = global->profiles;
  profiles.createProfile("%s%n%d");
  profiles.createProfile("Bea");
  profiles.createProfile("Cid");
  std::memset(profiles.getProfile(2).name, 'W', ProfileData::NAME_SIZE);  // no terminator
  EXPECT_EQ(ContextPlayers::shownName(0), "%s%n%d");
  EXPECT_EQ(ContextPlayers::shownName(2), std::string(15, 'W'));
  profiles.setCurrentIndex(0);
  auto* greeting = new MenuPlayerGreeting();
  screen->append(greeting);
  game.runFrames(1);
  EXPECT_EQ(greeting->greetingLabel->text, "Hello, %s%n%d!");
  profiles.setCurrentIndex(2);
  game.runFrames(1);
  EXPECT_EQ(greeting->greetingLabel->text, "Hello, " + std::string(15, 'W') + "!");

  // The picture: the current name in white with the marker, the others light blue.
  profiles.setCurrentIndex(1);
  open(new ContextPlayers());
  game.runFrames(2);
  std::string shot = shotNext("players.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  // White text, and the light blue 0xFF80C0FF (blue high, red low) that
  // stands out of the orange panel.
  auto count = [&](int x, int y, int w, int h, bool white) {
    int n = 0;
    for (int dy = -h; dy <= h; ++dy)
      for (int dx = -w; dx <= w; ++dx) {
        const uint32_t c = p.at(x + dx, y + dy);
        const uint32_t r = (c >> 16) & 0xFF, b = c & 0xFF;
        n += white ? (c & 0xFFFFFF) == 0xFFFFFF : (b >= 0xC0 && r < 0xA0);
      }
    return n;
  };
  EXPECT_EQ(count(-90, 135, 55, 8, true), 0);  // row 0, light blue
  EXPECT_GT(count(-90, 135, 55, 8, false), 20);
  EXPECT_GT(count(-110, 105, 35, 8, true), 20);  // row 1, the current one, white
  EXPECT_EQ(count(-110, 105, 35, 8, false), 0);
  EXPECT_GT(count(-160, 105, 6, 8, true), 4);    // its marker
  EXPECT_EQ(count(-175, 135, 8, 8, true), 0);    // none beside the others
  EXPECT_EQ(count(-90, 75, 55, 8, true), 0);     // row 2
  EXPECT_GT(count(-90, 75, 55, 8, false), 20);
  EXPECT_EQ(count(-90, 45, 55, 8, false), 0);    // no fourth row
}

}  // namespace
