#pragma once
#include "game/frontend/CutsceneSignRoute.h"

// After a chapter map (whose music plays on): a sign of confusing arrows
// bobs in the middle of the view while the hero wanders a zig-zag path
// across and out of the view and back, stopping, dashing and at 22 s
// jumping ahead along it; narrator and hero talk about being lost, and he
// leaves through the top. Covered at 58 s (the music fading), over at 60 s.
//
// The path has nine points; `progress` is a fraction of it (sine in-out,
// clamped), ticked by the scene, and every frame the hero stands at that
// fraction and faces along the path. Built in this order: a plain
// starfield, the hero, the sign over him.
class CutsceneLostAgain : public CutsceneSignRoute {
 public:
  CutsceneLostAgain();

  static constexpr double JUMP = 22.0;
  static constexpr double COVER = 58.0;
  static constexpr double EXIT = 60.0;

 protected:
  void ownStep(const Step& step) override;
};
