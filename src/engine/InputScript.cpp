/*
 * Parses a text script into commands, one for each line that is neither blank nor a '#' comment,
 * and plays them one frame at a time from step. Each step first releases the keys and buttons
 * pressed in the previous frame. It then runs commands until one uses up the frame; a matched
 * wait, elapsed frames, a reached time or `sounds` finish without a frame, so the next command
 * runs in the same step. Keys and clicks go into the SDL event queue, the pointer goes through the
 * input object, and waits read the log file from a remembered offset. Scenes are pushed on the
 * screen stack as an InputScriptScene and followed through a shared Run record.
 */
#include "engine/InputScript.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/ContextManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SoundChannel.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/TimeKeeper.h"
#include "platform/CLocaleNumbers.h"
#include "platform/InputCodes.h"
#include "platform/PlatformFile.h"
#include "platform/PlatformWindow.h"

namespace {

// Larger files are not scripts; refusing them keeps a wrong path (a device,
// a huge file) from eating the memory.
constexpr int64_t MAX_SCRIPT_BYTES = 16 * 1024 * 1024;
// Pointer places beyond this are typing errors, not places in any view.
constexpr double MAX_POINTER_UNITS = 1.0e6;
// Longest wait and frame count a script can ask for (about 31 years of seconds).
constexpr int64_t MAX_COUNT = 1000000000;

// Carriage return counts as a blank, so a stray CR never becomes part of a word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Takes the first word off `rest` (blanks before it skipped); `rest` keeps
// what follows the word, starting with the blank after it.
std::string takeWord(std::string& rest) {
  size_t b = 0;
  while (b < rest.size() && isBlank(rest[b])) ++b;
  size_t e = b;
  while (e < rest.size() && !isBlank(rest[e])) ++e;
  std::string word = rest.substr(b, e - b);
  // Erasing only up to the word's end leaves the following blank in `rest`: "key  F9" gives "key"
  // with rest "  F9", which the next takeWord skips and which `type` relies on to find its text;
  // an empty or all-blank `rest` gives an empty word.
  rest.erase(0, e);
  return word;
}

bool onlyBlanks(const std::string& s) {
  for (char c : s)
    if (!isBlank(c)) return false;
  return true;
}

// Digits only, no sign; the ten-character cap keeps `v` inside int64 before it meets `max`, so
// "9999999999" is read and then refused by any smaller max, while "12345678901" is refused unread;
// an empty word fails.
bool wholeNumber(const std::string& word, int64_t max, int& value) {
  if (word.empty() || word.size() > 10) return false;
  int64_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  value = int(v);
  return true;
}

// A decimal number: optional sign, digits with at most one point.
bool decimalNumber(const std::string& word, float& value) {
  // A leading sign is skipped for the character check but stays in the text handed to the parser.
  size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
  int digits = 0, points = 0;
  for (; i < word.size(); ++i) {
    if (word[i] >= '0' && word[i] <= '9') ++digits;
    else if (word[i] == '.') ++points;
    else return false;
  }
  // Refuses "1.2.3"; a lone "-" or "." fails below for having no digits.
  if (points > 1) return false;
  double v = 0;
  // The bound is a negated <=, so a NaN result fails as well; "2000000" is refused as beyond
  // MAX_POINTER_UNITS.
  if (digits == 0 || !CLocaleNumbers::parseDouble(word.c_str(), v) || !(std::fabs(v) <= MAX_POINTER_UNITS))
    return false;
  value = float(v);
  return true;
}

// A key: its keyboard code 1-255 or its English name; only keys the keyboard has.
bool keyCode(const std::string& word, int& code) {
  int c = 0;
  // Digits up to 255 are a code; anything else, "300" included, is tried as a key name, and the
  // range check below refuses whatever the lookup gives outside 1-255.
  if (!wholeNumber(word, 255, c)) c = KezInput::keyCodeByName(word);
  // A code must also map to a scancode, so a code with no key is refused at parse time rather than
  // silently producing no event while playing.
  if (c < 1 || c > 255 || InputCodes::scancodeFromKeyCode(uint8_t(c)) == SDL_SCANCODE_UNKNOWN) return false;
  code = c;
  return true;
}

}  // namespace

