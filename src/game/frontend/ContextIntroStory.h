#pragma once
#include "engine/Context.h"

class ContextCreditsRoll;

// The opening titles and story at start-up, over the menu backdrop: the
// maker's line at 2 s, the title logo with the legal line at 6 s, the story
// rolling up from 15 s, the screen covering at 88 s and the end in the first
// frame after 90 s. A press of player 1's fire key or a mouse button ends it
// at once. No pointer; made for one showing.
class ContextIntroStory : public Context {
 public:
  ContextIntroStory();

  // Starts covered: the screen stack then opens the transition.
  void onEnter(bool firstEnter) override;
  // The events whose time this frame reached, each once, then the children.
  void tickContents(double time, double dt) override;

  static constexpr double PRESENTS_TIME = 2.0;
  static constexpr double LOGO_TIME = 6.0;
  static constexpr double STORY_TIME = 15.0;
  static constexpr double COVER_TIME = 88.0;
  static constexpr double END_TIME = 90.0;

  // The screen time of the previous frame: an event fires in the frame whose
  // time first reaches it.
  double previousTime = 0.0;
  ContextCreditsRoll* roll = nullptr;  // a child from 15 s on
};
