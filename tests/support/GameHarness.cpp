/*
 * Runs the whole game in this process, one frame per pass, inside a temporary folder. That folder
 * is the working directory and the user data path, and holds a settings file written with the
 * test's frame period. start() builds the game's Global. After that, onePass first delivers the
 * input, pointer placements and script steps scheduled for the current frame. It then pumps window
 * events, runs one engine frame and advances frame_. Input, pointer and screenshot calls only file
 * entries under a frame number in maps; each entry is used up when that frame's pass runs. close()
 * deletes the game; the destructor clears the static hooks and restores the old working directory.
 */
#include "support/GameHarness.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include "engine/ContextManager.h"
#include "engine/FramePixels.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/Renderable.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SpiralEffect.h"
#include "engine/SoundChannel.h"
#include "game/core/Global.h"
#include "game/frontend/ContextLanguage.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextNewPlayer.h"
#include "game/records/SaveReport.h"
#include "game/startup/Startup.h"
#include "platform/InputCodes.h"
#include "platform/AudioMixer.h"
#include "platform/PlatformWindow.h"

namespace fs = std::filesystem;

// The frame window's part: a close request from the window is carried out
// after the current pass, as the application does.
struct GameHarness::Handler : PlatformWindow::Handler {
  bool closeRequested = false;
  // Only recorded here; onePass checks the flag after pumping events.
  void onClose() override { closeRequested = true; }
  void onActivate(bool) override {}
  void onLButtonDown(int, int) override {}
};

GameHarness::GameHarness(const Options& options)
    : pixelsInEveryFrame_(options.pixelsInEveryFrame),
      portable_("U3_APP_DATA_PATH", dir_.path().c_str()), oldCwd_(fs::current_path().string()),
      handler_(new Handler()) {
  // Relative paths the game opens resolve inside the temporary folder from here on.
  fs::current_path(dir_.path());
  fs::create_directories(dir_.path() + "/3.51");
  linkGameData(dir_.path());
  SaveReport::reset();  // a new run: no failed save told of yet
  {
    std::ofstream settings(userFile("Qmxdemo.cfg"), std::ios::binary);
    char period[64];
    // framePeriod 0.015 is written "0.01500000", the same eight-decimal form the engine writes
    // itself.
    std::snprintf(period, sizeof period, "%.8f", options.framePeriod);
    settings << "[Kez]\r\nframeRate=" << period << "\r\n" << options.extraSettings;
  }
  if (options.joystick && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    // A virtual game controller with 2 axes, 32 buttons and no hats. A failed attach returns a
    // negative index, which the destructor skips.
    joystickIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
  }
  std::string error;
  window_.reset(PlatformWindow::create("Qmxdemo", error));
  if (!window_) throw std::runtime_error("the harness window cannot be created: " + error);
  // Events queued while the window was made are thrown away, so the first pass sees only the
  // scheduled input.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  // Each sound start is recorded with the frame, the resource name and the mixer's volume and pan.
  // Pitch is the channel's frequency over the sound's own rate, e.g. 22050 over 44100 gives 0.5.
  // When the attributes cannot be read, the defaults 1, 0 and 1 remain.
  SoundChannel::onPlaybackStarted = [this](const SoundChannel& c) {
    SoundStart s{frame_, "", 1.0f, 0.0f, 1.0f};
    if (kez && kez->resourceManager) {
      auto it = kez->resourceManager->resourceKeys.find(c.pSound);
      if (it != kez->resourceManager->resourceKeys.end()) s.name = it->second;
    }
    float frequency = 0.0f;
    if (c.channel && kez && kez->audio &&
        kez->audio->getMixer().channelGetAttributes(c.channel, &frequency, &s.volume, &s.pan) &&
        c.pSound->info.freq > 0)
      s.pitch = frequency / float(c.pSound->info.freq);
    sounds_.push_back(s);
  };
}

GameHarness::~GameHarness() {
  if (started_ && !closed_) close();
  // These statics hold lambdas that capture this, so they are cleared before the harness goes.
  SoundChannel::onPlaybackStarted = nullptr;
  FramePixels::wanted = nullptr;
  window_.reset();
  if (joystickIndex_ >= 0) SDL_JoystickDetachVirtual(joystickIndex_);
  std::error_code ec;
  // Uses the error-code overload, so a folder that is gone cannot throw out of the destructor.
  fs::current_path(oldCwd_, ec);
}

