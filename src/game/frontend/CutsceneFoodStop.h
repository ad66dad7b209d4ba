#pragma once
#include "game/frontend/CutsceneSignRoute.h"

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
class CutsceneFoodStop : public CutsceneSignRoute {
 public:
  CutsceneFoodStop();

  static constexpr double SKID = 12.0;
  static constexpr double COVER = 58.0;
  static constexpr double EXIT = 60.0;

 protected:
  void ownStep(const Step& step) override;
};
