// Input devices: keyboard, mouse and joystick fed by window events into the
// 312-code key table, the scancode table, key names and typed characters.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "platform/InputCodes.h"
#include "platform/KeyboardLayout.h"
#include "platform/PlatformWindow.h"
#include "support/NullWindowHandler.h"
#include "support/TempDir.h"

// Last: the window system's headers define many plain names as macros.
#include <SDL_syswm.h>
#include <X11/extensions/XKB.h>

using namespace InputCodes;

namespace {

// A window and an engine whose input part listens to it; events are pushed
// into SDL's queue and reach the input through the window's event loop.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window.reset(PlatformWindow::create("input test", error));
    ASSERT_NE(window, nullptr) << error;
    new Kez();
    input = kez->input;
    ASSERT_NE(input, nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    delete kez;
    window.reset();
    if (virtualJoystick >= 0) SDL_JoystickDetachVirtual(virtualJoystick);
  }

  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void key(SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    push(e);
  }
  // The X event of a key press or release, as SDL passes it on before its
  // own key event, in a group of the keymap (from 0) as its state says.
  void x11Key(unsigned x11Code, bool down, int group = 0) {
    SDL_SysWMmsg msg = {};
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event.xkey.type = down ? KeyPress : KeyRelease;
    msg.msg.x11.event.xkey.keycode = x11Code;
    msg.msg.x11.event.xkey.state = XkbBuildCoreState(0, group);
    SDL_Event e = {};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    push(e);
  }
  void motion(int dx, int dy) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    push(e);
  }
  void button(uint8_t which, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
  }
  // One frame: the window's events, then the poll.
  void frame() {
    window->pumpEvents(handler);
    input->poll();
  }
  bool down(int code) const { return (input->keys[code] & 0x80) != 0; }
  std::string log() const { return readWholeFile(kez->logger->getPath()); }

  TempDir dir;
  ScopedEnv data{"U3_APP_DATA_PATH", dir.path().c_str()};
  NullWindowHandler handler;
  std::unique_ptr<PlatformWindow> window;
  KezInput* input = nullptr;
  int virtualJoystick = -1;
};

}  // namespace

TEST_F(InputTest, KeysAreNewlyPressedInExactlyOneFrame) {
  key(SDL_SCANCODE_A, true);
  frame();  // the first poll acquires the keyboard and still sees nothing
  EXPECT_FALSE(down(DIK_A));
  frame();
  EXPECT_TRUE(down(DIK_A));
  EXPECT_EQ(input->firstNewKey(), DIK_A);
  frame();
  EXPECT_TRUE(down(DIK_A));
  EXPECT_EQ(input->firstNewKey(), 0);

  // Two keys in one frame: the lower code is the first new key.
  key(SDL_SCANCODE_B, true);
  key(SDL_SCANCODE_LSHIFT, true);
  frame();
  EXPECT_EQ(input->firstNewKey(), DIK_LSHIFT);
  EXPECT_EQ(input->keyToAscii(DIK_A), 'A');
  key(SDL_SCANCODE_LSHIFT, false);
  key(SDL_SCANCODE_A, false);
  frame();
  EXPECT_FALSE(down(DIK_A));
  EXPECT_FALSE(down(DIK_LSHIFT));
  EXPECT_EQ(input->keyToAscii(DIK_A), 'a');
  // Extended keys land at 0x80 + code.
  key(SDL_SCANCODE_RCTRL, true);
  key(SDL_SCANCODE_UP, true);
  frame();
  EXPECT_TRUE(down(DIK_RCONTROL));
  EXPECT_TRUE(down(DIK_UP));
  EXPECT_EQ(input->firstNewKey(), DIK_RCONTROL);
}

// A German layout set, then the system says its keymap changed: the next
// character reads the system's layout again, which without a display is the
// US one, and the log names it.
TEST_F(InputTest, AKeymapChangeReadsTheSystemsLayoutAgain) {
  frame();  // acquires the keyboard
  input->setKeyboardLayout(*KeyboardLayout::fromNames("de"));
  key(SDL_SCANCODE_Y, true);
  frame();
  EXPECT_EQ(input->firstNewCharacter(), 'z');
  key(SDL_SCANCODE_Y, false);
  frame();
  SDL_Event changed = {};
  changed.type = SDL_KEYMAPCHANGED;
  push(changed);
  key(SDL_SCANCODE_Y, true);
  frame();
  EXPECT_EQ(input->firstNewCharacter(), 'y');
  EXPECT_NE(log().find("KezInput::keyboardLayout(): Keyboard layout: US (built in).\r\n"), std::string::npos);
}