// Until the game installs a maker, startScene refuses every scene.
InputScript::SceneMaker InputScript::sceneMaker = nullptr;

InputScript::~InputScript() {
  // The callback captures `this`, so it is cleared before the script goes; it is only installed
  // once loggingSounds is set.
  if (loggingSounds) SoundChannel::onPlaybackLogged = nullptr;
}

InputScript::InputScript(const std::string& text) {
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Past the newline; for a last line without one, pos becomes size + 1 and the loop ends.
    pos = end + 1;
    // Counted for every line, skipped ones included, so logged line numbers match the file.
    ++lineNumber;
    // Drops the CR of a CRLF line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    // Only lines with a command are stored, so commandCount leaves out blanks and comments but
    // counts unreadable lines.
    if (first == line.size() || line[first] == '#') continue;
    commands.push_back(parseLine(line, lineNumber));
  }
}

std::unique_ptr<InputScript> InputScript::fromFile(const std::string& path) {
  PlatformFile file;
  if (!file.open(path, PlatformFile::READ)) {
    KEZ_LOG("Input script: cannot read \"%s\": %s.", path.c_str(), file.errorText().c_str());
    return nullptr;
  }
  std::string text;
  char buffer[65536];
  // Reads 64 KiB chunks until read returns 0; the check after each append stops at the first chunk
  // that crosses MAX_SCRIPT_BYTES.
  while (size_t n = file.read(buffer, sizeof buffer)) {
    text.append(buffer, n);
    if (int64_t(text.size()) > MAX_SCRIPT_BYTES) {
      KEZ_LOG("Input script: \"%s\" is longer than %d bytes; not played.", path.c_str(), int(MAX_SCRIPT_BYTES));
      return nullptr;
    }
  }
  return std::make_unique<InputScript>(text);
}

InputScript::Command InputScript::parseLine(const std::string& line, int lineNumber) {
  Command c;
  c.line = lineNumber;
  std::string rest = line;
  std::string name = takeWord(rest);
  bool ok = false;
  if (name == "wait") {
    // An optional whole number of seconds, then the text (which may itself
    // begin with a number when a second word follows).
    std::string afterNumber = rest;
    std::string first = takeWord(afterNumber);
    c.number = -1;
    // "wait 5 Ready" gives 5 seconds and text "Ready"; "wait 5" gives no limit and text "5"; "wait
    // 10 20" gives 10 seconds and text "20". The else resets the number because wholeNumber may
    // have written it before onlyBlanks failed.
    if (wholeNumber(first, MAX_COUNT, c.number) && !onlyBlanks(afterNumber)) rest = afterNumber;
    else c.number = -1;
    size_t b = 0;
    while (b < rest.size() && isBlank(rest[b])) ++b;
    size_t e = rest.size();
    while (e > b && isBlank(rest[e - 1])) --e;
    // Blanks are trimmed at both ends; inner blanks stay part of the text searched for in the log.
    c.text = rest.substr(b, e - b);
    c.kind = Kind::Wait;
    ok = !c.text.empty();
  } else if (name == "frames") {
    c.kind = Kind::Frames;
    ok = wholeNumber(takeWord(rest), MAX_COUNT, c.number) && onlyBlanks(rest);
  } else if (name == "key" || name == "down" || name == "up") {
    c.kind = name == "key" ? Kind::Key : name == "down" ? Kind::Down : Kind::Up;
    ok = keyCode(takeWord(rest), c.number) && onlyBlanks(rest);
  } else if (name == "pointer") {
    c.kind = Kind::Pointer;
    ok = decimalNumber(takeWord(rest), c.x);
    ok = ok && decimalNumber(takeWord(rest), c.y) && onlyBlanks(rest);
  } else if (name == "click") {
    c.kind = Kind::Click;
    std::string button = takeWord(rest);
    c.number = 0;
    // No word means button 0; otherwise 0-3, so "click 4" or "click x" is unreadable.
    ok = (button.empty() || wholeNumber(button, 3, c.number)) && onlyBlanks(rest);
  } else if (name == "scene") {
    c.kind = Kind::Scene;
    c.text = takeWord(rest);
    // Every further word is an argument, in order; the first empty word is the end of the line.
    for (std::string arg; !(arg = takeWord(rest)).empty();) c.args.push_back(arg);
    ok = !c.text.empty();
  } else if (name == "at") {
    c.kind = Kind::At;
    // Negative times are refused; the comparison only runs after a successful parse.
    ok = decimalNumber(takeWord(rest), c.x) && c.x >= 0.0f && onlyBlanks(rest);
  } else if (name == "sounds") {
    c.kind = Kind::Sounds;
    ok = onlyBlanks(rest);
  } else if (name == "type") {
    // The text is the rest of the line after the one blank that ends the word.
    c.kind = Kind::Type;
    // `rest` still starts with the blank after "type"; only that one blank is dropped, so "type
    // a" types a space and then "a".
    std::string text = rest.empty() ? rest : rest.substr(1);
    ok = !text.empty();
    // The running input's layout when there is one, else a default KeyboardLayout.
    const KezInput* input = kez ? kez->input : nullptr;
    const KeyboardLayout us;
    for (char ch : text) {
      Keystroke k{0, false};
      // A character with no key makes the whole line unreadable.
      if (!(input ? input->keyFor(ch, k.code, k.shift) : us.keyFor(ch, k.code, k.shift))) ok = false;
      c.keystrokes.push_back(k);
    }
  }
  if (!ok) {
    // A failed line becomes a fresh Unreadable command holding only its line number, so
    // half-parsed fields never reach runCommand; playing it stops the script with that number in
    // the log.
    Command bad;
    bad.line = lineNumber;
    return bad;
  }
  return c;
}

