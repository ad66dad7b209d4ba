#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"

class MenuButton;
class MenuButtonWebLink;

// "Hall of Fame": the ten best games of the configuration record, best
// first, the entry added last pulsing between two greens. Its buttons open
// the world-wide tables on the web server (which ends the program), upload
// the scores (through the network wizard while the network is not set up
// yet) and reset the table. Made anew for each visit; deleted when it leaves
// the stack.
class ContextHighScores : public Context {
 public:
  // The highlight runs between these two greens.
  static constexpr uint32_t HIGHLIGHT_FROM = 0xFF80FF00;
  static constexpr uint32_t HIGHLIGHT_TO = 0xFFC0FF80;
  // The stage that marks a won game.
  static constexpr int32_t STAGE_WON = 121;
  // The page of the world-wide tables on the web server.
  static constexpr const char* WORLD_WIDE_PATH = "/qmx/highscoretable.php";

  ContextHighScores();

  // The highlight of this moment, then the reset and upload buttons.
  void tickContents(double time, double dt) override;
  // The children, then the ten rows.
  void renderContents() override;

  // The highlight colour at `time` seconds: (sin 16t + 1) / 2 of the way
  // from the first green to the second.
  static uint32_t highlightAt(double time);
  // The texts of row `i`'s three columns as drawn: the name ("..." when
  // empty, never more than the field's 16 bytes), the stage ("WIN" for a won
  // game) and the grouped score.
  static std::string nameText(int i);
  static std::string stageText(int i);
  static std::string scoreText(int i);
  // The row drawn highlighted: the last-inserted index when it names a row
  // (0-9), else -1.
  static int highlightedRow();

  uint32_t highlightColour = 0xFFFFFFFF;
  MenuButtonWebLink* worldWideButton = nullptr;
  MenuButton* resetButton = nullptr;
  MenuButton* uploadButton = nullptr;
};
