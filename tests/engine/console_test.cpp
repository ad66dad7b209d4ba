// The debug font (bitmap glyphs drawn through the device) and the console:
// its keys, line editing, scroll-back, commands and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/FontGDI.h"
#include "engine/GameServices.h"
#include "engine/InputScript.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "platform/InputCodes.h"
#include "platform/KeyboardLayout.h"
#include "platform/PlatformWindow.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/BackBuffer.h"
#include "support/LiveEngine.h"
#include "support/NullWindowHandler.h"

using namespace InputCodes;

namespace {

// A real engine without a window: the device is the recording one. Keys
// reach the input part as key events, then a poll and the console's tick
// make one frame.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.start();
    console = kez->console;
    input = kez->input;
    ASSERT_NE(console, nullptr);
    ASSERT_NE(kez->fontGDI, nullptr);
    input->poll();  // acquires the keyboard
  }
  void TearDown() override { setDetailLevelOption(MAX_DETAIL_LEVEL); }
  // One frame with these key events (code, down) in this order.
  void frameOf(const std::vector<std::pair<int, bool>>& events) {
    for (const auto& [code, down] : events) {
      SDL_Event e;
      ASSERT_TRUE(InputScript::keyEvent(code, down, e)) << code;
      input->handleEvent(e);
    }
    input->poll();
    console->tick(0.0, 0.0);
  }
  // One frame with exactly these keys down: those no longer down go up, then
  // the others go down in the order given.
  void frame(std::initializer_list<int> down) {
    std::vector<std::pair<int, bool>> events;
    for (int k : held)
      if (std::find(down.begin(), down.end(), k) == down.end()) events.push_back({k, false});
    for (int k : down)
      if (std::find(held.begin(), held.end(), k) == held.end()) events.push_back({k, true});
    held.assign(down.begin(), down.end());
    frameOf(events);
  }
  // Every key of `text` pressed and released in one frame, Left Shift going
  // down and up around each key that needs it (so '~' is the console's own
  // key); "\r" is Enter, "\b" Backspace.
  void typeInOneFrame(const std::string& text) {
    std::vector<std::pair<int, bool>> events;
    for (char c : text) {
      int code = 0;
      bool shift = false;
      ASSERT_TRUE(input->keyFor(c, code, shift)) << c;
      if (shift) events.push_back({DIK_LSHIFT, true});
      events.push_back({code, true});
      if (shift) events.push_back({DIK_LSHIFT, false});
      events.push_back({code, false});
    }
    frameOf(events);
  }
  void press(int key) {
    frame({key});
    frame({});
  }
  void type(const std::string& keys) {
    for (char c : keys) {
      int code = 0;
      for (int k = 1; k < 0x59 && !code; ++k)
        if (input->keyToAscii(k) == c) code = k;
      ASSERT_NE(code, 0) << c;
      press(code);
    }
  }
  void open() {
    frame({DIK_LSHIFT, DIK_GRAVE});
    frame({});
  }
  RecordingGraphicsDevice& device() { return dynamic_cast<RecordingGraphicsDevice&>(*kez->pKezGraphics->dxDevice); }

  LiveEngine engine;
  Console* console = nullptr;
  KezInput* input = nullptr;
  std::vector<int> held;
};

TEST_F(ConsoleTest, StartsClosedAndLogsItsStart) {
  EXPECT_FALSE(console->bOpen);
  EXPECT_TRUE(console->lines.empty());
  EXPECT_EQ(console->scrollPos, -1);
  EXPECT_EQ(console->maxLines, 40);
  EXPECT_EQ(console->lineHeight, 10);
  EXPECT_TRUE(engine.logHas("Console::Console(): Starting Console..."));
  EXPECT_TRUE(engine.logHas("Console::Console():  Console started."));
}

TEST_F(ConsoleTest, ShiftGraveTogglesAndTheOpeningPressIsNotTyped) {
  // Closed: typing does nothing, grave alone does not open.
  press(DIK_A);
  press(DIK_GRAVE);
  EXPECT_FALSE(console->bOpen);
  frame({DIK_LSHIFT, DIK_GRAVE});
  EXPECT_TRUE(console->bOpen);
  EXPECT_EQ(console->line, "");
  // Held on: no second toggle, nothing typed.
  frame({DIK_LSHIFT, DIK_GRAVE});
  EXPECT_TRUE(console->bOpen);
  EXPECT_EQ(console->line, "");
  frame({});
  // Grave alone types its character and keeps the console open.
  press(DIK_GRAVE);
  EXPECT_TRUE(console->bOpen);
  EXPECT_EQ(console->line, "`");
  frame({DIK_LSHIFT, DIK_GRAVE});
  EXPECT_FALSE(console->bOpen);
  EXPECT_EQ(console->line, "`");
}