void InputScript::step() {
  if (!playing()) return;
  if (!started) {
    started = true;
    KEZ_LOG("Input script: %d commands.", commandCount());
  }
  // The previous frame's releases go out first, so a key or click pressed in one step is up in the
  // next; non-negative entries are key codes, negative ones buttons (-3 is button 2).
  for (int r : releases) {
    if (r >= 0) pushKey(r, false);
    else push(mouseButtonEvent(-1 - r, false));
  }
  releases.clear();
  // The loop ends at the first command that uses the frame or stops the script.
  while (playing()) {
    if (next >= commands.size()) {
      KEZ_LOG("Input script finished.");
      playState = State::Finished;
      return;
    }
    bool frameUsed = runCommand(commands[next]);
    // A failing command leaves `next` on itself, so its own line is logged; playState is no longer
    // Playing, so later steps return at once.
    if (playState == State::NotUnderstood) KEZ_LOG("Input script: line %d not understood.", commands[next].line);
    if (playState == State::TimedOut) KEZ_LOG("Input script: line %d timed out.", commands[next].line);
    if (frameUsed) return;
  }
}

// Plays the current command in this frame; true when the frame is used up.
// A finished command moves the script on to the next one.
bool InputScript::runCommand(const Command& c) {
  // Moving on resets the per-command progress, so the next command starts at phase 0 with no wait
  // start.
  auto done = [this] {
    ++next;
    phase = 0;
    waitStart = -1.0;
  };
  switch (c.kind) {
    case Kind::Unreadable:
      playState = State::NotUnderstood;
      return true;
    case Kind::Wait: {
      // A match finishes the wait without using a frame.
      if (logHasLineAfterMatch(c.text)) {
        done();
        return false;
      }
      double now = kez && kez->timeKeeper ? kez->timeKeeper->getPhysicalTime() : 0.0;
      // The clock starts at the wait's first frame: "wait 5 X" first reached at 12.0 s times out
      // at the first unmatched frame at or after 17.0 s.
      if (waitStart < 0) waitStart = now;
      // The log is checked before the clock, so a line written in the last frame still counts; a
      // timeout keeps `next` here and ends play.
      if (c.number >= 0 && now - waitStart >= c.number) playState = State::TimedOut;
      return true;
    }
    case Kind::Frames:
      // "frames 2" uses two frames (phase 0 to 1, then 1 to 2); the third step finds phase 2 and
      // runs the next command in that same step; "frames 0" uses none.
      if (phase >= c.number) {
        done();
        return false;
      }
      ++phase;
      return true;
    case Kind::Key:
      pushKey(c.number, true);
      releases.push_back(c.number);
      break;
    case Kind::Down:
      pushKey(c.number, true);
      break;
    case Kind::Up:
      pushKey(c.number, false);
      break;
    case Kind::Pointer:
      placePointer(c.x, c.y);
      break;
    case Kind::Click:
      push(mouseButtonEvent(c.number, true));
      // Buttons are stored as -1 - button, so they never collide with key codes 1-255: button 0
      // becomes -1.
      releases.push_back(-1 - c.number);
      break;
    case Kind::Scene:
      if (!startScene(c)) {
        playState = State::NotUnderstood;
        return true;
      }
      break;
    case Kind::At:
      // With no scene yet, an ended scene or a time already reached, the command finishes at once;
      // otherwise the frame passes while the scene ticks.
      if (!scene || scene->ended || scene->time >= double(c.x)) {
        done();
        return false;
      }
      return true;
    case Kind::Sounds:
      if (!loggingSounds) {
        loggingSounds = true;
        // Installed once; a second `sounds` only moves on.
        SoundChannel::onPlaybackLogged = [this](const SoundChannel& channel) { logSound(channel); };
      }
      done();
      return false;
    case Kind::Type: {
      // Right Shift, whose code is above every key that types a shifted
      // character, so the character's key stays the first new key of the frame.
      const Keystroke& k = c.keystrokes[size_t(phase / 2)];
      // Two phases per character: for "Ab", phase 0 presses Shift and A, phase 1 releases A and
      // then Shift, phase 2 presses b's key and phase 3 releases it.
      bool press = phase % 2 == 0;
      if (k.shift && press) pushKey(InputCodes::DIK_RSHIFT, true);
      pushKey(k.code, press);
      if (k.shift && !press) pushKey(InputCodes::DIK_RSHIFT, false);
      // Returns while characters remain; after the last release it falls through to done() and
      // still uses the frame.
      if (++phase < int(c.keystrokes.size()) * 2) return true;
      break;
    }
  }
  // One-frame commands end here: they move on and use up the frame.
  done();
  return true;
}

