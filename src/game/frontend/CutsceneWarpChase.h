#pragma once
#include <string>

#include "game/core/BezierPath.h"
#include "game/frontend/ContextCutscene.h"

class Spaceship360;

// After a chapter map (whose music plays on): the scene opens far below and
// the camera rises to a big starship over 10 s while the hero, at double
// thrust, climbs past it along a two-point route and leaves through the top
// of the view (heard at once, without position); then the starship's crew
// argue about him in speech bubbles. Covered at 37.001 s (the music fading),
// over at 39.001 s.
//
// The hero's climb includes its last instant, 10.001 s, so he ends at the
// route's end above the view and stays there. Built in this order: a plain
// starfield, the hero, the starship over him; the camera stands at
// (0, -24 HH) with one move to the origin queued.
class CutsceneWarpChase : public ContextCutscene {
 public:
  CutsceneWarpChase();
  void tickContents(double time, double dt) override;

  // A crew member's line for `duration` seconds: a bubble (style 0) 0.3 HW
  // right of `at`, mirrored when `at` lies left of x = 0, with "speechBeep".
  // The speaking positions are given relative to the starship's centre line.
  void sayAt(const std::string& text, double duration, const Vector3& at);

  static constexpr double CLIMB = 0.001;
  static constexpr double CLIMB_END = 10.001;
  static constexpr double ENGINE = 1.001;
  static constexpr double COVER = 37.001;
  static constexpr double EXIT = 39.001;
  static constexpr float HERO_THRUST = 2.0f;
  static constexpr float BOB = 4.0f;

  BezierPath route;
  Spaceship360* hero = nullptr;
  Renderable* starship = nullptr;
};