TEST_F(ConsoleTest, LineEditingEnterAndBackspace) {
  open();
  press(DIK_BACK);  // on an empty line: nothing
  EXPECT_EQ(console->line, "");
  type("helo");
  press(DIK_BACK);
  type("lo x");
  EXPECT_EQ(console->line, "hello x");
  press(DIK_RETURN);
  EXPECT_EQ(console->line, "");
  ASSERT_EQ(console->lines.size(), 1u);
  EXPECT_EQ(console->lines[0], "Unknown command: hello x");
  EXPECT_TRUE(engine.logHas("Console::print(): > Unknown command: hello x"));
  // Enter on an empty line runs and prints nothing.
  press(DIK_RETURN);
  EXPECT_EQ(console->lines.size(), 1u);
  // Shift gives the shifted character.
  frame({DIK_LSHIFT});
  frame({DIK_LSHIFT, DIK_A});
  EXPECT_EQ(console->line, "A");
}

// Keys typed faster than the frames: every key of a frame is taken in the
// order it went down, each with the Shift of its own moment.
TEST_F(ConsoleTest, EveryKeyOfAFrameIsTakenInTheOrderItWentDown) {
  const struct {
    bool openBefore;
    const char* lineBefore;
    const char* typed;  // in one frame; '~' is Left Shift + grave
    bool open;
    const char* line;
  } cases[] = {
      {false, "", "x~hi", true, "hi"},         // keys before the opening press are not typed
      {true, "", "detail 0\rfp", true, "fp"},  // Enter runs what came before it
      {true, "zz", "q~r", false, "zzq"},       // closed among the keys: the rest is not typed
      {true, "", "fpx\bs 0.5", true, "fps 0.5"},
      {true, "", "Y7Ab;Q", true, "Y7Ab;Q"},    // Shift up again between keys
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    console->bOpen = c.openBefore ? 1 : 0;
    console->line = c.lineBefore;
    typeInOneFrame(c.typed);
    EXPECT_EQ(console->bOpen, c.open ? 1 : 0);
    EXPECT_EQ(console->line, c.line);
  }
  // "detail 0" ran whole: nothing answered, the detail level set.
  EXPECT_TRUE(console->lines.empty());
  EXPECT_EQ(getDetailLevelOption(), 0);
  // Right Shift with the grave key types its character; only Left Shift's
  // opens and closes.
  console->line.clear();
  frameOf({{DIK_RSHIFT, true}, {DIK_GRAVE, true}, {DIK_GRAVE, false}, {DIK_RSHIFT, false}});
  EXPECT_TRUE(console->bOpen);
  EXPECT_EQ(console->line, "~");
}