bool InputScript::startScene(const Command& c) {
  ContextManager* screens = getScreenStack();
  // Logged when there is no maker or no stack; a maker that refuses writes its own reason over it.
  std::string problem = "this program plays no scenes";
  Context* made = sceneMaker && screens ? sceneMaker(c.text, c.args, problem) : nullptr;
  if (!made) {
    KEZ_LOG("Input script: no scene %s: %s.", c.text.c_str(), problem.c_str());
    return false;
  }
  // The Run is shared with the pushed screen, so `at` and sound logging can read the scene's time
  // and its end even after the screen is gone.
  auto run = std::make_shared<InputScriptScene::Run>();
  run->name = c.text;
  // Replaces the previous record; `at` and `sounds` follow only the last scene started.
  scene = run;
  screens->push(new InputScriptScene(made, run));
  KEZ_LOG("Input script: scene %s started.", c.text.c_str());
  return true;
}

void InputScript::logSound(const SoundChannel& channel) const {
  std::string name;
  if (kez && kez->resourceManager) {
    // The sound's name is the key it was loaded under, found by its pointer; an unknown sound logs
    // an empty name.
    auto it = kez->resourceManager->resourceKeys.find(channel.pSound);
    if (it != kez->resourceManager->resourceKeys.end()) name = it->second;
  }
  float frequency = 0.0f, volume = 0.0f, pan = 0.0f, pitch = 1.0f;
  // A 22050 Hz sound played at 44100 logs pitch 2.000; pitch stays 1 without a channel, a mixer
  // answer or a sound rate.
  if (channel.channel && kez && kez->audio &&
      kez->audio->getMixer().channelGetAttributes(channel.channel, &frequency, &volume, &pan) &&
      channel.pSound->info.freq > 0)
    pitch = frequency / float(channel.pSound->info.freq);
  // The live scene's time while it runs, else its time at its last tick, else 0 before any scene.
  double at = scene ? (scene->scene ? scene->scene->time : scene->time) : 0.0;
  KEZ_LOG("Input script: sound %s at %.3f, pitch %.3f.", name.c_str(), at, double(pitch));
}

