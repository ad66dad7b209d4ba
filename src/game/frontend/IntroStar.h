#pragma once
#include "engine/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/core/InterpolatedVector.h"

// The enemy space station of the story scenes at one of its four
// construction stages, with a movable part that can glow magenta. Scenes set
// targets of `partOffset` (where the part goes, in the station's own frame,
// over 0.5 s) and `partTint` (0 white to 1 magenta). The base, the part and
// the stage picture follow the station's transform, mirroring included. Has
// no image of its own.
class IntroStar : public Renderable {
 public:
  // `stage` 0 to 3 (held to that range) shows frames 2 to 5 of the set.
  explicit IntroStar(int32_t stage);
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;
  // The base, the part, then the stage picture.
  void render() override;
  void onTransformChanged() override;

  // Quadratic ease-out, 2 per second, clamped; starts at (46, 24).
  InterpolatedVector partOffset{2, 2.0f, true};
  // Quadratic ease-out, 0.5 per second, clamped; starts at 0.
  InterpolatedValue partTint{2, 0.5f, true, false};
  Renderable base;
  Renderable stageImage;
  Renderable part;
};
