#pragma once
#include "game/frontend/ContextCutscene.h"

class Spaceship360;
class Sun;

// The last break opens: to the main theme the hero flies in from the right
// and stops, the camera pans left past him onto the ringed planet near the
// Sun, and the narrator welcomes him home. Covered at 27 s (the music
// fading), over at 29 s.
//
// Built in this order: a plain starfield, the Sun at (-2 HW, 0) a quarter
// of its size, the ringed planet at (-1.5 HW, -0.15 HH) on the scene itself
// (over both layers), the hero facing left at (3 HW, 0), out of view, where
// he waits until 1 s.
class CutsceneArrival : public ContextCutscene {
 public:
  CutsceneArrival();
  void tickContents(double time, double dt) override;

  static constexpr double FLY_IN = 1.0;
  static constexpr double STOP = 5.0;
  static constexpr double COVER = 27.0;
  static constexpr double EXIT = 29.0;

  Sun* sun = nullptr;
  Renderable* planet = nullptr;
  Spaceship360* hero = nullptr;
};
