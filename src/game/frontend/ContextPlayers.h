#pragma once
#include <string>

#include "engine/Context.h"

class MenuButton;

// "Players": the profiles as a list over the screen below it; a click on a
// name makes that profile current, Add opens the name entry (while fewer
// than 8 profiles exist), Delete removes the current profile at once (while
// at least 2 exist), Done closes the list. It keeps no copy of the profiles.
// Made for one use.
class ContextPlayers : public Context {
 public:
  ContextPlayers();

  void tickContents(double time, double dt) override;
  // The screen below, the panel and buttons, then one row per profile.
  void renderContents() override;

  // The row under a point, -1 for none: row i spans x -150 to 150 and y
  // (4 - i) x 30 (not included) to (5 - i) x 30 (included).
  static int32_t rowAt(float x, float y, int32_t rows);
  // A profile's name as shown: up to its terminator, at most 15 bytes.
  static std::string shownName(int32_t index);

  static constexpr int32_t MAX_PROFILES_TO_ADD = 8;

  MenuButton* addButton = nullptr;     // a child
  MenuButton* deleteButton = nullptr;  // a child
  MenuButton* doneButton = nullptr;    // a child
};
