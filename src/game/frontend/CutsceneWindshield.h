#pragma once
#include "game/frontend/ContextCutscene.h"

class IntroAsteroid;
class Spaceship360;

// After a chapter map (whose music plays on): the hero cruises right with
// the camera following, a burning asteroid falls onto his windshield at
// 8.001 s (fragments, a puff of fire, "bonk" and "rock1", the engine down to
// idle) and he drifts on, complains in speech bubbles, feels two rumbles and
// sees a swarm of 75 asteroids flowing in from the right. Covered at 37.001 s
// (the music fading), over at 39.001 s. No music of its own, no camera move
// at the start.
//
// Each tick runs the events and motions by their start times, an event
// before the motion that starts with it: camera, ship cruise, camera, ship
// coasting, the asteroid made, its fall, the impact, the drift, then the
// later events. A motion sets its object's place in every tick of its
// window, [start, end), from `interpolateVector`.
class CutsceneWindshield : public ContextCutscene {
 public:
  CutsceneWindshield();
  void tickContents(double time, double dt) override;

  static constexpr double IMPACT = 8.001;
  static constexpr double SWARM = 32.001;
  static constexpr double COVER = 37.001;
  static constexpr double EXIT = 39.001;
  static constexpr int32_t SWARM_SIZE = 75;

  Spaceship360* ship = nullptr;
  // The falling asteroid, from 6.001 s until the impact.
  IntroAsteroid* asteroid = nullptr;

 private:
  void impact();
  void swarm();
  // The camera's roll shaken for a second.
  void rumble();
};
