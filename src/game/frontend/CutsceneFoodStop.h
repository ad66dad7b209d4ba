#pragma once
#include "game/core/BezierPath.h"
#include "game/core/InterpolatedValue.h"
#include "game/frontend/ContextCutscene.h"

class Spaceship360;

// After a chapter map (whose music plays on): the hero climbs in from below,
// passes a bobbing road sign for food, runs out of the view to the right,
// skids round there (heard from the right edge of the view) and comes back
// to the sign, where the narrator talks him out of stopping; he leaves
// through the top. Covered at 58 s (the music fading), over at 60 s.
//
// The route has six points, the third and fourth in one place with opposite
// tangents (the turn out of view); `progress` is a fraction of it (sine
// in-out, clamped), and every frame the hero stands at that fraction and
// faces along the route, also while he waits. Built in this order: a plain
// starfield, the hero, the sign over him.
class CutsceneFoodStop : public ContextCutscene {
 public:
  CutsceneFoodStop();
  void tickContents(double time, double dt) override;

  static constexpr double SKID = 12.0;
  static constexpr double COVER = 58.0;
  static constexpr double EXIT = 60.0;
  static constexpr float BOB = 4.0f;

  BezierPath route;
  InterpolatedValue progress{5, 1.0f, true, false};
  Spaceship360* hero = nullptr;
  Renderable* sign = nullptr;
};
