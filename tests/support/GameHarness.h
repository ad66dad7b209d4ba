#pragma once
// The in-process test harness: runs the real program (application object,
// engine, screen stack, frame loop) inside a test, offscreen with dummy audio,
// on a clock that gives every frame exactly the configured period, with
// scripted input, pictures saved at given frames (the only frames whose pixels
// are filled, unless asked otherwise) and a record of the sounds that started.
//
//   GameHarness game;                       // fresh folder, window, nothing started yet
//   game.start();                           // the first idle call: Global and the first start-up phase
//   game.keyPress(10, InputCodes::DIK_ESCAPE);
//   game.screenshotAt(5, game.userFile("five.bmp"));
//   game.runFrames(20);                     // or runUntil(...)
//   EXPECT_TRUE(game.closed());
//
// Frames are numbered from 0 in the order the harness runs them; `frame()` is
// the number of the next one. Input scheduled "at" frame n reaches the engine
// in that frame's poll. The input devices are acquired in the first polled
// frame, which therefore sees every key released: schedule input from frame 1.
//
// Each pass is what the application's idle loop does: the window's events,
// then one engine frame on the screen stack, then, when the stack has run
// empty, the window's close handler (Global deleted, with it the engine).
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/InputScript.h"
#include "platform/PlatformClock.h"
#include "support/TempDir.h"

class ContextManager;
class PlatformWindow;

// A clock that stands still until the frame pacer (or the test) moves it: each
// sleep advances it by exactly the time asked for, so a frame ends exactly one
// frame period after the previous one, whatever the machine does.
class HarnessClock : public PlatformClock {
 public:
  static constexpr int64_t FREQUENCY = 1000000000;
  int64_t counterFrequency() override { return FREQUENCY; }
  int64_t counterValue() override { return ticks; }
  uint32_t milliseconds() override { return uint32_t(uint64_t(ticks / 1000000)); }
  void timerCaps(uint32_t& periodMin, uint32_t& periodMax) override {
    periodMin = 1;
    periodMax = 1000000;
  }
  bool sleepFor(double seconds) override {
    advance(seconds);
    return true;
  }
  void sleepMs(uint32_t ms) override { advance(ms * 0.001); }
  // Moves the clock on, as work that takes `seconds` would.
  void advance(double seconds) {
    if (seconds > 0) ticks += int64_t(seconds * double(FREQUENCY) + 0.5);
  }
  int64_t ticks = 0;
};

class GameHarness {
 public:
  struct Options {
    // The engine's frame period, seconds (the "frameRate" setting).
    double framePeriod = 0.015;
    // Further lines of the settings file (INI text). Lines before any section
    // header belong to the engine's section "[Kez]", for example
    // "debugCode=48213\r\ndefaultLanguage=0\r\n" for debug mode in English
    // without the language question.
    std::string extraSettings;
    // A virtual joystick is attached before the engine starts, so the input
    // part uses it.
    bool joystick = false;
    // Whether every frame fills its pixels. By default only the frames a
    // picture is taken of do (screenshotAt, or F9 going down): the others
    // make every draw call but leave the back buffer as it was, which spares
    // the software rasteriser most of a frame's work.
    bool pixelsInEveryFrame = false;
  };

  // A fresh folder that is the current folder (log file, data archive and
  // edition file linked in from the build's data) and the portable user data
  // folder (settings, screenshots in its "3.51" subfolder); the window is
  // created hidden, as the application does before its first idle call.
  GameHarness() : GameHarness(Options()) {}
  explicit GameHarness(const Options& options);
  // Closes the program (as the window's close handler does) if it still runs.
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  // The first idle call: creates Global, runs its first start-up phase and
  // logs "Entering game loop.".
  void start();
  // Runs `n` passes of the idle loop; stops early once the program closed.
  void runFrames(int n);
  // Runs passes until `done` answers true (checked before each pass) or the
  // program closed; false when `maxFrames` passes did not get there.
  bool runUntil(const std::function<bool()>& done, int maxFrames);
  // Runs the window's close handler now (the stop request of another copy, or
  // the window closed by the user).
  void close();

  int frame() const { return frame_; }
  bool closed() const { return closed_; }

