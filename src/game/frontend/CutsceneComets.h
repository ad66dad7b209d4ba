#pragma once
#include "game/frontend/ContextCutscene.h"

class Spaceship360;

// After a chapter map (whose music plays on): the hero cruises right with
// the camera following, four comets come in from behind the left edge of
// the view and overtake him, the whoosh sends him into three clockwise
// turns while he slows down, the narrator talks him into riding the comets
// in a long exchange of narration and speech bubbles, and he shoots off to
// the right. Covered at 85.001 s (the music fading), over at 87.001 s. No
// music of its own.
//
// The comets' heights are local looks: one draw of the C generator each,
// so they may differ between machines.
class CutsceneComets : public ContextCutscene {
 public:
  CutsceneComets();
  void tickContents(double time, double dt) override;

  static constexpr double COMETS = 6.001;
  static constexpr double SPIN = 8.001;
  static constexpr double SPIN_END = 12.001;
  static constexpr double TAKE_OFF = 82.001;
  static constexpr double COVER = 85.001;
  static constexpr double EXIT = 87.001;
  static constexpr int32_t COMET_COUNT = 4;
  // Comets fly this many half views per second.
  static constexpr float COMET_SPEED = 1.5f;

  Spaceship360* hero = nullptr;

 private:
  // The four comets just left of the view, nearest and largest first, then
  // the whoosh.
  void launchComets();
};
