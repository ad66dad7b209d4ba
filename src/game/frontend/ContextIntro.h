#pragma once
#include "engine/Context.h"

class FadingSprite;

// The maker's logo on black at start-up: it fades in, stays and fades out
// within 2.5 s, and the screen ends after 3.5 s or at once on a press of
// player 1's fire key or a mouse button. No pointer; made for one showing.
class ContextIntro : public Context {
 public:
  ContextIntro();

  static constexpr double DURATION = 3.5;

  FadingSprite* logo = nullptr;  // a child while it shows
};
