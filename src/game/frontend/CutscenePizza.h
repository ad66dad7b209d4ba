#pragma once
#include "engine/SoundChannel.h"
#include "game/frontend/ContextCutscene.h"

class IntroSaucer;
class IntroStar;
class KezBase;
class Renderable;

// After a chapter map (whose music, the enemy's, plays on): far to the right
// the enemy star floats beside its station; a flying saucer comes to the door
// with a pizza and rings, the star grows angry and fires the beam fight's
// five thin beams, mirrored, into a focal point, and a wide beam from there
// blows the saucer up with smoke, sparks, an explosion, a bang and a shaking
// camera. Covered at 55.8 s (the music fading), over at 57.8 s.
//
// The saucer and the beams live in `group`, emptied at once at 47.8 s; the
// effects, bubbles, star and station stay. The beams' hum is held by the
// scene and stopped when it goes, so a scene skipped at any moment leaves
// nothing humming. The saucer is no speaker of the scene: its lines are
// mirrored bubbles placed beside it when they start.
class CutscenePizza : public ContextCutscene {
 public:
  CutscenePizza();
  ~CutscenePizza() override;
  void tickContents(double time, double dt) override;

  static constexpr double ARRIVAL = 20.0;
  static constexpr double AT_THE_DOOR = 25.0;
  static constexpr double FIRST_BEAM = 42.3;
  static constexpr double FLIGHT = 45.3;
  static constexpr double BLAST = 47.3;
  static constexpr double GROUP_GONE = 47.8;
  static constexpr double COVER = 55.8;
  static constexpr double EXIT = 57.8;
  // Where the thin beams meet, in half views.
  static constexpr float FOCUS_X = 4.0f, FOCUS_Y = 70.0f;
  // Where the fleeing saucer is caught by the wide beam, in half views.
  static constexpr float CAUGHT_X = 3.1f, SAUCER_Y = -100.0f;

  // The hum of the beams.
  SoundChannel beamChannel;
  // The saucer and every beam; emptied at 47.8 s.
  KezBase* group = nullptr;
  IntroStar* star = nullptr;
  // From 20.0 s until `group` is emptied.
  IntroSaucer* saucer = nullptr;
  Renderable* station = nullptr;

 private:
  // A mirrored bubble beside the saucer with "speechBeep"; nothing without it.
  void saucerSays(int32_t textId, double duration);
  // The wide beam, the effects, the bang and the shake.
  void blast();
};
