#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/KezBase.h"

class KezInput;

// The in-game debug console: a line-editing prompt over a scroll-back of
// printed lines, drawn with the engine's debug font, and a few commands that
// change engine settings or end the program at once. Left Shift + the key left
// of 1 opens and closes it; it needs no debug mode. Every printed line also
// goes to the log.
class Console : public KezBase {
  KEZ_DECLARE_CLASS(Console)
 public:
  // The scroll-back keeps this many lines; older ones are dropped.
  static constexpr size_t MAX_KEPT_LINES = 1024;
  // Typing stops at this many characters.
  static constexpr size_t MAX_LINE_LENGTH = 255;

  Console();
  ~Console() override;

  // printf-style line on a console (usually the engine's, kez->console); the
  // line is logged as "> text" even without a console.
  static void print(Console* console, const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Takes the console's presses among the frame's keys, by its state before
  // this frame's tick: the open/close toggle (Left Shift + the key left of
  // 1) and every key typed while it is open, at their places in the order
  // the keys went down; so of the presses kept past the bound of a frame's
  // keys (which are nobody's), those typed while it is open, never a toggle.
  // A poll runs it first, before anything reads keys.
  void claimKeys(KezInput& input) const;
  // The keys claimKeys took: the toggle, typing, Enter and Backspace, in the
  // order they went down; then Page Up/Down scrolling, not in a frame that
  // opened or closed the console. The arguments are not used.
  void tick(double time, double dt) override;
  // The prompt and the scroll-back while open, at the bottom of the display.
  void render() override;
  // Runs one command line; a line it does not understand gets an answer line.
  virtual void executeCommand(std::string command);

  // Every printed line, oldest first (at most MAX_KEPT_LINES).
  std::vector<std::string> lines;
  std::string line;
  uint8_t bOpen = 0;
  int32_t maxLines = 40;
  int32_t lineHeight = 10;
  // Index in `lines` of the newest line shown; -1 while there are none.
  int32_t scrollPos = -1;

 private:
  void append(std::string text);
};