bool InputScript::logHasLineAfterMatch(const std::string& text) {
  if (!kez || !kez->logger || !kez->logger->isOpen()) return false;
  PlatformFile file;
  // Reads from logOffset on, so only text after the previous match or after already scanned lines
  // is searched.
  if (!file.open(kez->logger->getPath(), PlatformFile::READ) || !file.seek(logOffset)) return false;
  std::string tail;
  char buffer[65536];
  while (size_t n = file.read(buffer, sizeof buffer)) tail.append(buffer, n);
  // Whole lines only: a line still being written is looked at when it is complete.
  size_t pos = 0;
  // A trailing part without a newline is not searched in this call.
  for (size_t nl; (nl = tail.find('\n', pos)) != std::string::npos; pos = nl + 1) {
    // The message, after the time column.
    size_t tab = tail.find('\t', pos);
    // A line with no tab before its end is searched whole.
    size_t from = tab != std::string::npos && tab < nl ? tab + 1 : pos;
    if (std::string_view(tail).substr(from, nl - from).find(text) != std::string_view::npos) {
      // Positions in `tail` are relative to logOffset: at offset 1000 with a match ending at index
      // 49, the next search starts at 1050, just after the matched line.
      logOffset += nl + 1;
      return true;
    }
  }
  // Skips the complete lines already seen; a partial last line is read again next time.
  logOffset += pos;
  return false;
}

// ---- the ways in ----

void InputScript::push(SDL_Event event) { SDL_PushEvent(&event); }

void InputScript::pushKey(int code, bool down) {
  SDL_Event e;
  // Codes with no key are dropped without an event.
  if (keyEvent(code, down, e)) push(e);
}

bool InputScript::keyEvent(int code, bool down, SDL_Event& event) {
  if (code < 1 || code > 255) return false;
  SDL_Scancode sc = InputCodes::scancodeFromKeyCode(uint8_t(code));
  if (sc == SDL_SCANCODE_UNKNOWN) return false;
  // Zeroed so every field not set below, modifiers and timestamp included, is 0.
  event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = sc;
  // The key symbol follows the current keyboard layout's mapping of the scancode.
  event.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  // Tagged with the program window's id when there is one, else left 0.
  if (PlatformWindow* w = PlatformWindow::instance())
    if (w->sdlWindow()) event.key.windowID = SDL_GetWindowID(w->sdlWindow());
  return true;
}

SDL_Event InputScript::mouseButtonEvent(int button, bool down) {
  static const uint8_t SDL_BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
  SDL_Event e = {};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // A button outside 0-3 becomes 0.
  e.button.button = button >= 0 && button < 4 ? SDL_BUTTONS[button] : 0;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // Where the pointer stands, in window pixels (y downward): a click there
  // takes the mouse back from the system cursor at the pointer's place.
  if (kez && kez->input && kez->pKezGraphics) {
    const KezGraphics& g = *kez->pKezGraphics;
    if (g.fovWidth > 0 && g.fovHeight > 0) {
      const Vector3& p = kez->input->mousePosition;
      // View units with y up become window pixels with y down: with an 800x600 view in a 1600x1200
      // window, pointer (200, 150) gives (400, 900).
      e.button.x = int(double(g.screenWidth) / g.fovWidth * p.x);
      e.button.y = int(g.screenHeight - double(g.screenHeight) / g.fovHeight * p.y);
    }
  }
  if (PlatformWindow* w = PlatformWindow::instance())
    if (w->sdlWindow()) e.button.windowID = SDL_GetWindowID(w->sdlWindow());
  return e;
}

void InputScript::placePointer(float x, float y) {
  if (!kez || !kez->input) return;
  // Half sizes used when there is no graphics object.
  float halfWidth = 400.0f, halfHeight = 300.0f;
  if (kez->pKezGraphics) {
    halfWidth = float(kez->pKezGraphics->fovWidth) * 0.5f;
    halfHeight = float(kez->pKezGraphics->fovHeight) * 0.5f;
  }
  // Moves the origin from the view's centre to its corner: with an 800x600 view, (0, 0) becomes
  // (400, 300).
  kez->input->placePointer(Vector3(x + halfWidth, y + halfHeight, 0.0f));
}
