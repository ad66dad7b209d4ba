#pragma once
#include "game/core/BezierPath.h"
#include "game/core/InterpolatedValue.h"
#include "game/frontend/ContextCutscene.h"

class Spaceship360;

// After a chapter map (whose music plays on): the hero glides in from below
// along a curved path, skids to a stop by a big turning asteroid, looks
// left and right, settles against it and falls asleep, is woken by the
// narrator and skids off through the top right. Covered at 23.5 s (the
// music fading), over at 25.5 s. No music of its own; the camera stays on
// the origin.
//
// `progress` is the ship's place on the four-point path as a fraction of it;
// `turn`, an angle added to the path's heading, makes him look around. The
// skids are heard from the right edge of the view, the second at half the
// pitch. Built in this order: a plain starfield, the ship, the asteroid over
// him at the path's third point, one and a half times its size.
class CutsceneAsteroidNap : public ContextCutscene {
 public:
  CutsceneAsteroidNap();
  void tickContents(double time, double dt) override;

  static constexpr double COVER = 23.5;
  static constexpr double EXIT = 25.5;
  static constexpr float SPIN = 0.25f;  // the asteroid's, radians per second

  BezierPath path;
  InterpolatedValue progress{5, 1.0f, true, false};
  InterpolatedValue turn{5, 1.0f, true, false};
  Spaceship360* ship = nullptr;
  Renderable* asteroid = nullptr;
};