  // ---- scripted input (key codes: InputCodes::DIK_*; buttons 0 left, 1 right, 2 middle) ----
  void keyDown(int at, int keyCode);
  void keyUp(int at, int keyCode);
  // Down at frame `at`, up again at `at` + 1.
  void keyPress(int at, int keyCode);
  // Relative mouse movement in window pixels.
  void mouseMove(int at, int dx, int dy);
  void mouseButton(int at, int button, bool down);
  void mouseClick(int at, int button);
  // Needs Options::joystick. Axis 0 x, 1 y, values -32768..32767; buttons 0..31.
  void joystickAxis(int at, int axis, int16_t value);
  void joystickButton(int at, int button, bool down);
  // The pointer stands at (x, y) from frame `at` on: view units, origin at the
  // view's centre, y up (as the script command "pointer").
  void pointerAt(int at, float x, float y);
  // Plays a script file (the commands of InputScript, as the program plays
  // QMXDEMO_INPUT_SCRIPT) from the next frame until it ends, the program
  // closes or `maxFrames` passes ran; returns how it ended (Playing when it
  // had not). A script started before frame 1 waits for frame 0 to pass, as
  // the program's does. Throws when the file cannot be read.
  InputScript::State runScript(const std::string& path, int maxFrames = 100000);
  // Types `text` from frame `at` on, one character every two frames (three
  // with Shift, which goes down a frame before the key and up a frame after
  // it), on the US layout; "\r" is Enter, "\b" Backspace. Returns the first
  // frame after the typing. A character no key types is skipped. Shift is
  // the left one, but Right Shift for "~" (Left Shift with its key opens the
  // console).
  int typeText(int at, const std::string& text);
  // Types `text` from frame `at` on as a typist faster than the frames,
  // `keysPerFrame` characters in each frame, on the layout typeText uses:
  // each key goes down and up within its frame, and Shift (as typeText
  // picks it) goes down right before a key that needs it and up right after
  // that key goes down.
  // Returns the first frame after the typing.
  int typeFast(int at, const std::string& text, int keysPerFrame);
  // Drives the program from wherever its start-up stands (starting it when
  // it has not started) to the main menu, as a player would: the first-run
  // language question answered with its first flag (English), the logo and
  // the opening story skipped by a click, and, when the menu asks for a
  // player's name, `playerName` typed and confirmed with Enter (as typeText
  // types, or `nameKeysPerFrame` keys a frame as typeFast does when it is
  // above 0). True once the main menu has been the top screen in two frames
  // in a row (so it had its chance to ask for a name) and the transition
  // that the story leaves covering the screen has opened; false when
  // `maxFrames` passes did not get there or the program closed, which it
  // then says on the error output. The default limit outlasts the end
  // every start-up screen that ends by itself comes to (the story's, 90 s
  // of the program's clock), and costs no time unless it is reached.
  bool runToMainMenu(const std::string& playerName = "Player", int maxFrames = 20000, int nameKeysPerFrame = 0);

  // ---- outputs ----
  // Saves frame `at`'s finished picture (before it is shown) to `path`; the
  // extension picks the format (".bmp", ".tga" with coverage alpha, ".jpg").
  // Every picture asked for one frame shows that same finished frame.
  void screenshotAt(int at, const std::string& path);

  struct SoundStart {
    int frame;         // harness frame in which it started
    std::string name;  // its resource name ("" for a sound not registered)
    float volume;      // 0..1
    float pan;         // -1 left .. 1 right
    float pitch;       // playback frequency / the sound's own frequency
  };
  // Every sound playback that started, in order.
  const std::vector<SoundStart>& soundsStarted() const { return sounds_; }

  // ---- the program and its files ----
  ContextManager* screens() const;
  HarnessClock clock;
  const std::string& folder() const { return dir_.path(); }
  // A file in the user data folder (settings, screenshots).
  std::string userFile(const std::string& name) const { return dir_.path() + "/3.51/" + name; }
  std::string logText() const;
  // The log's messages (after the time column, without line ends). Each call
  // reads on from where the previous one stopped, so a test may poll the log
  // every frame without reading it whole again each time.
  const std::vector<std::string>& logMessages() const;
  // True when a log line's message (after the time column) equals `line`.
  bool logHas(const std::string& line) const;

 private:
  struct Handler;
  void schedule(int at, const SDL_Event& e) { input_[at].push_back(e); }
  void key(int at, int keyCode, bool down);
  void onePass();
  void capturePicture();

  TempDir dir_;
  bool pixelsInEveryFrame_;
  ScopedEnv portable_;
  std::string oldCwd_;
  std::unique_ptr<Handler> handler_;
  std::unique_ptr<PlatformWindow> window_;
  int joystickIndex_ = -1;
  SDL_JoystickID joystickId_ = -1;
  int frame_ = 0;
  bool started_ = false;
  bool closed_ = false;
  std::map<int, std::vector<SDL_Event>> input_;
  std::map<int, std::vector<std::pair<float, float>>> pointers_;
  std::unique_ptr<InputScript> script_;
  std::map<int, std::vector<std::string>> pictures_;
  std::vector<SoundStart> sounds_;
  mutable std::vector<std::string> logMessages_;
  mutable std::string logPartialLine_;
  mutable uint64_t logBytesRead_ = 0;
};
