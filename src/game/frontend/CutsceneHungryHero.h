#pragma once
#include "engine/SoundChannel.h"
#include "game/frontend/ContextCutscene.h"

class BlackHole;
class Spaceship360;

// A black hole opens with a low hum and spits the hero's ship out spinning
// and growing; the hum fades, the narrator reminds the hungry hero of his
// mission, the hero cheers, flies off to the right, is told that this is the
// wrong way and crosses the view back to the left. No music of its own; at
// 54 s the screen is covered and the music fades, over at 56 s. The hum is
// held by the scene and stopped when it goes, so a scene skipped at any
// moment leaves nothing humming.
class CutsceneHungryHero : public ContextCutscene {
 public:
  CutsceneHungryHero();
  ~CutsceneHungryHero() override;
  void tickContents(double time, double dt) override;

  static constexpr double HOLE_OPENS = 3.0;
  static constexpr double HERO_OUT = 6.0;
  static constexpr double HOLE_CLOSES = 11.0;
  static constexpr double COVER = 54.0;
  static constexpr double EXIT = 56.0;

  // The black hole's hum.
  SoundChannel humChannel;
  // From 3 s to 11 s.
  BlackHole* blackHole = nullptr;
  // From 6 s on (also the speaker).
  Spaceship360* hero = nullptr;
};