void GameHarness::start() {
  if (started_) return;
  started_ = true;
  // The harness clock is the engine's time source only while the game is built.
  Kez::timeSource = &clock;
  global = new Global();
  Startup::initPreLoader();
  Kez::timeSource = nullptr;
  kez->onPictureComplete = [this] { capturePicture(); };
  // Pixels are read back in every frame only when asked for; otherwise only in frames with a
  // scheduled screenshot.
  FramePixels::wanted = [this] { return pixelsInEveryFrame_ || pictures_.count(frame_) > 0; };
  if (kez->input && kez->input->joystickDevice) joystickId_ = SDL_JoystickInstanceID(kez->input->joystickDevice);
  kez->logger->log("%s(): %s", "CkezDX8frameworkApp::OnIdle", "Entering game loop.");
}

void GameHarness::onePass() {
  // The script advances only while the game window has focus.
  if (script_ && script_->playing() && kez->hasFocus) script_->step();
  auto places = pointers_.find(frame_);
  if (places != pointers_.end()) {
    for (const auto& [x, y] : places->second) InputScript::placePointer(x, y);
    pointers_.erase(places);
  }
  auto events = input_.find(frame_);
  if (events != input_.end()) {
    for (SDL_Event& e : events->second) {
      // The scheduled joystick events carry the id of the attached virtual device, which is known
      // only after start().
      if (e.type == SDL_JOYAXISMOTION) e.jaxis.which = joystickId_;
      if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP) e.jbutton.which = joystickId_;
      SDL_PushEvent(&e);
    }
    input_.erase(events);
  }
  window_->pumpEvents(*handler_);
  // A close request ends the pass before the engine frame runs, so frame_ does not advance.
  if (handler_->closeRequested) {
    close();
    return;
  }
  kez->runFrame(global->contextManager);
  frame_ += 1;
  // When the last screen has gone, the game is closed as the application would close.
  if (Startup::isScreenStackEmpty()) close();
}

void GameHarness::runFrames(int n) {
  if (!started_) start();
  for (int i = 0; i < n && !closed_; ++i) onePass();
}

// done() is checked before each pass and once after the last one, so maxFrames 0 just asks done().
// A closed game gives false.
bool GameHarness::runUntil(const std::function<bool()>& done, int maxFrames) {
  if (!started_) start();
  for (int i = 0; i < maxFrames && !closed_; ++i) {
    if (done()) return true;
    onePass();
  }
  return !closed_ && done();
}

namespace {
// The Shift key that types with `code`: the left one, but for the key left
// of 1, which with Left Shift opens the console instead of typing "~".
int shiftFor(int code) { return code == InputCodes::DIK_GRAVE ? InputCodes::DIK_RSHIFT : InputCodes::DIK_LSHIFT; }
}  // namespace

// An unshifted character takes two frames: down at `at`, up at at+1. A shifted one takes three:
// shift down, key down at +1, key and shift up at +2. Example "aB" from 0 ends on frame 4 and
// returns 5. Characters with no key are skipped. The game's layout is used when the engine exists,
// otherwise a default KeyboardLayout.
int GameHarness::typeText(int at, const std::string& text) {
  // The keys that type the text on the layout the game reads them with.
  const KezInput* input = kez ? kez->input : nullptr;
  const KeyboardLayout us;
  for (char c : text) {
    int code = 0;
    bool shift = false;
    if (!(input ? input->keyFor(c, code, shift) : us.keyFor(c, code, shift))) continue;
    if (shift) {
      keyDown(at, shiftFor(code));
      keyPress(at + 1, code);
      keyUp(at + 2, shiftFor(code));
      at += 3;
    } else {
      keyPress(at, code);
      at += 2;
    }
  }
  return at;
}

// Each key goes down and up within one frame, at most keysPerFrame keys per frame. Example "abc"
// at 10 with 2 a frame: a and b on 10, c on 11, returns 12, the next free frame.
int GameHarness::typeFast(int at, const std::string& text, int keysPerFrame) {
  if (keysPerFrame < 1) throw std::invalid_argument("at least one key a frame");
  const KezInput* input = kez ? kez->input : nullptr;
  const KeyboardLayout us;
  int inFrame = 0;
  for (char c : text) {
    int code = 0;
    bool shift = false;
    if (!(input ? input->keyFor(c, code, shift) : us.keyFor(c, code, shift))) continue;
    if (inFrame == keysPerFrame) {
      ++at;
      inFrame = 0;
    }
    if (shift) keyDown(at, shiftFor(code));
    keyDown(at, code);
    if (shift) keyUp(at, shiftFor(code));
    keyUp(at, code);
    ++inFrame;
  }
  return inFrame ? at + 1 : at;
}