// A program that stalls keeps a bounded number of a frame's presses; past
// them the console takes only what is typed while it is open (the Return
// that ends its line), and the toggle, kept there where it types nothing (a
// dead key), neither opens nor closes it.
TEST_F(ConsoleTest, PastTheBoundOfAFramesKeysTheToggleDoesNothing) {
  const std::optional<KeyboardLayout> international = KeyboardLayout::fromNames("us", "intl");
  ASSERT_TRUE(international);
  input->setKeyboardLayout(*international);
  ASSERT_EQ(input->keyToAscii(DIK_GRAVE), 0) << "the grave key is a dead key there";
  std::vector<std::pair<int, bool>> stall;
  for (size_t i = 0; i < KezInput::MAX_TYPED_KEYS; ++i) stall.insert(stall.end(), {{DIK_X, true}, {DIK_X, false}});
  stall.insert(stall.end(), {{DIK_LSHIFT, true},
                             {DIK_GRAVE, true},
                             {DIK_GRAVE, false},
                             {DIK_LSHIFT, false},
                             {DIK_RETURN, true},
                             {DIK_RETURN, false}});
  const std::string xs(Console::MAX_LINE_LENGTH, 'x');
  const struct {
    bool open;
    std::vector<std::string> lines;
  } cases[] = {{true, {"Unknown command: " + xs}}, {false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    console->bOpen = c.open ? 1 : 0;
    console->line.clear();
    console->lines.clear();
    console->scrollPos = -1;
    frameOf(stall);
    EXPECT_EQ(console->bOpen, c.open ? 1 : 0);
    EXPECT_EQ(console->line, "");
    EXPECT_EQ(console->lines, c.lines);
  }
}

TEST_F(ConsoleTest, TypedLineHasABound) {
  open();
  for (size_t i = 0; i < Console::MAX_LINE_LENGTH + 20; ++i) press(DIK_X);
  EXPECT_EQ(console->line.size(), Console::MAX_LINE_LENGTH);
  press(DIK_BACK);
  EXPECT_EQ(console->line.size(), Console::MAX_LINE_LENGTH - 1);
}

TEST_F(ConsoleTest, CommandsAndTheirAnswers) {
  struct Case {
    const char* command;
    const char* answer;  // the line printed, or "" for none
  };
  const Case cases[] = {
      {"debug 3", ""},        {"debug3", ""},          {"debug   7", ""},           {"debug x", "Unknown command: debug x"},
      {"debug 99999999999", "Bad value: debug 99999999999"},
      {"fps 0.02", ""},       {"fps 0", "Bad value: fps 0"}, {"fps -1", "Bad value: fps -1"},
      {"fps nan", "Bad value: fps nan"},   {"fps 1e9", "Bad value: fps 1e9"},
      {"fontcache 0", ""},    {"slomo 0.5", ""},       {"detail 0", ""},            {"detail 2", "Bad value: detail 2"}, {"detail 3", "Bad value: detail 3"},
      {"detail -1", "Bad value: detail -1"}, {"hello", "Unknown command: hello"}, {"", ""},
      {"errors", "Unknown command: errors"}, {"crash now", "Unknown command: crash now"},
  };
  for (const Case& c : cases) {
    size_t before = console->lines.size();
    console->executeCommand(c.command);
    if (*c.answer) {
      ASSERT_EQ(console->lines.size(), before + 1) << c.command;
      EXPECT_EQ(console->lines.back(), c.answer);
    } else {
      EXPECT_EQ(console->lines.size(), before) << c.command;
    }
  }
  // The effects of the accepted commands (the last of each kind wins).
  EXPECT_EQ(kez->debugLevel, 7);
  EXPECT_DOUBLE_EQ(kez->timer.period, 0.02);
  EXPECT_EQ(kez->pKezGraphics->bEnableFontCache, 0);
  EXPECT_EQ(getDetailLevelOption(), 0);
  console->executeCommand("fontcache 5");
  EXPECT_EQ(kez->pKezGraphics->bEnableFontCache, 1);
}

TEST_F(ConsoleTest, ErrorAndCrashCommandsEndTheProgram) {
  EXPECT_EXIT(console->executeCommand("error"), ::testing::ExitedWithCode(255),
              "Error requested\\.\n Function: Console::executeCommand\\(\\)\n File: engine.Console");
  EXPECT_EXIT(console->executeCommand("crash"), ::testing::ExitedWithCode(255), "Crash requested\\.");
}

TEST_F(ConsoleTest, ScrollBackFollowsNewLinesUnlessScrolledBack) {
  open();
  for (int i = 0; i < 5; ++i) Console::print(console, "line %d", i);
  EXPECT_EQ(console->scrollPos, 4);
  // Page Up moves once per frame while held.
  frame({DIK_PRIOR});
  frame({DIK_PRIOR});
  EXPECT_EQ(console->scrollPos, 2);
  Console::print(console, "line 5");
  EXPECT_EQ(console->scrollPos, 2);
  for (int i = 0; i < 10; ++i) frame({DIK_PRIOR});
  EXPECT_EQ(console->scrollPos, 0);
  for (int i = 0; i < 10; ++i) frame({DIK_NEXT});
  EXPECT_EQ(console->scrollPos, 5);
  Console::print(console, "line 6");
  EXPECT_EQ(console->scrollPos, 6);
  // A closed console does not scroll.
  frame({DIK_LSHIFT, DIK_GRAVE});
  frame({DIK_PRIOR});
  EXPECT_EQ(console->scrollPos, 6);
}

TEST_F(ConsoleTest, ScrollBackHasABound) {
  for (size_t i = 0; i < Console::MAX_KEPT_LINES + 100; ++i) Console::print(console, "line %zu", i);
  ASSERT_EQ(console->lines.size(), Console::MAX_KEPT_LINES);
  EXPECT_EQ(console->lines.front(), "line 100");
  EXPECT_EQ(console->scrollPos, int32_t(Console::MAX_KEPT_LINES) - 1);
  // Scrolled back, it keeps showing the same line while old lines are dropped.
  console->scrollPos = 10;
  std::string shown = console->lines[10];
  for (int i = 0; i < 5; ++i) Console::print(console, "more %d", i);
  EXPECT_EQ(console->lines[size_t(console->scrollPos)], shown);
  // Printing without a console only logs.
  Console::print(nullptr, "nowhere");
  EXPECT_TRUE(engine.logHas("Console::print(): > nowhere"));
}

TEST_F(ConsoleTest, DrawsPromptAndAtMostTheLinesThatFit) {
  RecordingGraphicsDevice& d = device();
  d.calls.clear();
  console->render();  // closed: nothing
  EXPECT_EQ(countDrawCalls(d), 0);
  console->bOpen = 1;
  console->render();  // prompt only
  EXPECT_EQ(countDrawCalls(d), 1);
  for (int i = 0; i < 50; ++i) Console::print(console, "line %d", i);
  d.calls.clear();
  console->render();
  // screenHeight equals the view height: 38 lines above the prompt.
  EXPECT_EQ(countDrawCalls(d), 1 + 38);
  // Fewer lines than fit: every one of them.
  console->scrollPos = 4;
  d.calls.clear();
  console->render();
  EXPECT_EQ(countDrawCalls(d), 1 + 5);
}

TEST(FontGDI, DrawsNothingWithoutFontOrDeviceOrGlyphs) {
  FontGDI::textOut(nullptr, 0, 0, "%s", "text");  // no engine, no font: nothing happens
  FontGDI font;
  FontGDI::textOut(&font, 0, 0, "%s", "text");  // no engine: no device
  RecordingGraphicsDevice d(64, 64, 32);
  font.drawText(d, 0, 0, "");
  font.drawText(d, 0, 0, "   \x01\x80\xff");
  EXPECT_EQ(countDrawCalls(d), 0);
  EXPECT_EQ(font.textWidth("abc"), 18);
  EXPECT_EQ(font.cellScale(), 1);
  LOGFONTA big;
  big.lfHeight = -24;
  EXPECT_EQ(FontGDI(&big).cellScale(), 2);
}

TEST(FontGDI, OneDrawPerTextAndTheDeviceStatesComeBack) {
  RecordingGraphicsDevice d(320, 200, 32);
  Matrix4 world = {};
  world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 2.0f;
  d.setTransform(D3DTRANSFORMSTATE_WORLD, world);
  d.setTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  std::vector<uint32_t> render, stage;
  for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i) render.push_back(d.getRenderState(D3DRENDERSTATETYPE(i)));
  for (uint32_t i = 0; i < TEXTURESTAGESTATE_COUNT; ++i) stage.push_back(d.getTextureStageState(0, D3DTEXTURESTAGESTATETYPE(i)));
  d.calls.clear();

  FontGDI font;
  font.drawText(d, 4, 4, "Hi there");  // seven glyphs, one blank
  int draws = 0;
  for (const std::string& c : d.calls)
    if (c.rfind("drawPrimitiveVB", 0) == 0) {
      EXPECT_NE(c.find("TRIANGLELIST"), std::string::npos) << c;
      EXPECT_NE(c.find(" 0 42"), std::string::npos) << c;
      ++draws;
    }
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(std::memcmp(&d.getTransform(D3DTRANSFORMSTATE_WORLD), &world, sizeof world), 0);
  for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i) EXPECT_EQ(d.getRenderState(D3DRENDERSTATETYPE(i)), render[size_t(i)]);
  for (uint32_t i = 0; i < TEXTURESTAGESTATE_COUNT; ++i)
    EXPECT_EQ(d.getTextureStageState(0, D3DTEXTURESTAGESTATETYPE(i)), stage[size_t(i)]);
  EXPECT_EQ(d.getTexture(), nullptr);

  // The atlas and buffer are made once and then reused.
  d.calls.clear();
  font.drawText(d, 4, 20, "again");
  for (const std::string& c : d.calls) EXPECT_EQ(c.rfind("create", 0), std::string::npos) << c;
}

