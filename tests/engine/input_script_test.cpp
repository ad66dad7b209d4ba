// Scripted input: which lines are understood, and what a script does frame by
// frame in the running program (keys, typing, clicks, the pointer, waits on
// the log, the end of a script), played through the in-process harness.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/InputScript.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"

namespace fs = std::filesystem;
using namespace InputCodes;

namespace {

// A screen that writes down, for every frame, the first new key and its
// character, the mouse buttons that went down, and the pointer in its world;
// and can log a line in given frames.
class ScriptProbe : public Context {
 public:
  void tickContents(double t, double d) override {
    const KezInput& in = *kez->input;
    int key = in.firstNewKey();
    char c = in.keyToAscii(key);
    std::string buttons;
    for (int b = 0; b < 4; ++b)
      if ((in.mouseState.rgbButtons[b] & 0x80) && !(in.previousMouseState.rgbButtons[b] & 0x80))
        buttons += char('0' + b);
    char line[128];
    std::snprintf(line, sizeof line, "%d %s%c %s (%g, %g)", kez->frameCount - 1, keyName(key).c_str(), c ? c : '-',
                  buttons.empty() ? "-" : buttons.c_str(), mouseWorld.x, mouseWorld.y);
    frames.push_back(line);
    for (int f : logAt)
      if (f == kez->frameCount - 1) KEZ_LOG("marker");
    Context::tickContents(t, d);
  }
  static std::string keyName(int code) { return code ? kez->input->keyNames[code] + ":" : ""; }
  std::vector<std::string> frames;
  std::vector<int> logAt;
};

std::string writeScript(const GameHarness& game, const std::string& text) {
  std::string path = game.folder() + "/script.txt";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Frames [from, to) of the probe's record.
std::vector<std::string> framesOf(const ScriptProbe& p, int from, int to) {
  return std::vector<std::string>(p.frames.begin() + from, p.frames.begin() + to);
}

}  // namespace

TEST(InputScript, LinesThatAreAndAreNotUnderstood) {
  struct Case {
    const char* line;
    bool understood;
  };
  const Case cases[] = {
      {"key F9", true}, {"key f9", true}, {"key 67", true}, {"key RETURN", true}, {"  key NUMPADENTER  ", true},
      {"down LSHIFT", true}, {"up 42", true}, {"frames 0", true}, {"frames 1000000000", true},
      {"pointer -200 100.5", true}, {"pointer +3 -.5", true}, {"click", true}, {"click 3", true},
      {"type Hello, World! ~{}", true}, {"type  two spaces", true}, {"wait Entering game loop.", true},
      {"wait 10 Entering game loop.", true}, {"wait 5", true},
      // Unknown commands and command names in other cases.
      {"jump 3", false}, {"KEY F9", false}, {"keyF9", false},
      // Keys: none, outside 1-255, not a name, a code no key has, a joystick name, one too many.
      {"key", false}, {"key 0", false}, {"key 256", false}, {"key NOSUCHKEY", false}, {"key 84", false},
      {"key JOYUP", false}, {"key MOUSEBUTTON0", false}, {"key F9 F10", false}, {"down", false}, {"up -1", false},
      {"frames", false}, {"frames -1", false}, {"frames 2x", false}, {"frames 10000000000", false},
      {"pointer 1", false}, {"pointer a b", false}, {"pointer 1 2 3", false}, {"pointer 1e3 0", false},
      {"pointer 1.2.3 0", false}, {"pointer 2000000 0", false}, {"pointer - 0", false},
      {"click 4", false}, {"click -1", false}, {"click 1 2", false},
      {"type", false}, {"type ", false}, {"type caf\xE9", false},
      {"wait", false}, {"wait 10", true}, {"wait 10   ", true},
  };
  for (const Case& c : cases) {
    InputScript script(c.line);
    EXPECT_EQ(script.commandCount(), 1) << c.line;
    script.step();  // no program running: nothing is sent anywhere
    EXPECT_EQ(script.state() != InputScript::State::NotUnderstood, c.understood) << c.line;
  }
  // Comments and blank lines are no commands; a CR LF file reads the same.
  EXPECT_EQ(InputScript("# a comment\r\n\r\n   \t\r\n  # indented\r\nkey F9\r\nframes 2").commandCount(), 2);
  EXPECT_EQ(InputScript("").commandCount(), 0);
}

TEST(InputScript, PlaysKeysClicksTypingAndThePointerFrameByFrame) {
  GameHarness game;
  ScriptProbe probe;
  game.start();
  game.screens()->push(&probe);
  game.runFrames(1);
  std::string path = writeScript(game,
                                 "# the pointer, a picture, a right click, typing\n"
                                 "pointer -200 100\n"
                                 "frames 2\n"
                                 "key F9\n"
                                 "click 1\n"
                                 "\n"
                                 "type aB!\n"
                                 "pointer 150.5 -120\n"
                                 "down LSHIFT\n"
                                 "up LSHIFT\n");
  EXPECT_EQ(game.runScript(path), InputScript::State::Finished);
  EXPECT_EQ(framesOf(probe, 1, int(probe.frames.size())),
            (std::vector<std::string>{
                "1 - - (-200, 100)",
                "2 - - (-200, 100)",
                "3 - - (-200, 100)",
                "4 F9:- - (-200, 100)",
                "5 - 1 (-200, 100)",
                "6 A:a - (-200, 100)",
                "7 - - (-200, 100)",
                "8 B:B - (-200, 100)",
                "9 - - (-200, 100)",
                "10 1:! - (-200, 100)",
                "11 - - (-200, 100)",
                "12 - - (150.5, -120)",
                "13 LSHIFT:- - (150.5, -120)",
                "14 - - (150.5, -120)",
                "15 - - (150.5, -120)",
            }));
  // Every key and button is up again at the end.
  for (int code = 0; code < 256; ++code) EXPECT_FALSE(kez->input->keys[code] & 0x80) << code;
  for (int b = 0; b < 4; ++b) EXPECT_FALSE(kez->input->mouseState.rgbButtons[b] & 0x80) << b;
  EXPECT_TRUE(game.logHas("InputScript::step(): Input script: 8 commands."));
  EXPECT_TRUE(game.logHas("InputScript::step(): Input script finished."));
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(game.userFile("")))
    if (e.path().extension() == ".bmp") ++pictures;
  EXPECT_EQ(pictures, 1) << "F9 saves one picture";
  game.close();
}

