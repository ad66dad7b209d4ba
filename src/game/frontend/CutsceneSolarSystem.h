#pragma once
#include "game/core/BezierPath.h"
#include "game/frontend/CutsceneStarMap.h"

class Ladder;
class Renderable;
class Spaceship360;

// Where the black hole has thrown the hero: on the galaxy map the Solar
// System is labelled, the spinning ship is flung backwards along the whole
// route to its far start, a bubble marks him there, a ladder grows straight
// back to the Solar System with the distance written along it, and the hero
// groans. Plays the main theme and leaves it playing; covered at 24.5 s,
// over at 26.5 s.
class CutsceneSolarSystem : public CutsceneStarMap {
 public:
  CutsceneSolarSystem();
  void tickContents(double time, double dt) override;

  static constexpr double MARKER = 14.0;
  static constexpr double LADDER_GROWS = 15.0;
  static constexpr double DISTANCE_SHOWN = 20.0;
  static constexpr double COVER = 24.5;
  static constexpr double EXIT = 26.5;
  // The ladder stops this far short of the Solar System.
  static constexpr float LADDER_SHORT = 32.0f;

  // Straight from the route's start to its end: the ladder's line.
  BezierPath path;
  Ladder* ladder = nullptr;
  // The growing end of the ladder.
  Renderable* ladderEnd = nullptr;
  Spaceship360* hero = nullptr;
};