// A key's code is its place on the keyboard, which the X key code of the
// window system's event before SDL's key event names, whatever scancode SDL
// gives the key: the German ^ key (which the Controls page once bound as
// APOSTROPHE), a Caps Lock key made a Control key, Alt and Windows keys
// swapped. A key whose X code has no place in the keymap, and every key
// without a keymap, keep SDL's scancode.
TEST_F(InputTest, KeysTakeTheCodeOfTheirPlaceWhateverScancodeSdlGives) {
  frame();  // acquires the keyboard
  const auto german = KeyboardLayout::fromNames("de");
  ASSERT_TRUE(german);
  const struct {
    bool keymap;
    unsigned x11Code;
    SDL_Scancode scancode;
    int code;
  } cases[] = {
      {true, 49, SDL_SCANCODE_APOSTROPHE, DIK_GRAVE},  {true, 48, SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
      {true, 66, SDL_SCANCODE_LCTRL, DIK_CAPITAL},     {true, 64, SDL_SCANCODE_LGUI, DIK_LMENU},
      {true, 133, SDL_SCANCODE_LALT, DIK_LWIN},        {true, 111, SDL_SCANCODE_UP, DIK_UP},
      {true, 120, SDL_SCANCODE_F13, DIK_F13},          {false, 49, SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("X key " + std::to_string(c.x11Code) + (c.keymap ? " German" : " built-in US"));
    input->setKeyboardLayout(c.keymap ? *german : KeyboardLayout());
    x11Key(c.x11Code, true);
    key(c.scancode, true);
    frame();
    EXPECT_EQ(input->firstNewKey(), c.code);
    for (int code = 1; code < 256; ++code) EXPECT_EQ(down(code), code == c.code) << code;
    x11Key(c.x11Code, false);
    key(c.scancode, false);
    frame();
    for (int code = 1; code < 256; ++code) EXPECT_FALSE(down(code)) << code;
  }
}

// Two layouts in one keymap ("us,ru"), switched with Alt+Shift: a switch
// changes the group the X key events carry, not the keymap. Started in the
// Russian group, the keys of a, b, c and 1 type only "1" (Cyrillic letters
// are not in the game's code page, so they type nothing a name takes); after
// the switch to US they type "abc1", after the switch back "1" again. Each
// key keeps its code of place in both groups.
TEST_F(InputTest, TypingFollowsTheGroupEachKeyGoesDownIn) {
  frame();  // acquires the keyboard
  const auto usRu = KeyboardLayout::fromNames("us,ru");
  ASSERT_TRUE(usRu);
  input->setKeyboardLayout(*usRu, 1);
  // X key codes of a, b, c, 1 and of left Alt and left Shift.
  const unsigned letters[] = {38, 56, 54, 10};
  const unsigned alt = 64, shift = 50;
  int group = 1;
  auto typeLetters = [&]() {
    std::string typed;
    std::vector<int> codes;
    for (unsigned x : letters) {
      x11Key(x, true, group);
      key(SDL_SCANCODE_A, true);  // SDL's scancode plays no part
      frame();
      codes.push_back(input->firstNewKey());
      if (char c = input->firstNewCharacter()) typed += c;
      x11Key(x, false, group);
      key(SDL_SCANCODE_A, false);
      frame();
    }
    EXPECT_EQ(codes, (std::vector<int>{DIK_A, DIK_B, DIK_C, DIK_1}));
    return typed;
  };
  // The group locks on the Shift press; its release already carries the new one.
  auto switchGroup = [&]() {
    x11Key(alt, true, group);
    x11Key(shift, true, group);
    group = 1 - group;
    x11Key(shift, false, group);
    x11Key(alt, false, group);
    frame();
    frame();
  };
  EXPECT_EQ(typeLetters(), "1");
  switchGroup();
  EXPECT_EQ(input->keyboardGroup(), 0);
  EXPECT_EQ(typeLetters(), "abc1");
  switchGroup();
  EXPECT_EQ(typeLetters(), "1");

  // A key types in the group it went down in, though the group changes
  // before the frame that shows it: a in US, then b in Russian.
  x11Key(38, true, 0);
  x11Key(56, true, 1);
  frame();
  EXPECT_EQ(input->firstNewCharacter(), 'a');
  EXPECT_EQ(input->keyToAscii(DIK_B), 0);
  x11Key(38, false, 1);
  x11Key(56, false, 1);
  frame();
  // Keys with no X event (a script's) type in the group in effect, and a
  // script finds its keys there: in Russian the US slash key types '.'.
  int code = 0;
  bool shifted = false;
  EXPECT_FALSE(input->keyFor('a', code, shifted));
  ASSERT_TRUE(input->keyFor('.', code, shifted));
  EXPECT_EQ(code, DIK_SLASH);
  key(SDL_SCANCODE_SLASH, true);
  frame();
  EXPECT_EQ(input->firstNewCharacter(), '.');
}

// The input method keeps the X press of a dead key (and of the key composed
// with it) to itself, so SDL's key event comes alone and its scancode gives
// the code; the key's release, which has its X event, releases that code
// too, so that no key stays down. SDL drops the release of one of two keys
// it gives the same scancode; its X event still releases it.
TEST_F(InputTest, APressWithoutItsXEventIsReleasedWithTheKey) {
  frame();  // acquires the keyboard
  input->setKeyboardLayout(*KeyboardLayout::fromNames("de"));
  const struct {
    SDL_Scancode scancode;
    int code;
  } pressed[] = {{SDL_SCANCODE_GRAVE, DIK_GRAVE}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE}};
  for (const auto& p : pressed) {
    SCOPED_TRACE(p.code);
    key(p.scancode, true);
    frame();
    EXPECT_EQ(input->firstNewKey(), p.code);
    x11Key(49, false);
    key(p.scancode, false);
    frame();
    EXPECT_FALSE(down(DIK_GRAVE));
    EXPECT_FALSE(down(DIK_APOSTROPHE));
  }

  // Caps Lock made a Control key, then the Control key itself.
  x11Key(66, true);
  key(SDL_SCANCODE_LCTRL, true);
  x11Key(37, true);
  key(SDL_SCANCODE_LCTRL, true);
  frame();
  EXPECT_TRUE(down(DIK_CAPITAL));
  EXPECT_TRUE(down(DIK_LCONTROL));
  x11Key(66, false);
  key(SDL_SCANCODE_LCTRL, false);
  frame();
  EXPECT_FALSE(down(DIK_CAPITAL));
  EXPECT_TRUE(down(DIK_LCONTROL));
  x11Key(37, false);
  frame();
  EXPECT_FALSE(down(DIK_LCONTROL));
}

// Fast typing: Shift and a letter going down between the same two frames give
// the capital, whichever Shift, whichever comes first in the queue, and
// whether Shift's code lies below the letter's (it is then the first new key).
TEST_F(InputTest, ShiftAndALetterDownInOneFrameTypeTheCapital) {
  frame();  // acquires the keyboard
  const struct {
    SDL_Scancode letter;
    char capital;
    SDL_Scancode shift;
    bool shiftFirst;
  } rounds[] = {
      {SDL_SCANCODE_B, 'B', SDL_SCANCODE_LSHIFT, true},  {SDL_SCANCODE_O, 'O', SDL_SCANCODE_LSHIFT, false},
      {SDL_SCANCODE_Z, 'Z', SDL_SCANCODE_LSHIFT, false}, {SDL_SCANCODE_M, 'M', SDL_SCANCODE_LSHIFT, true},
      {SDL_SCANCODE_N, 'N', SDL_SCANCODE_RSHIFT, true},  {SDL_SCANCODE_A, 'A', SDL_SCANCODE_RSHIFT, false},
      {SDL_SCANCODE_Q, 'Q', SDL_SCANCODE_LSHIFT, true},  {SDL_SCANCODE_X, 'X', SDL_SCANCODE_RSHIFT, true},
      {SDL_SCANCODE_C, 'C', SDL_SCANCODE_LSHIFT, false}, {SDL_SCANCODE_V, 'V', SDL_SCANCODE_RSHIFT, false},
  };
  int capitals = 0;
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.capital);
    if (r.shiftFirst) key(r.shift, true);
    key(r.letter, true);
    if (!r.shiftFirst) key(r.shift, true);
    frame();
    capitals += input->firstNewCharacter() == r.capital;
    frame();  // held: nothing new
    EXPECT_EQ(input->firstNewCharacter(), 0);
    key(r.letter, false);
    key(r.shift, false);
    frame();
  }
  EXPECT_EQ(capitals, 10);
  // Without Shift the letter is small; Shift alone types nothing.
  key(SDL_SCANCODE_B, true);
  frame();
  EXPECT_EQ(input->firstNewCharacter(), 'b');
  key(SDL_SCANCODE_B, false);
  key(SDL_SCANCODE_LSHIFT, true);
  frame();
  EXPECT_EQ(input->firstNewCharacter(), 0);
}