// Succeeds once the main menu has been on top for two passes and no fade is in progress. Every
// other screen on the way is answered once: the language screen gets a click on its first child,
// the new-player screen gets the name and Enter, and a skippable screen gets a left click.
bool GameHarness::runToMainMenu(const std::string& playerName, int maxFrames, int nameKeysPerFrame) {
  if (!started_) start();
  // Input reaches the program from its second frame on.
  if (frame_ == 0) runFrames(1);
  // Each screen is answered once: by its address and its kind, as a new
  // screen may take the address of one just deleted.
  const Context* answered = nullptr;
  const std::type_info* answeredKind = nullptr;
  int framesOnMenu = 0;
  std::string waitingOn = "nothing";
  for (int i = 0; i < maxFrames && !closed_; ++i) {
    // Both stay null before start() has built the screens or after close().
    Context* top = global && global->contextManager ? global->contextManager->getTop() : nullptr;
    const SpiralEffect* transition = global && global->contextManager ? global->contextManager->fadeEffect : nullptr;
    if (top && top == global->mainMenu) {
      if (++framesOnMenu >= 2 && (!transition || transition->level <= 0.0f)) return true;
    } else {
      framesOnMenu = 0;
    }
    // A screen counts as new when its address or its dynamic type differs from the last one
    // answered.
    if (top && top != global->mainMenu && (top != answered || typeid(*top) != *answeredKind)) {
      answered = top;
      answeredKind = &typeid(*top);
      waitingOn = std::string("the screen ") + typeid(*top).name() + " on top since frame " + std::to_string(frame_);
      if (dynamic_cast<ContextLanguage*>(top)) {
        // Its first flag is English.
        if (auto* flag = dynamic_cast<Renderable*>(top->firstKezChild())) {
          pointerAt(frame_, flag->position.x, flag->position.y);
          mouseClick(frame_ + 1, 0);
        }
      } else if (dynamic_cast<ContextNewPlayer*>(top)) {
        if (nameKeysPerFrame > 0) typeFast(frame_, playerName + "\r", nameKeysPerFrame);
        else typeText(frame_, playerName + "\r");
      } else if (top->bSkippable) {
        mouseClick(frame_, 0);
      }
    }
    onePass();
  }
  // Said, so that a failure tells which of the two it was.
  if (closed_)
    std::fprintf(stderr, "runToMainMenu: the program closed at frame %d (a close request, or no screen left)\n", frame_);
  else
    std::fprintf(stderr, "runToMainMenu: no main menu after %d frames; last answered: %s\n", maxFrames,
                 waitingOn.c_str());
  return false;
}

void GameHarness::close() {
  // Called twice, or before start(), it does nothing, so Global is deleted only once.
  if (closed_ || !started_) return;
  closed_ = true;
  delete global;  // deletes the screens and, last, the engine
  global = nullptr;
}

ContextManager* GameHarness::screens() const { return global ? global->contextManager : nullptr; }

// Runs from the engine's picture-complete hook and saves every path scheduled for the current
// frame. Example {a.tga, b.png, c.tga}: the order becomes b.png, a.tga, c.tga. b.png and a.tga are
// drawn and saved, and c.tga is copied from a.tga.
void GameHarness::capturePicture() {
  auto it = pictures_.find(frame_);
  if (it == pictures_.end() || !kez->pKezGraphics) return;
  ContextManager* root = screens();
  auto drawRoot = [root] {
    if (root) root->renderContext();
  };
  // A picture with alpha leaves its coverage pass in the back buffer: the
  // other formats are saved first, and further pictures with alpha of the same
  // frame are copies of the first.
  std::vector<std::string> paths = it->second;
  std::stable_partition(paths.begin(), paths.end(),
                        [](const std::string& p) { return p.find(".tga") == std::string::npos; });
  std::string firstWithAlpha;
  std::error_code ignored;
  for (const std::string& path : paths) {
    if (firstWithAlpha.empty()) kez->pKezGraphics->saveScreenshot(path, drawRoot);
    else fs::copy_file(firstWithAlpha, path, fs::copy_options::overwrite_existing, ignored);
    if (firstWithAlpha.empty() && path.find(".tga") != std::string::npos) firstWithAlpha = path;
  }
  pictures_.erase(it);
}

