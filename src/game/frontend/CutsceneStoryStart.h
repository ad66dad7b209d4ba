#pragma once
#include "game/frontend/ContextCutscene.h"

class Renderable;
class Spaceship360;

// The story opens: the camera pans slowly along the hero's flight past the
// Earth, two eggs fly in and one splats on the screen, a flare shows behind
// the Sun, and the narrator sends the hero off to look at it; the hero turns
// about and flies back. No music of its own (the galaxy's plays on); covered
// at 96 s, over at 98 s.
class CutsceneStoryStart : public ContextCutscene {
 public:
  CutsceneStoryStart();
  void tickContents(double time, double dt) override;

  static constexpr double EGGS_IN = 15.1;
  static constexpr double SPLAT = 20.1;
  static constexpr double FLARE = 69.0;
  // He flies back to the left from here; where 97 s leaves him he stays.
  static constexpr double RETURN = 92.0;
  static constexpr double COVER = 96.0;
  static constexpr double EXIT = 98.0;

  Spaceship360* hero = nullptr;
  Renderable* earth = nullptr;
  // The two eggs while they fly (from 15.1 s to the splat), else null.
  Renderable* egg1 = nullptr;
  Renderable* egg2 = nullptr;
};
