#pragma once
#include "game/frontend/ContextCutscene.h"

class IntroBoss;
class IntroStar;
class Renderable;
class Spaceship360;

// The hero flies left past the Sun and finds the enemy star and its station
// under construction behind it: the music stops with a record scratch, the
// hero exclaims, the enemy's music starts, the narrator names the star, and
// a winged boss flies out of it towards the ship; covered at 43.25 s, over
// at 45.25 s. The enemy's music is left playing for the story break to fade.
class CutsceneStationReveal : public ContextCutscene {
 public:
  CutsceneStationReveal();
  void tickContents(double time, double dt) override;

  static constexpr double SCRATCH = 4.0;
  static constexpr double ENEMY_MUSIC = 10.0;
  static constexpr double BOSS_OUT = 34.25;
  static constexpr double BOSS_FLIES = 35.25;
  static constexpr double BOSS_ARRIVES = 45.25;
  static constexpr double COVER = 43.25;
  static constexpr double EXIT = 45.25;

  IntroStar* star = nullptr;
  // Null until 34.25 s.
  IntroBoss* boss = nullptr;
  Renderable* station = nullptr;
  Spaceship360* hero = nullptr;
};