// Several paths for one frame are all kept and saved in that frame.
void GameHarness::screenshotAt(int at, const std::string& path) { pictures_[at].push_back(path); }

// ---- input ----

void GameHarness::key(int at, int keyCode, bool down) {
  SDL_Event e;
  // An unknown key code throws at scheduling time, not when the frame runs.
  if (!InputScript::keyEvent(keyCode, down, e))
    throw std::invalid_argument("no key of the keyboard has the code " + std::to_string(keyCode));
  schedule(at, e);
}

void GameHarness::keyDown(int at, int keyCode) { key(at, keyCode, true); }
void GameHarness::keyUp(int at, int keyCode) { key(at, keyCode, false); }
void GameHarness::keyPress(int at, int keyCode) {
  key(at, keyCode, true);
  // The release lands one frame after the press.
  key(at + 1, keyCode, false);
}

void GameHarness::mouseMove(int at, int dx, int dy) {
  SDL_Event e = {};
  // The motion is relative: xrel and yrel are deltas, not a place.
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  schedule(at, e);
}

void GameHarness::mouseButton(int at, int button, bool down) {
  if (button < 0 || button > 3) throw std::invalid_argument("mouse buttons are 0..3");
  schedule(at, InputScript::mouseButtonEvent(button, down));
}

void GameHarness::mouseClick(int at, int button) {
  mouseButton(at, button, true);
  mouseButton(at + 1, button, false);
}

void GameHarness::joystickAxis(int at, int axis, int16_t value) {
  SDL_Event e = {};
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.axis = uint8_t(axis);
  e.jaxis.value = value;
  schedule(at, e);
}

void GameHarness::joystickButton(int at, int button, bool down) {
  SDL_Event e = {};
  e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  e.jbutton.button = uint8_t(button);
  e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  schedule(at, e);
}

// Pointer placements of a frame are applied before that frame's events are pushed, so a click
// filed for the same frame lands at the new place.
void GameHarness::pointerAt(int at, float x, float y) { pointers_[at].emplace_back(x, y); }

InputScript::State GameHarness::runScript(const std::string& path, int maxFrames) {
  if (!started_) start();
  if (frame_ == 0) runFrames(1);
  script_ = InputScript::fromFile(path);
  if (!script_) throw std::runtime_error("the input script " + path + " cannot be read");
  // Stops when the script stops playing, the game closes or maxFrames passes run; frames without
  // focus do not advance the script.
  for (int i = 0; i < maxFrames && !closed_ && script_->playing(); ++i) onePass();
  return script_->state();
}

// ---- files ----

std::string GameHarness::logText() const { return readWholeFile(dir_.path() + "/Qmxdemo.log"); }

// Reads only the bytes added since the last call and keeps an unfinished last line for the next
// one. A file smaller than the bytes already read counts as a new log and is read again from the
// start. Each line loses a trailing CR and everything up to its first tab, e.g. "x\tHello\r\n"
// gives "Hello".
const std::vector<std::string>& GameHarness::logMessages() const {
  std::ifstream in(dir_.path() + "/Qmxdemo.log", std::ios::binary);
  if (!in) return logMessages_;
  in.seekg(0, std::ios::end);
  const uint64_t size = uint64_t(std::streamoff(in.tellg()));
  if (size < logBytesRead_) {  // a new log was started: read it from its beginning
    logMessages_.clear();
    logPartialLine_.clear();
    logBytesRead_ = 0;
  }
  if (size == logBytesRead_) return logMessages_;
  std::string fresh(size_t(size - logBytesRead_), '\0');
  in.seekg(std::streamoff(logBytesRead_));
  in.read(fresh.data(), std::streamsize(fresh.size()));
  fresh.resize(size_t(in.gcount()));
  logBytesRead_ += fresh.size();
  logPartialLine_ += fresh;
  size_t start = 0;
  for (size_t end; (end = logPartialLine_.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string l = logPartialLine_.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const size_t tab = l.find('\t');
    logMessages_.push_back(tab == std::string::npos ? l : l.substr(tab + 1));
  }
  logPartialLine_.erase(0, start);
  return logMessages_;
}

bool GameHarness::logHas(const std::string& line) const {
  // Only whole messages match; a line that merely contains `line` does not count.
  for (const std::string& m : logMessages())
    if (m == line) return true;
  return false;
}
