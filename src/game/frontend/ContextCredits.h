#pragma once
#include "engine/Context.h"

class ContextCreditsRoll;
class TextLabel;

// The credits, opened from the main menu: the version in the bottom right
// corner and the credits rolling up over the menu backdrop for 119 s; a press
// of player 1's fire key, a mouse button or Escape ends it sooner. Made for
// one showing.
class ContextCredits : public Context {
 public:
  ContextCredits();

  static constexpr double DURATION = 119.0;

  TextLabel* versionLabel = nullptr;  // a child
  ContextCreditsRoll* roll = nullptr;  // a child
};
