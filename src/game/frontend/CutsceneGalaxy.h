#pragma once
#include "game/frontend/CutsceneStarMap.h"

// The galaxy is shown to the main theme, the narrator speaks of it and of
// the Solar System, and a bubble pops up at the end of the route to point
// the Solar System out; covered at 16.5 s, over at 18.5 s.
class CutsceneGalaxy : public CutsceneStarMap {
 public:
  CutsceneGalaxy();
  void tickContents(double time, double dt) override;

  static constexpr double NARRATE_GALAXY = 5.5;
  static constexpr double NARRATE_SOLAR_SYSTEM = 10.5;
  static constexpr double POINT_OUT = 11.5;
  static constexpr double COVER = 16.5;
  static constexpr double EXIT = 18.5;
};
