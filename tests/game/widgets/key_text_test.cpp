#include <cstring>

#include "support/MenuTestKit.h"
#include "game/widgets/MenuKeyBinding.h"
#include "game/widgets/MenuTextEntry.h"

using namespace InputCodes;

namespace {

using KeyRowTest = MenuTest;

TEST_F(KeyRowTest, HoveredRowTakesTheFirstKeyAndUnbindsItElsewhere) {
  int32_t* keys = global->configuration.keys;
  keys[Configuration::KEY_FIRE] = DIK_SPACE;
  keys[Configuration::KEY_LEFT] = DIK_LEFT;
  auto* left = new MenuKeyBinding(0, 0, 0, "Left", "", &keys[Configuration::KEY_LEFT]);
  screen->append(left);
  struct Step {
    bool over;
    int key;
    int32_t left, fire;
  };
  // Over the row: Space moves from fire to left; Escape stays with the
  // screen; off the row nothing is taken.
  const Step steps[] = {{true, DIK_SPACE, DIK_SPACE, 0},
                        {true, DIK_ESCAPE, DIK_SPACE, 0},
                        {false, DIK_Z, DIK_SPACE, 0},
                        {true, DIK_RCONTROL, DIK_RCONTROL, 0}};
  screen->bEscapable = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    pointAt(s.over ? 0.0f : 300.0f, s.over ? 0.0f : 250.0f);
    game.runFrames(1);
    pressNext(s.key);
    game.runFrames(2);
    EXPECT_EQ(keys[Configuration::KEY_LEFT], s.left);
    EXPECT_EQ(keys[Configuration::KEY_FIRE], s.fire);
  }
  EXPECT_EQ(clickSounds(), 0);
  EXPECT_EQ(game.screens()->getTop(), screen);
}

// Keys typed faster than the frames: a binding still takes one key, the
// lowest new code, whichever went down first.
TEST_F(KeyRowTest, TwoKeysDownInOneFrameBindTheLowerCode) {
  int32_t* keys = global->configuration.keys;
  keys[Configuration::KEY_FIRE] = DIK_SPACE;
  auto* fire = new MenuKeyBinding(0, 0, 0, "Fire", "", &keys[Configuration::KEY_FIRE]);
  screen->append(fire);
  pointAt(0, 0);
  game.runFrames(1);
  game.keyPress(game.frame(), DIK_S);
  game.keyPress(game.frame(), DIK_A);
  game.runFrames(3);
  EXPECT_EQ(keys[Configuration::KEY_FIRE], DIK_A);
}

using TextEntryTest = MenuTest;

TEST_F(TextEntryTest, TypedCharactersFromTheSetOnlyAndNeverPastTheBuffer) {
  EXPECT_EQ(MenuTextEntry::defaultAllowedCharacters().size(), 93u);
  struct Case {
    const char* start;
    std::vector<int> keys;  // negative: with Shift
    const char* result;
  };
  const Case cases[] = {
      {"", {DIK_A, DIK_SPACE, -DIK_B, DIK_1}, "a B1"},
      {"x", {-DIK_GRAVE, DIK_GRAVE, DIK_TAB, DIK_RETURN, DIK_NUMPADENTER}, "x"},  // "~", "`", Tab, Enter refused
      {"abcdef", {DIK_G}, "abcdef"},                                            // full: nothing added
      {"abcdef", {DIK_BACK, DIK_BACK, DIK_Z}, "abcdz"},                         // Backspace still works
      {"", {DIK_BACK}, ""},
      {"", {-DIK_RBRACKET, DIK_LBRACKET}, "}["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.start);
    auto* entry = new MenuTextEntry(0, 0, 0, "Name", "", buffer, 6);
    screen->append(entry);
    pointAt(0, 0);
    game.runFrames(1);
    // (Right Shift: Left Shift with the key left of 1 opens the console.)
    for (int k : c.keys) {
      if (k < 0) game.keyDown(game.frame(), DIK_RSHIFT);
      game.keyPress(game.frame() + 1, k < 0 ? -k : k);
      if (k < 0) game.keyUp(game.frame() + 2, DIK_RSHIFT);
      game.runFrames(3);
    }
    EXPECT_EQ(entry->text, c.result);
    EXPECT_STREQ(buffer, c.result);
    // maxLength + 1 bytes at most: the guard bytes are untouched.
    for (size_t i = 7; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
    entry->deleteMe = 1;
    game.runFrames(1);
  }
  EXPECT_EQ(clickSounds(), 0);
}

TEST_F(TextEntryTest, AStartingBufferLongerThanTheFieldIsCutAndAnUnterminatedOneNotOverrun) {
  char longer[] = "a much longer name";
  auto* entry = new MenuTextEntry(0, 0, 0, "Name", "", longer, 6);
  EXPECT_EQ(entry->text, "a much");
  delete entry;
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  entry = new MenuTextEntry(0, 0, 0, "Name", "", unterminated, 3);
  EXPECT_EQ(entry->text, "abc");
  screen->append(entry);
  pointAt(0, 0);
  game.runFrames(2);
  EXPECT_EQ(std::string(unterminated, 4), std::string("abc\0", 4));
}

TEST_F(TextEntryTest, TypedCharacterHookAndCursorOnlyWhileHoveredAndEnabled) {
  struct Recorder : MenuTextEntry {
    using MenuTextEntry::MenuTextEntry;
    void onCharTyped(char c) override { typed += c; }
    std::string typed;
  };
  char buffer[8] = "";
  auto* entry = new Recorder(0, 0, 0, "Chat", "", buffer, 2);
  screen->append(entry);
  pointAt(0, 0);
  game.runFrames(1);
  for (int k : {DIK_H, DIK_I, DIK_J, DIK_BACK, DIK_GRAVE}) {
    pressNext(k);
    game.runFrames(2);
  }
  EXPECT_EQ(entry->typed, "hij`");  // every typed character but Backspace, taken or not
  EXPECT_EQ(entry->text, "h");
  // The same keys in one frame: each of them, in the order it went down.
  entry->typed.clear();
  entry->text.clear();
  game.runFrames(game.typeFast(game.frame(), "hij\b`", 5) - game.frame() + 1);
  EXPECT_EQ(entry->typed, "hij`");
  EXPECT_EQ(entry->text, "h");
  // The cursor blinks four times a second while hovered.
  int shown = 0;
  for (int i = 0; i < 40; ++i) {
    game.runFrames(1);
    shown += entry->cursorVisible;
  }
  EXPECT_GT(shown, 10);
  EXPECT_LT(shown, 30);
  std::string path = shotNext("textentry.bmp");
  game.runFrames(1);
  EXPECT_TRUE(Picture(path).ok);
  pointAt(300, 250);
  for (int i = 0; i < 20; ++i) {
    game.runFrames(1);
    EXPECT_EQ(entry->cursorVisible, 0);
  }
  pointAt(0, 0);
  entry->disabled = 1;
  for (int i = 0; i < 20; ++i) {
    game.runFrames(1);
    EXPECT_EQ(entry->cursorVisible, 0);
  }
}

}  // namespace