// A key or button pressed and released between two frames (a quick tap while
// typing a name) is down in exactly the next frame and up in the one after.
TEST_F(InputTest, ATapBetweenTwoFramesIsDownForExactlyOneFrame) {
  frame();  // acquires the devices
  int keyFrames = 0, keyPresses = 0, buttonFrames = 0, buttonPresses = 0;
  for (int tap = 0; tap < 10; ++tap) {
    key(SDL_SCANCODE_N, true);
    key(SDL_SCANCODE_N, false);
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
    for (int f = 0; f < 3; ++f) {
      frame();
      keyFrames += down(DIK_N);
      keyPresses += input->firstNewKey() == DIK_N;
      buttonFrames += (input->mouseState.rgbButtons[0] & 0x80) != 0;
      buttonPresses += input->anyMouseButtonPressed();
    }
  }
  EXPECT_EQ(keyFrames, 10);
  EXPECT_EQ(keyPresses, 10);
  EXPECT_EQ(buttonFrames, 10);
  EXPECT_EQ(buttonPresses, 10);

  // A key held over a release and a new press is seen up for one frame, then
  // pressed again; key repeats while it is held change nothing.
  key(SDL_SCANCODE_M, true);
  frame();
  ASSERT_TRUE(down(DIK_M));
  key(SDL_SCANCODE_M, false);
  key(SDL_SCANCODE_M, true);
  SDL_Event repeat = {};
  repeat.type = SDL_KEYDOWN;
  repeat.key.state = SDL_PRESSED;
  repeat.key.repeat = 1;
  repeat.key.keysym.scancode = SDL_SCANCODE_M;
  push(repeat);
  frame();
  EXPECT_FALSE(down(DIK_M));
  frame();
  EXPECT_TRUE(down(DIK_M));
  EXPECT_EQ(input->firstNewKey(), DIK_M);
  frame();
  EXPECT_TRUE(down(DIK_M));
  EXPECT_EQ(input->firstNewKey(), 0);
}

