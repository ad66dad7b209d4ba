#pragma once
#include "game/core/BezierPath.h"
#include "game/core/InterpolatedValue.h"
#include "game/frontend/ContextCutscene.h"

class Spaceship360;

// The scenes in which the hero flies a route past a sign bobbing in the
// middle of the view, after a chapter map whose music plays on. Built in this
// order: a plain starfield, the hero (the speaker), the sign over him.
//
// Every frame the sign bobs, `progress` (a fraction of the route, sine
// in-out, clamped) ticks and the hero stands at that fraction facing along
// the route, also while he waits; then the scene's own timeline runs. At
// `coverAt` the screen is covered and the music fades; at `exitAt` the scene
// is over.
class CutsceneSignRoute : public ContextCutscene {
 public:
  void tickContents(double time, double dt) final;

  static constexpr float BOB = 4.0f;

  BezierPath route;
  InterpolatedValue progress{5, 1.0f, true, false};
  Spaceship360* hero = nullptr;
  Renderable* sign = nullptr;

 protected:
  // `signFrame` names the sign's image; the scene adds its route's points.
  CutsceneSignRoute(const char* signFrame, double coverAt, double exitAt);
  // The scene's own timeline, after the hero has moved.
  virtual void tickTimeline(double time, double dt) = 0;

 private:
  double coverAt;
  double exitAt;
};