TEST(InputScript, WaitsLookForTheLogLineAfterThePreviousMatch) {
  GameHarness game;
  ScriptProbe probe;
  probe.logAt = {10, 20};
  game.start();
  game.screens()->push(&probe);
  // The first wait finds the line logged at frame 10; the second one needs
  // the line of frame 20, so the key goes down in the frame after it.
  std::string path = writeScript(game, "wait marker\nwait marker\nkey F9\n");
  EXPECT_EQ(game.runScript(path), InputScript::State::Finished);
  EXPECT_EQ(probe.frames[21], "21 F9:- - (0, 0)");
  for (int f = 1; f < 21; ++f) EXPECT_EQ(probe.frames[size_t(f)].find("F9"), std::string::npos) << f;

  // The first wait searches the whole log, from its first line; a text that
  // has been matched already is not found again and the wait gives up after
  // its seconds, on the harness clock (15 ms frames).
  path = writeScript(game, "wait Entering game loop.\nwait 2 Entering game loop.\nkey F9\n");
  int start = game.frame();
  EXPECT_EQ(game.runScript(path), InputScript::State::TimedOut);
  EXPECT_NEAR((game.frame() - start) * 0.015, 2.0, 0.05);
  EXPECT_TRUE(game.logHas("InputScript::step(): Input script: line 2 timed out."));
  EXPECT_EQ(kez->input->firstNewKey(), 0);

  // Without seconds a wait waits as long as it takes.
  path = writeScript(game, "wait a line that never comes\n");
  EXPECT_EQ(game.runScript(path, 500), InputScript::State::Playing);
  game.close();
}

TEST(InputScript, ALineNotUnderstoodEndsTheScriptWhereItStands) {
  GameHarness game;
  ScriptProbe probe;
  game.start();
  game.screens()->push(&probe);
  std::string path = writeScript(game, "# test\n\nkey F1\n  bogus line\nkey F9\n");
  EXPECT_EQ(game.runScript(path), InputScript::State::NotUnderstood);
  game.runFrames(3);
  EXPECT_TRUE(game.logHas("InputScript::step(): Input script: 3 commands."));
  EXPECT_TRUE(game.logHas("InputScript::step(): Input script: line 4 not understood."));
  EXPECT_FALSE(game.logHas("InputScript::step(): Input script finished."));
  int f1 = 0, f9 = 0;
  for (const std::string& f : probe.frames) {
    f1 += f.find("F1:") != std::string::npos;
    f9 += f.find("F9:") != std::string::npos;
  }
  EXPECT_EQ(f1, 1) << "the lines before the bad one are played";
  EXPECT_EQ(f9, 0) << "the lines after it are not";

  // A script that cannot be read is logged and not played.
  EXPECT_EQ(InputScript::fromFile(game.folder()), nullptr);
  EXPECT_EQ(InputScript::fromFile(game.folder() + "/missing.txt"), nullptr);
  EXPECT_NE(game.logText().find("Input script: cannot read \"" + game.folder() + "/missing.txt\""),
            std::string::npos);
  game.close();
}

TEST(InputScript, PointerPlacesAreExactAndStayInTheView) {
  GameHarness game;
  ScriptProbe probe;
  game.start();
  game.screens()->push(&probe);
  ASSERT_TRUE(probe.bShowMousePointer) << "the pointer's screen releases the mouse at the edges";
  game.pointerAt(2, 123.25f, -45.75f);
  game.pointerAt(4, 5000.0f, -5000.0f);  // beyond the corner: taken to it
  game.pointerAt(6, -1.0f, 1.0f);
  game.runFrames(7);
  EXPECT_EQ(probe.frames[2], "2 - - (123.25, -45.75)");
  EXPECT_EQ(probe.frames[3], "3 - - (123.25, -45.75)");
  EXPECT_EQ(probe.frames[4], "4 - - (400, -300)");
  EXPECT_EQ(probe.frames[6], "6 - - (-1, 1)");
  EXPECT_FALSE(kez->input->bMouseReleased);
  EXPECT_EQ(kez->input->mousePosition.x, 399.0f);
  EXPECT_EQ(kez->input->mousePosition.y, 301.0f);
  // The delta of a placement is the way moved.
  EXPECT_EQ(kez->input->mouseDelta.x, -401.0f);
  EXPECT_EQ(kez->input->mouseDelta.y, 301.0f);
  game.close();
}