// Typing faster than the frames: every key that went down since the
// previous frame is typed, in the order it went down, with the Shift keys and
// the keymap group of its own moment; what went down before the window lost
// the keyboard is not.
TEST_F(InputTest, EveryKeyDownSinceThePreviousFrameIsTypedInOrder) {
  frame();  // acquires the keyboard
  const auto usDe = KeyboardLayout::fromNames("us,de");
  ASSERT_TRUE(usDe);
  enum Kind { DOWN, UP, REPEAT, X_DOWN, X_UP, FOCUS_LOST, FOCUS_GAINED };
  struct Step {
    Kind kind;
    int key = 0;  // an SDL scancode, or an X key code
    int group = 0;
  };
  // X key codes of the Y key and of left Shift.
  constexpr int X_Y = 29, X_SHIFT = 50;
  const struct {
    const char* what;
    bool german;  // the keymap "us,de" instead of the built-in US layout
    std::vector<Step> held;  // a frame before, not looked at
    std::vector<Step> steps;
    const char* typed;  // in this frame and the next
  } cases[] = {
      {"two keys", false, {}, {{DOWN, SDL_SCANCODE_A}, {DOWN, SDL_SCANCODE_B}}, "ab"},
      {"two keys, the higher code first", false, {}, {{DOWN, SDL_SCANCODE_B}, {DOWN, SDL_SCANCODE_A}}, "ba"},
      {"Shift for the first key only",
       false,
       {},
       {{DOWN, SDL_SCANCODE_LSHIFT}, {DOWN, SDL_SCANCODE_Y}, {UP, SDL_SCANCODE_LSHIFT}, {DOWN, SDL_SCANCODE_7}},
       "Y7"},
      {"Shift for the second key only",
       false,
       {},
       {{DOWN, SDL_SCANCODE_B}, {DOWN, SDL_SCANCODE_RSHIFT}, {DOWN, SDL_SCANCODE_9}},
       "b("},
      {"a key down and up within the frame", false, {}, {{DOWN, SDL_SCANCODE_N}, {UP, SDL_SCANCODE_N}}, "n"},
      {"a key tapped twice within the frame",
       false,
       {},
       {{DOWN, SDL_SCANCODE_N}, {UP, SDL_SCANCODE_N}, {DOWN, SDL_SCANCODE_N}, {UP, SDL_SCANCODE_N}},
       "nn"},
      {"a held key's repeats", false, {{DOWN, SDL_SCANCODE_M}}, {{REPEAT, SDL_SCANCODE_M}, {REPEAT, SDL_SCANCODE_M}}, ""},
      {"a held key's repeats from X",
       true,
       {{X_DOWN, X_Y, 0}},
       {{X_DOWN, X_Y, 0}, {X_DOWN, X_Y, 1}},
       ""},
      {"the group of each key's moment",
       true,
       {},
       {{X_DOWN, X_SHIFT, 1}, {X_DOWN, X_Y, 1}, {X_UP, X_SHIFT, 1}, {X_UP, X_Y, 1}, {X_DOWN, X_Y, 0}},
       "Zy"},
      {"presses before a focus loss",
       false,
       {},
       {{DOWN, SDL_SCANCODE_A}, {DOWN, SDL_SCANCODE_B}, {FOCUS_LOST}, {FOCUS_GAINED}, {DOWN, SDL_SCANCODE_C}},
       "c"},
  };
  auto play = [&](const std::vector<Step>& steps) {
    for (const Step& st : steps) {
      switch (st.kind) {
        case DOWN:
        case UP:
          key(SDL_Scancode(st.key), st.kind == DOWN);
          break;
        case REPEAT: {
          SDL_Event e = {};
          e.type = SDL_KEYDOWN;
          e.key.state = SDL_PRESSED;
          e.key.repeat = 1;
          e.key.keysym.scancode = SDL_Scancode(st.key);
          push(e);
          break;
        }
        case X_DOWN:
        case X_UP:
          x11Key(unsigned(st.key), st.kind == X_DOWN, st.group);
          break;
        case FOCUS_LOST:
        case FOCUS_GAINED: {
          SDL_Event e = {};
          e.type = SDL_WINDOWEVENT;
          e.window.event = st.kind == FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
          push(e);
          break;
        }
      }
    }
  };
  auto releaseEverything = [&]() {
    play({{FOCUS_LOST}, {FOCUS_GAINED}});
    for (int f = 0; f < 3; ++f) frame();
    for (int code = 1; code < 256; ++code) ASSERT_FALSE(down(code)) << code;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    input->setKeyboardLayout(c.german ? *usDe : KeyboardLayout());
    play(c.held);
    frame();
    play(c.steps);
    frame();
    std::string typed = input->typedText();
    frame();
    typed += input->typedText();
    EXPECT_EQ(typed, c.typed);
    releaseEverything();
  }

  // The keys themselves, for what needs more than the characters: the
  // console's key is the grave key with left Shift down, not right.
  input->setKeyboardLayout(KeyboardLayout());
  play({{DOWN, SDL_SCANCODE_LSHIFT}, {DOWN, SDL_SCANCODE_GRAVE}, {UP, SDL_SCANCODE_GRAVE}, {UP, SDL_SCANCODE_LSHIFT},
        {DOWN, SDL_SCANCODE_RSHIFT}, {DOWN, SDL_SCANCODE_GRAVE}});
  frame();
  std::vector<std::tuple<int, char, bool>> keys;
  for (const KezInput::TypedKey& k : input->typedKeys()) keys.emplace_back(k.code, k.character, k.leftShift);
  EXPECT_EQ(keys, (std::vector<std::tuple<int, char, bool>>{
                      {DIK_LSHIFT, 0, true}, {DIK_GRAVE, '~', true}, {DIK_RSHIFT, 0, false}, {DIK_GRAVE, '~', false}}));
  releaseEverything();

  // A program that stalls keeps a bounded number of presses: the first ones
  // of text, and past them the Return that ends a line, up to a bound of
  // their own.
  for (size_t i = 0; i < KezInput::MAX_TYPED_KEYS + 50; ++i) {
    key(i % 2 ? SDL_SCANCODE_B : SDL_SCANCODE_A, true);
    key(i % 2 ? SDL_SCANCODE_B : SDL_SCANCODE_A, false);
  }
  for (size_t i = 0; i < KezInput::MAX_TYPED_COMMANDS + 10; ++i) {
    key(SDL_SCANCODE_RETURN, true);
    key(SDL_SCANCODE_RETURN, false);
    key(SDL_SCANCODE_BACKSPACE, true);
    key(SDL_SCANCODE_BACKSPACE, false);
  }
  frame();
  ASSERT_EQ(input->typedKeys().size(), KezInput::MAX_TYPED_KEYS + KezInput::MAX_TYPED_COMMANDS);
  std::string characters;
  for (const KezInput::TypedKey& k : input->typedKeys()) characters += k.character;
  EXPECT_EQ(characters.substr(0, 4), "abab");
  EXPECT_EQ(characters.substr(KezInput::MAX_TYPED_KEYS), std::string(KezInput::MAX_TYPED_COMMANDS, '\r'));
  frame();
  EXPECT_TRUE(input->typedKeys().empty());
}

