#pragma once
#include "engine/SoundChannel.h"
#include "game/frontend/ContextCutscene.h"

class IntroFryingPan;
class IntroStar;
class Renderable;
class Spaceship360;
class TaperBeam;

// The hero's first brush with the enemy star: he taunts it, the star charges
// and fires five thin beams that meet in a focal point, the hero holds out a
// frying pan as a shield, a wide beam from the focal point pushes pan and
// ship into a black hole, and the ship spins and shrinks into it. Plays the
// enemy's music; covered at 41.3 s with the music fading, over at 43.3 s.
// The beams' hum is held by the scene and stopped when it goes, so a scene
// skipped at any moment leaves nothing humming.
class CutsceneBeamFight : public ContextCutscene {
 public:
  CutsceneBeamFight();
  ~CutsceneBeamFight() override;
  void tickContents(double time, double dt) override;

  static constexpr double FIRST_BEAM = 15.3;
  static constexpr double PAN_OUT = 21.3;
  static constexpr double PAN_OUT_END = 21.8;
  static constexpr double WIDE_BEAM = 23.3;
  static constexpr double BLACK_HOLE = 29.3;
  static constexpr double BEAMS_GONE = 35.3;
  static constexpr double SPIN = 37.3;
  static constexpr double SPIN_END = 40.3;
  static constexpr double COVER = 41.3;
  static constexpr double EXIT = 43.3;
  // Where the thin beams meet.
  static const Vector3 FOCUS;

  // The hum of the beams.
  SoundChannel beamChannel;
  IntroStar* star = nullptr;
  Renderable* station = nullptr;
  // Null once the wide beam has pushed it into the hole.
  IntroFryingPan* pan = nullptr;
  // The wide beam: null before 23.3 s and after 35.3 s.
  TaperBeam* bigBeam = nullptr;
  Spaceship360* hero = nullptr;
};
