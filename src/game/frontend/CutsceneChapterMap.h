#pragma once
#include "game/core/InterpolatedValue.h"
#include "game/frontend/CutsceneStarMap.h"

class Ladder;
class Spaceship360;

// The hero travels on the star map from the chapter just completed to the
// next one: the map holds still for 4 s, the hero flies along the route for
// 8 s (sine in-out, thrust swelling midway) with the ladder growing behind
// him, rests 2 s; the screen is covered at 14 s and the scene ends at 16 s.
// The names of the chapters done so far, and of the last one, stand above
// their markers. The music is not stopped.
class CutsceneChapterMap : public CutsceneStarMap {
 public:
  // `chapter` is the chapter just completed, 0 to 11 (held to that range,
  // with a log line); `music` starts when the scene is entered.
  CutsceneChapterMap(int32_t chapter, SoundStream* music);

  void tickContents(double time, double dt) override;
  void onStateChange() override;

  static constexpr int32_t FIRST_NAME_TEXT = 390;
  static constexpr double STILL = 4.0;
  static constexpr double COVER = 14.0;
  static constexpr double EXIT = 16.0;

  int32_t chapter = 0;
  Ladder* ladder = nullptr;
  Spaceship360* hero = nullptr;
  // A distance along the route: sine in-out at 0.125 per second, clamped.
  InterpolatedValue progress{5, 0.125f, true, false};
};