// Whose each press is: the game's unless the console or a chat line takes it
// (claimTyped); one kept past the bound of a frame's presses is nobody's
// unless taken, and a dropped one is nobody's. A key counts for the game
// (downForGame, newlyDownForGame) by the owner of the press that put it down
// last, for as long as it stays down; a joystick code is always the game's.
TEST_F(InputTest, EachPressHasOneOwnerAndAKeyFollowsItsLastPress) {
  // With a joystick, so that its codes are read.
  delete kez;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  virtualJoystick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
  ASSERT_GE(virtualJoystick, 0) << SDL_GetError();
  new Kez();
  input = kez->input;
  ASSERT_NE(input->joystickDevice, nullptr);
  const SDL_JoystickID joystick = SDL_JoystickInstanceID(input->joystickDevice);
  const auto joyButton = [&](int which, bool isDown) {
    SDL_Event e = {};
    e.type = isDown ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = joystick;
    e.jbutton.button = uint8_t(which);
    push(e);
  };
  frame();  // acquires the devices

  using Owner = KezInput::KeyOwner;
  constexpr size_t BOUND = KezInput::MAX_TYPED_KEYS;
  // The presses a frame keeps, all of them text: z and x in turn.
  const auto fill = [&] {
    for (size_t i = 0; i < BOUND; ++i) {
      key(i % 2 ? SDL_SCANCODE_X : SDL_SCANCODE_Z, true);
      key(i % 2 ? SDL_SCANCODE_X : SDL_SCANCODE_Z, false);
    }
  };
  struct Step {
    std::function<void()> events;  // before the frame's poll
    int claim;                     // the index in typedKeys a chat line takes, or -1
    Owner owner;                   // then: pressOwner(code)
    bool forGame, newlyForGame;    // downForGame(code), newlyDownForGame(code)
  };
  // A key going down and up in this order; after the presses a frame
  // keeps, a key going down.
  const auto keyGoes = [this](SDL_Scancode scancode, std::vector<bool> downs) -> std::function<void()> {
    return [this, scancode, downs] {
      for (bool d : downs) key(scancode, d);
    };
  };
  const auto afterFill = [this, &fill](SDL_Scancode scancode) -> std::function<void()> {
    return [this, &fill, scancode] {
      fill();
      key(scancode, true);
    };
  };
  const auto none = [] {};
  const SDL_Scancode keyA = SDL_SCANCODE_A, keyQ = SDL_SCANCODE_Q, keyEscape = SDL_SCANCODE_ESCAPE;
  const struct {
    const char* what;
    int code;
    std::vector<Step> steps;  // one frame each
  } cases[] = {
      {"a press taken, then one of the game's in the same frame",
       DIK_A,
       {{keyGoes(keyA, {true, false, true}), 0, Owner::GAME, true, true},
        {none, -1, Owner::GAME, false, false},  // the table shows one change a frame
        {none, -1, Owner::GAME, true, true},
        {keyGoes(keyA, {false}), -1, Owner::GAME, false, false}}},
      {"a press of the game's, then one taken in the same frame",
       DIK_A,
       {{keyGoes(keyA, {true, false, true}), 1, Owner::CHAT, false, false},
        {none, -1, Owner::CHAT, false, false},
        {none, -1, Owner::CHAT, false, false},
        {keyGoes(keyA, {false}), -1, Owner::CHAT, false, false}}},
      {"a press taken, held, then one of the game's in a later frame",
       DIK_A,
       {{keyGoes(keyA, {true}), 0, Owner::CHAT, false, false},
        {none, -1, Owner::CHAT, false, false},
        {keyGoes(keyA, {false}), -1, Owner::CHAT, false, false},
        {keyGoes(keyA, {true}), -1, Owner::GAME, true, true},
        {keyGoes(keyA, {false}), -1, Owner::GAME, false, false}}},
      {"a joystick button beside a press taken",
       KezInput::KEY_JOY_BUTTON0 + 3,
       {{[&] {
           key(keyA, true);
           joyButton(3, true);
         },
         0, Owner::GAME, true, true},
        {none, -1, Owner::GAME, true, false},
        {[&] {
           key(keyA, false);
           joyButton(3, false);
         },
         -1, Owner::GAME, false, false}}},
      {"a press dropped past the bound",
       DIK_Q,
       {{afterFill(keyQ), -1, Owner::NOBODY, false, false},
        {none, -1, Owner::NOBODY, false, false},
        {keyGoes(keyQ, {false}), -1, Owner::NOBODY, false, false},
        {keyGoes(keyQ, {true}), -1, Owner::GAME, true, true},
        {keyGoes(keyQ, {false}), -1, Owner::GAME, false, false}}},
      {"a press taken, a later press of its key dropped",
       DIK_Q,
       {{[&] {
           keyGoes(keyQ, {true, false})();
           afterFill(keyQ)();
         },
         0, Owner::NOBODY, false, false}}},
      {"a press kept past the bound",
       DIK_ESCAPE,
       {{afterFill(keyEscape), -1, Owner::NOBODY, false, false},
        {none, -1, Owner::NOBODY, false, false},
        {keyGoes(keyEscape, {false}), -1, Owner::NOBODY, false, false}}},
      {"a press kept past the bound, taken by a line",
       DIK_ESCAPE,
       {{afterFill(keyEscape), int(BOUND), Owner::CHAT, false, false},
        {keyGoes(keyEscape, {false}), -1, Owner::CHAT, false, false},
        {keyGoes(keyEscape, {true}), -1, Owner::GAME, true, true}}},
  };
  const auto releaseEverything = [&] {
    for (SDL_WindowEventID event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
      SDL_Event e = {};
      e.type = SDL_WINDOWEVENT;
      e.window.event = event;
      push(e);
    }
    for (int f = 0; f < 3; ++f) frame();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& st = c.steps[i];
      st.events();
      frame();
      if (st.claim >= 0) {
        ASSERT_LT(size_t(st.claim), input->typedKeys().size());
        input->claimTyped(size_t(st.claim), Owner::CHAT);
        EXPECT_EQ(input->typedKeys()[size_t(st.claim)].owner, Owner::CHAT);
      }
      EXPECT_EQ(input->pressOwner(c.code), st.owner);
      EXPECT_EQ(input->downForGame(c.code), st.forGame);
      EXPECT_EQ(input->newlyDownForGame(c.code), st.newlyForGame);
    }
    releaseEverything();
  }

  // What reads the game's presses reads none of nobody's: a press past the
  // bound is kept as nobody's, a text press there is dropped.
  fill();
  key(SDL_SCANCODE_ESCAPE, true);
  key(SDL_SCANCODE_1, true);
  frame();
  ASSERT_EQ(input->typedKeys().size(), BOUND + 1);
  const KezInput::TypedKey& escape = input->typedKeys().back();
  EXPECT_EQ(escape.code, DIK_ESCAPE);
  EXPECT_TRUE(escape.pastBound);
  EXPECT_EQ(escape.owner, Owner::NOBODY);
  EXPECT_FALSE(input->typedKeys().front().pastBound);
  EXPECT_EQ(input->typedKeys().front().owner, Owner::GAME);
  EXPECT_EQ(input->firstNewKey(), DIK_Z);
  EXPECT_EQ(input->firstNewCharacter(), 'z');
  std::string zx;
  for (size_t i = 0; i < BOUND; ++i) zx += i % 2 ? 'x' : 'z';
  EXPECT_EQ(input->typedText(), zx);
}

