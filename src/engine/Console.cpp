#include "engine/Console.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/FontGDI.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "platform/InputCodes.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Console, "Console", KezBase);

namespace {

bool isDown(uint8_t state) { return (state & 0x80) != 0; }

// A toggle kept past the bound of a frame's presses opens or closes nothing.
bool togglesConsole(const KezInput::TypedKey& key) {
  return key.code == InputCodes::DIK_GRAVE && key.leftShift && !key.pastBound;
}

// How a command's argument was read.
enum class Scan { NoMatch, Value, OutOfRange };

// Matches "<word> %d" the way a scanned pattern does: the word exactly, then
// any amount of white space (none included), then an optional sign and digits;
// what follows the number is not looked at.
Scan scanInt(const std::string& command, const char* word, int32_t& value) {
  size_t n = std::strlen(word);
  if (command.compare(0, n, word) != 0) return Scan::NoMatch;
  const char* start = command.c_str() + n;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(start, &end, 10);
  if (end == start) return Scan::NoMatch;
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return Scan::OutOfRange;
  value = int32_t(v);
  return Scan::Value;
}

// The same for "<word> %lf".
Scan scanDouble(const std::string& command, const char* word, double& value) {
  size_t n = std::strlen(word);
  if (command.compare(0, n, word) != 0) return Scan::NoMatch;
  const char* start = command.c_str() + n;
  char* end = nullptr;
  double v = std::strtod(start, &end);
  if (end == start) return Scan::NoMatch;
  value = v;
  return Scan::Value;
}

[[noreturn]] void requestedError(const char* message, int line) {
  ErrorManager::error("Error: %s\n Function: %s()\n File: %s\n Line: %d", message, "Console::executeCommand",
                      "engine\\Console", line);
}

}  // namespace

Console::Console() {
  KEZ_LOG("Starting Console...");
  KEZ_LOG(" Console started.");
}

Console::~Console() = default;

void Console::append(std::string text) {
  bool atEnd = scrollPos == int32_t(lines.size()) - 1;
  lines.push_back(std::move(text));
  // The scroll-back has a bound: the oldest line goes, and a console scrolled
  // back keeps showing the same line.
  if (lines.size() > MAX_KEPT_LINES) {
    lines.erase(lines.begin());
    if (!atEnd && scrollPos > 0) --scrollPos;
  }
  if (atEnd) scrollPos = int32_t(lines.size()) - 1;
}

void Console::print(Console* console, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = Kez::vformat(format, ap);
  va_end(ap);
  KEZ_LOG("> %s", text.c_str());
  if (console) console->append(std::move(text));
}

void Console::claimKeys(KezInput& input) const {
  bool open = bOpen;
  const std::vector<KezInput::TypedKey>& keys = input.typedKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool toggle = togglesConsole(keys[i]);
    if (toggle) open = !open;
    if (toggle || open) input.claimTyped(i, KezInput::KeyOwner::CONSOLE);
  }
}

void Console::tick(double, double) {
  KezInput* input = kez ? kez->input : nullptr;
  if (!input) return;
  using namespace InputCodes;
  // Every key of the frame in the order it went down: a line typed faster
  // than the frames arrives whole, Enter runs what was typed before it, and
  // the toggle opens or closes the console at its own place among the keys.
  bool toggled = false;
  for (const KezInput::TypedKey& key : input->typedKeys()) {
    if (key.owner != KezInput::KeyOwner::CONSOLE) continue;
    if (togglesConsole(key)) {
      // The toggling press is never typed.
      bOpen = !bOpen;
      toggled = true;
      continue;
    }
    const char c = key.character;
    if (c == 13) {
      std::string command = line;
      line.clear();
      executeCommand(command);
    } else if (c == 8) {
      if (!line.empty()) line.pop_back();
    } else if (c != 0 && line.size() < MAX_LINE_LENGTH) {
      line += c;
    }
  }
  if (!bOpen || toggled) return;

  // Once per frame while held, so a held key scrolls steadily.
  const uint8_t* keys = input->keys;
  if (isDown(keys[DIK_PRIOR]) && scrollPos > 0) {
    --scrollPos;
  } else if (isDown(keys[DIK_NEXT]) && scrollPos < int32_t(lines.size()) - 1) {
    ++scrollPos;
  }
}

void Console::render() {
  if (!bOpen || !kez) return;
  FontGDI* font = kez->fontGDI;
  KezGraphics* g = kez->pKezGraphics;
  int32_t screenHeight = g ? g->screenHeight : 600;
  int32_t viewHeight = g ? g->fovHeight : 600;
  int32_t y = screenHeight - lineHeight - 2;
  // The cursor blinks four times a second.
  bool cursor = (int64_t(kez->getFrameTime() * 8.0) % 2) == 0;
  FontGDI::textOut(font, 0, y, cursor ? "> %s_" : "> %s", line.c_str());
  for (int32_t at = scrollPos; at >= 0 && at < int32_t(lines.size()); --at) {
    y -= lineHeight;
    if (y < viewHeight - maxLines * lineHeight) break;
    FontGDI::textOut(font, 8, y, "%s", lines[size_t(at)].c_str());
  }
}

void Console::executeCommand(std::string command) {
  if (command == "error") requestedError("Error requested.", __LINE__);

  // A command whose value cannot be used is answered; it never stops the program.
  auto badValue = [&] { print(this, "Bad value: %s", command.c_str()); };
  int32_t i = 0;
  double d = 0;
  Scan s = scanInt(command, "debug", i);
  if (s != Scan::NoMatch) {
    if (s == Scan::OutOfRange) return badValue();
    if (kez) kez->debugLevel = i;
    return;
  }
  s = scanDouble(command, "fps", d);
  if (s != Scan::NoMatch) {
    // The frame period in seconds, within the range the settings file allows.
    if (!std::isfinite(d) || d < Kez::MIN_FRAME_PERIOD || d > Kez::MAX_FRAME_PERIOD) return badValue();
    if (kez) kez->timer.start(d);
    return;
  }
  s = scanInt(command, "fontcache", i);
  if (s != Scan::NoMatch) {
    if (s == Scan::OutOfRange) return badValue();
    if (kez && kez->pKezGraphics) kez->pKezGraphics->bEnableFontCache = i != 0 ? 1 : 0;
    return;
  }
  if (scanDouble(command, "slomo", d) != Scan::NoMatch) return;  // accepted; the value is not used
  s = scanInt(command, "detail", i);
  if (s != Scan::NoMatch) {
    if (s == Scan::OutOfRange || i < 0 || i > MAX_DETAIL_LEVEL) return badValue();
    setDetailLevelOption(i);
    return;
  }
  if (command == "crash") requestedError("Crash requested.", __LINE__);
  if (!command.empty()) print(this, "Unknown command: %s", command.c_str());
}