// With a window the engine draws through OpenGL offscreen, and the pixels can be read back.
class GLConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window.reset(PlatformWindow::create("console test", error));
    ASSERT_NE(window, nullptr) << error;
    engine.start();
    ASSERT_EQ(dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice), nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    engine.stop();
    window.reset();
  }
  GraphicsDevice& device() { return *kez->pKezGraphics->dxDevice; }
  void key(SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // One frame of input and console.
  void frame() {
    window->pumpEvents(handler);
    kez->input->poll();
    kez->console->tick(0.0, 0.0);
  }
  void tap(SDL_Scancode s) {
    key(s, true);
    frame();
    key(s, false);
    frame();
  }

  LiveEngine engine;
  NullWindowHandler handler;
  std::unique_ptr<PlatformWindow> window;
};

TEST_F(GLConsole, GlyphPixelsLandWhereTheBitmapSaysInWhite) {
  GraphicsDevice& d = device();
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  FontGDI::textOut(kez->fontGDI, 10, 20, "%s%d", "H", 1);
  std::vector<uint32_t> shot = backBufferPixels(d);
  const int w = d.backBufferWidth();
  auto px = [&](int x, int y) { return shot[size_t(y * w + x)]; };
  // "H": rows "#...#" and "#####" (row 3) from y = 21; "1" starts at x = 16.
  struct Probe {
    int x, y;
    bool lit;
  } probes[] = {{10, 21, true},  {11, 21, false}, {14, 21, true},  {10, 24, true}, {12, 24, true},
                {14, 24, true},  {12, 23, false}, {15, 24, false}, {10, 20, false}, {10, 28, false},
                {18, 21, true},  {16, 21, false}, {17, 22, true},  {17, 27, true},  {19, 27, true}, {16, 27, false}};
  for (const Probe& p : probes) EXPECT_EQ(px(p.x, p.y), p.lit ? 0xFFFFFFFFu : 0xFF000000u) << p.x << "," << p.y;
  int lit = int(std::count(shot.begin(), shot.end(), 0xFFFFFFFFu));
  EXPECT_EQ(lit, 17 + 10);  // the set pixels of "H" and "1"
}