TEST_F(InputTest, MouseMotionIsScaledAndThePointerStaysInTheView) {
  input->mouseSensitivity = 0.5;
  frame();  // acquires the mouse
  EXPECT_FLOAT_EQ(input->mousePosition.x, 400.0f);
  EXPECT_FLOAT_EQ(input->mousePosition.y, 300.0f);

  motion(10, 4);
  motion(2, 0);
  SDL_Event wheel = {};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  push(wheel);
  frame();
  EXPECT_EQ(input->mouseState.lX, 12);
  EXPECT_EQ(input->mouseState.lY, 4);
  EXPECT_EQ(input->mouseState.lZ, WHEEL_DELTA);
  // Moving the mouse toward the user (positive y counts) lowers the pointer.
  EXPECT_FLOAT_EQ(input->mouseDelta.x, 6.0f);
  EXPECT_FLOAT_EQ(input->mouseDelta.y, -2.0f);
  EXPECT_FLOAT_EQ(input->mouseDelta.z, 60.0f);
  EXPECT_FLOAT_EQ(input->mousePosition.x, 406.0f);
  EXPECT_FLOAT_EQ(input->mousePosition.y, 298.0f);

  frame();  // no motion: no delta
  EXPECT_FLOAT_EQ(input->mouseDelta.x, 0.0f);

  motion(5000, -5000);
  frame();
  EXPECT_FLOAT_EQ(input->mousePosition.x, 800.0f);
  EXPECT_FLOAT_EQ(input->mousePosition.y, 600.0f);
  EXPECT_EQ(input->bMouseReleased, 0);
}

TEST_F(InputTest, MouseButtonsInOrderLeftRightMiddleSide) {
  frame();
  const struct {
    uint8_t sdl;
    int index;
  } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3}};
  for (const auto& c : cases) {
    button(c.sdl, true);
    frame();
    EXPECT_EQ(input->mouseState.rgbButtons[c.index], 0x80) << c.index;
    EXPECT_TRUE(input->anyMouseButtonPressed()) << c.index;
    frame();
    EXPECT_FALSE(input->anyMouseButtonPressed()) << c.index;
    button(c.sdl, false);
    frame();
    EXPECT_EQ(input->mouseState.rgbButtons[c.index], 0) << c.index;
  }
  // The mouse codes of the key table are never pressed.
  for (int code = KezInput::KEY_MOUSE_UP; code < KezInput::KEY_CODES; ++code) EXPECT_FALSE(down(code));
}

TEST_F(InputTest, LeavingTheViewInAWindowHandsTheMouseOverAndAClickTakesItBack) {
  KezGraphics* graphics = kez->pKezGraphics;
  ASSERT_NE(graphics, nullptr);
  graphics->bFullScreen = 0;
  input->bReleaseMouseAtEdge = 1;
  frame();
  motion(-1000, 0);
  frame();
  EXPECT_EQ(input->bMouseReleased, 1);
  EXPECT_FLOAT_EQ(input->mousePosition.x, 0.0f);
  EXPECT_FLOAT_EQ(input->mouseDelta.x, 0.0f);
  // Released: motion is the system cursor's, not the game's.
  motion(50, 0);
  frame();
  EXPECT_FLOAT_EQ(input->mousePosition.x, 0.0f);

  // A click at window pixel (400, 150) on a 1600 x 1200 display of the 800 x
  // 600 view: the pointer goes to (200, 525) in view units, y upward.
  graphics->screenWidth = 1600;
  graphics->screenHeight = 1200;
  input->setMousePosition(true, Vector3(400, 150, 0));
  EXPECT_EQ(input->bMouseReleased, 0);
  EXPECT_FLOAT_EQ(input->mousePosition.x, 200.0f);
  EXPECT_FLOAT_EQ(input->mousePosition.y, 525.0f);
  motion(4, 0);
  frame();
  EXPECT_FLOAT_EQ(input->mousePosition.x, 204.0f);

  // Full screen: the pointer stops at the edge and the mouse stays in the game.
  graphics->bFullScreen = 1;
  motion(100000, 0);
  frame();
  EXPECT_FLOAT_EQ(input->mousePosition.x, 800.0f);
  EXPECT_EQ(input->bMouseReleased, 0);
}

TEST_F(InputTest, WithoutAJoystickItsCodesStayReleased) {
  // The machine's own game controllers would be found first.
  if (input->joystickDevice) GTEST_SKIP() << "a joystick is attached to this machine";
  // No joystick, or one that could not be opened: either way it is said.
  std::string text = log();
  EXPECT_TRUE(text.find("KezInput::KezInput(): Did not find any joysticks.") != std::string::npos ||
              text.find("KezInput::KezInput(): Joystick initialization failed. Removing joystick...") !=
                  std::string::npos)
      << text;
  SDL_Event e = {};
  e.type = SDL_JOYBUTTONDOWN;
  e.jbutton.button = 0;
  push(e);
  frame();
  frame();
  for (int code = KezInput::KEY_JOY_UP; code < KezInput::KEY_MOUSE_UP; ++code) EXPECT_FALSE(down(code)) << code;
}

