#pragma once
#include "engine/SoundChannel.h"
#include "game/frontend/ContextCutscene.h"

class IntroFryingPan;
class IntroStar;
class Renderable;
class Sound;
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

  // The thin beams as the star fires them facing right: seconds after the
  // first, where each leaves the star and how high the hum climbs with it
  // (times its own pitch). The pizza scene's star fires them mirrored.
  struct ThinBeam {
    double after;
    float dx, dy;
    float factor;
  };
  static constexpr ThinBeam THIN_BEAMS[] = {
      {0.0, 115.0f, 115.0f, 0.5f}, {1.0, 103.0f, 44.0f, 0.6f}, {2.0, 42.0f, 166.0f, 0.7f},
      {3.0, 11.0f, 50.0f, 0.8f},   {4.0, -25.0f, 130.0f, 0.9f},
  };
  // The wide beam's width factor, and the hum's pitch when it fires.
  static constexpr float WIDE = 2.0f;
  static constexpr float WIDE_FACTOR = 1.25f;
  // The hum of the beams, "veskBeamSound".
  static Sound* beamHum();
  // A new beam of `widthFactor` from `from` to `to`, appended to `holder`;
  // the hum then goes to `factor` times its own pitch.
  static TaperBeam* fireBeam(KezBase* holder, const Vector3& from, const Vector3& to, float widthFactor,
                             SoundChannel& hum, float factor);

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
