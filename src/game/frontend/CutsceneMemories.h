#pragma once
#include "game/frontend/CutsceneSignRoute.h"

// After a chapter map (whose music plays on): the hero climbs in from the
// lower left, glides into a loop about a bobbing billboard, rests there
// reminiscing in speech bubbles while the narrator grows impatient, then
// leaves along the rest of his route through the top of the view. Covered
// at 38 s (the music fading), over at 40 s.
//
// The route has six points; `progress` is a fraction of it (sine in-out,
// clamped), and every frame the hero stands at that fraction and faces along
// the route, also while he rests at 0.55. Built in this order: a plain
// starfield, the hero, the billboard over him.
class CutsceneMemories : public CutsceneSignRoute {
 public:
  CutsceneMemories();

  static constexpr double COVER = 38.0;
  static constexpr double EXIT = 40.0;
};