TEST(InputJoystick, AxesPastTheDeadZoneAndButtonsBecomeKeys) {
  TempDir dir;
  ScopedEnv data("U3_APP_DATA_PATH", dir.path().c_str());
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  std::string error;
  std::unique_ptr<PlatformWindow> window(PlatformWindow::create("joystick test", error));
  ASSERT_NE(window, nullptr) << error;
  new Kez();
  KezInput* input = kez->input;
  ASSERT_NE(input->joystickDevice, nullptr);
  EXPECT_NE(readWholeFile(kez->logger->getPath()).find("KezInput::enumerateCallback(): Using joystick: "), std::string::npos);
  SDL_JoystickID id = SDL_JoystickInstanceID(input->joystickDevice);
  NullWindowHandler handler;
  auto axis = [&](uint8_t which, int16_t value) {
    SDL_Event e = {};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = id;
    e.jaxis.axis = which;
    e.jaxis.value = value;
    SDL_PushEvent(&e);
  };
  auto frame = [&]() {
    window->pumpEvents(handler);
    input->poll();
  };
  auto isDown = [&](int code) { return (input->keys[code] & 0x80) != 0; };
  frame();  // acquires

  // Default dead zone 0.2: 9% of the travel is nothing, 60% is a direction.
  axis(0, 3000);
  axis(1, -20000);
  frame();
  EXPECT_FALSE(isDown(KezInput::KEY_JOY_RIGHT));
  EXPECT_FALSE(isDown(KezInput::KEY_JOY_LEFT));
  EXPECT_TRUE(isDown(KezInput::KEY_JOY_UP));
  EXPECT_FALSE(isDown(KezInput::KEY_JOY_DOWN));
  EXPECT_LT(input->joystickState.lY, 0);
  EXPECT_GE(input->joystickState.lY, -KezInput::JOYSTICK_RANGE);

  axis(0, -32768);
  axis(1, 32767);
  SDL_Event b = {};
  b.type = SDL_JOYBUTTONDOWN;
  b.jbutton.which = id;
  b.jbutton.button = 31;
  SDL_PushEvent(&b);
  frame();
  EXPECT_TRUE(isDown(KezInput::KEY_JOY_LEFT));
  EXPECT_TRUE(isDown(KezInput::KEY_JOY_DOWN));
  EXPECT_EQ(input->joystickState.lX, -KezInput::JOYSTICK_RANGE);
  EXPECT_TRUE(isDown(KezInput::KEY_JOY_BUTTON0 + 31));
  EXPECT_EQ(input->firstNewKey(), KezInput::KEY_JOY_DOWN);

  delete kez;
  window.reset();
  SDL_JoystickDetachVirtual(index);
}

TEST(InputCodes, ScancodeTableAndNames) {
  const struct {
    SDL_Scancode scancode;
    int code;
    const char* name;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01, "ESCAPE"},     {SDL_SCANCODE_A, 0x1E, "A"},
      {SDL_SCANCODE_Z, 0x2C, "Z"},               {SDL_SCANCODE_Q, 0x10, "Q"},
      {SDL_SCANCODE_1, 0x02, "1"},               {SDL_SCANCODE_0, 0x0B, "0"},
      {SDL_SCANCODE_F1, 0x3B, "F1"},             {SDL_SCANCODE_F10, 0x44, "F10"},
      {SDL_SCANCODE_F11, 0x57, "F11"},           {SDL_SCANCODE_F12, 0x58, "F12"},
      {SDL_SCANCODE_UP, 0xC8, "UP"},             {SDL_SCANCODE_DOWN, 0xD0, "DOWN"},
      {SDL_SCANCODE_LEFT, 0xCB, "LEFT"},         {SDL_SCANCODE_RIGHT, 0xCD, "RIGHT"},
      {SDL_SCANCODE_KP_0, 0x52, "NUMPAD0"},      {SDL_SCANCODE_KP_5, 0x4C, "NUMPAD5"},
      {SDL_SCANCODE_KP_ENTER, 0x9C, "NUMPADENTER"}, {SDL_SCANCODE_KP_DIVIDE, 0xB5, "DIVIDE"},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37, "MULTIPLY"}, {SDL_SCANCODE_KP_MINUS, 0x4A, "SUBTRACT"},
      {SDL_SCANCODE_KP_PLUS, 0x4E, "ADD"},       {SDL_SCANCODE_KP_PERIOD, 0x53, "DECIMAL"},
      {SDL_SCANCODE_LSHIFT, 0x2A, "LSHIFT"},     {SDL_SCANCODE_RSHIFT, 0x36, "RSHIFT"},
      {SDL_SCANCODE_LCTRL, 0x1D, "LCONTROL"},    {SDL_SCANCODE_RCTRL, 0x9D, "RCONTROL"},
      {SDL_SCANCODE_LALT, 0x38, "LALT"},         {SDL_SCANCODE_RALT, 0xB8, "RALT"},
      {SDL_SCANCODE_LGUI, 0xDB, "LWIN"},         {SDL_SCANCODE_RGUI, 0xDC, "RWIN"},
      {SDL_SCANCODE_APPLICATION, 0xDD, "APPS"},  {SDL_SCANCODE_PAUSE, 0xC5, "PAUSE"},
      {SDL_SCANCODE_PRINTSCREEN, 0xB7, "SYSRQ"}, {SDL_SCANCODE_INSERT, 0xD2, "INSERT"},
      {SDL_SCANCODE_DELETE, 0xD3, "DELETE"},     {SDL_SCANCODE_HOME, 0xC7, "HOME"},
      {SDL_SCANCODE_END, 0xCF, "END"},           {SDL_SCANCODE_PAGEUP, 0xC9, "PRIOR"},
      {SDL_SCANCODE_PAGEDOWN, 0xD1, "NEXT"},     {SDL_SCANCODE_NONUSBACKSLASH, 0x56, "OEM 102"},
      {SDL_SCANCODE_CAPSLOCK, 0x3A, "CAPITAL"},  {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, "NUMLOCK"},
      {SDL_SCANCODE_SPACE, 0x39, "SPACE"},       {SDL_SCANCODE_RETURN, 0x1C, "RETURN"},
      {SDL_SCANCODE_GRAVE, 0x29, "GRAVE"},       {SDL_SCANCODE_BACKSPACE, 0x0E, "BACKSPACE"},
  };
  KezInput names;  // no engine: default English names, no window
  for (const auto& c : cases) {
    EXPECT_EQ(keyCodeFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(names.keyNames[c.code], c.name) << c.code;
  }
  EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(names.keyNames[0], "");
  EXPECT_EQ(names.keyNames[84], "UNKNOWN-84");
  EXPECT_EQ(names.keyNames[260], "UNKNOWN-260");
  EXPECT_EQ(names.keyNames[256], "JOYUP");
  EXPECT_EQ(names.keyNames[272], "JOYBUTTON0");
  EXPECT_EQ(names.keyNames[303], "JOYBUTTON31");
  EXPECT_EQ(names.keyNames[304], "MOUSEUP");
  EXPECT_EQ(names.keyNames[311], "MOUSEBUTTON3");

  // Every key of a 105-key keyboard has a code of its own: the SDL range from
  // A to the keypad's period (less the ISO key beside Enter, which is the US
  // backslash key), the ISO key beside left Shift, the menu key and the eight
  // modifiers.
  std::vector<SDL_Scancode> keyboard;
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_KP_PERIOD; ++s)
    if (s != SDL_SCANCODE_NONUSHASH) keyboard.push_back(SDL_Scancode(s));
  keyboard.push_back(SDL_SCANCODE_NONUSBACKSLASH);
  keyboard.push_back(SDL_SCANCODE_APPLICATION);
  for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) keyboard.push_back(SDL_Scancode(s));
  ASSERT_EQ(keyboard.size(), 105u);
  std::set<int> seen;
  for (SDL_Scancode s : keyboard) {
    int code = keyCodeFromScancode(s);
    EXPECT_NE(code, 0) << SDL_GetScancodeName(s);
    EXPECT_TRUE(seen.insert(code).second) << SDL_GetScancodeName(s);
    EXPECT_NE(names.keyNames[code].rfind("UNKNOWN", 0), 0u) << SDL_GetScancodeName(s);
  }
  EXPECT_EQ(keyCodeFromScancode(SDL_SCANCODE_NONUSHASH), DIK_BACKSLASH);
}