TEST_F(GLConsole, OpensWithItsKeyTakesALineAndShowsIt) {
  frame();  // the first poll acquires the keyboard
  key(SDL_SCANCODE_LSHIFT, true);
  frame();
  tap(SDL_SCANCODE_GRAVE);
  key(SDL_SCANCODE_LSHIFT, false);
  frame();
  ASSERT_TRUE(kez->console->bOpen);
  for (SDL_Scancode s : {SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_B, SDL_SCANCODE_U, SDL_SCANCODE_G,
                         SDL_SCANCODE_SPACE, SDL_SCANCODE_5})
    tap(s);
  EXPECT_EQ(kez->console->line, "debug 5");
  tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(kez->debugLevel, 5);
  for (SDL_Scancode s : {SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_RETURN}) tap(s);
  ASSERT_EQ(kez->console->lines.size(), 1u);
  EXPECT_EQ(kez->console->lines[0], "Unknown command: hi");

  // Drawn at the bottom of the display: the prompt's ">" on the last lines,
  // the answer one line above it.
  GraphicsDevice& d = device();
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  kez->console->render();
  std::vector<uint32_t> shot = backBufferPixels(d);
  const int w = d.backBufferWidth(), h = d.backBufferHeight();
  auto litIn = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot[size_t(y * w + x)] == 0xFFFFFFFFu;
    return n;
  };
  int promptTop = h - 10 - 2;
  EXPECT_GT(litIn(0, 6, promptTop, promptTop + 12), 0);      // ">"
  EXPECT_EQ(litIn(0, 8, promptTop - 10, promptTop), 0);      // lines start at x = 8
  EXPECT_GT(litIn(8, 14, promptTop - 10, promptTop + 2), 0);  // "U" of the answer
  EXPECT_EQ(litIn(0, w, 0, promptTop - 12), 0);               // nothing further up
}

}  // namespace