// The character of a key follows the keyboard layout set, only the Shift
// keys counting: letters, digits and the keys of the accented letters under
// a US, a German and a French layout (read by name from the system's
// keyboard data, as the display's keymap is read).
TEST(InputCodes, KeyToAsciiFollowsTheKeyboardLayout) {
  const struct {
    const char* layout;
    int code;
    unsigned char plain, shifted;
  } cases[] = {
      {"us", DIK_Q, 'q', 'Q'},         {"us", DIK_Y, 'y', 'Y'},         {"us", DIK_Z, 'z', 'Z'},
      {"us", DIK_1, '1', '!'},         {"us", DIK_2, '2', '@'},         {"us", DIK_0, '0', ')'},
      {"us", DIK_SLASH, '/', '?'},     {"us", DIK_APOSTROPHE, '\'', '"'}, {"us", DIK_SEMICOLON, ';', ':'},
      {"de", DIK_Q, 'q', 'Q'},         {"de", DIK_Y, 'z', 'Z'},         {"de", DIK_Z, 'y', 'Y'},
      {"de", DIK_1, '1', '!'},         {"de", DIK_2, '2', '"'},         {"de", DIK_3, '3', 0xA7},
      {"de", DIK_0, '0', '='},         {"de", DIK_SLASH, '-', '_'},     {"de", DIK_MINUS, 0xDF, '?'},
      {"de", DIK_APOSTROPHE, 0xE4, 0xC4}, {"de", DIK_SEMICOLON, 0xF6, 0xD6}, {"de", DIK_LBRACKET, 0xFC, 0xDC},
      {"fr", DIK_Q, 'a', 'A'},         {"fr", DIK_A, 'q', 'Q'},         {"fr", DIK_W, 'z', 'Z'},
      {"fr", DIK_SEMICOLON, 'm', 'M'}, {"fr", DIK_M, ',', '?'},         {"fr", DIK_1, '&', '1'},
      {"fr", DIK_2, 0xE9, '2'},        {"fr", DIK_7, 0xE8, '7'},        {"fr", DIK_0, 0xE0, '0'},
      {"fr", DIK_APOSTROPHE, 0xF9, '%'},
  };
  KezInput input;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " code " + std::to_string(c.code));
    auto layout = KeyboardLayout::fromNames(c.layout);
    ASSERT_TRUE(layout);
    input.setKeyboardLayout(*layout);
    for (int shift : {0, int(DIK_LSHIFT), int(DIK_RSHIFT)}) {
      if (shift) input.keys[shift] = 0x80;
      EXPECT_EQ((unsigned char)input.keyToAscii(c.code), shift ? c.shifted : c.plain) << "shift key " << shift;
      input.keys[shift] = 0;
    }
    // Caps Lock, Control and AltGr play no part; every layout types Enter
    // and Backspace as 13 and 8.
    input.keys[DIK_CAPITAL] = input.keys[DIK_LCONTROL] = input.keys[DIK_RMENU] = 0x80;
    EXPECT_EQ((unsigned char)input.keyToAscii(c.code), c.plain);
    input.keys[DIK_CAPITAL] = input.keys[DIK_LCONTROL] = input.keys[DIK_RMENU] = 0;
    EXPECT_EQ(input.keyToAscii(DIK_RETURN), '\r');
    EXPECT_EQ(input.keyToAscii(DIK_BACK), '\b');
    EXPECT_EQ(input.keyToAscii(0), 0);
    EXPECT_EQ(input.keyToAscii(256), 0);
    EXPECT_EQ(input.keyToAscii(KezInput::KEY_JOY_BUTTON0), 0);
  }
}

TEST(InputCodes, AxisScalingWithDeadZone) {
  const struct {
    int16_t value;
    int32_t deadZone, expected;
  } cases[] = {
      {0, 2000, 0},          {6553, 2000, 0},       {-6553, 2000, 0},  {32767, 2000, 1000},
      {-32768, 2000, -1000}, {16384, 0, 500},       {16384, 2000, 375}, {100, 0, 3},
      {32767, 10000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(scaleAxis(c.value, 1000, c.deadZone), c.expected) << c.value;
}
