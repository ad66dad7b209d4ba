#pragma once
#include <cstdint>
#include <span>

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
// the route, also while he waits; then the steps of the scene's timeline
// that fall in the frame run in order. At `coverAt` the screen is covered and
// the music fades; at `exitAt` the scene is over.
class CutsceneSignRoute : public ContextCutscene {
 public:
  void tickContents(double time, double dt) final;

  static constexpr float BOB = 4.0f;

  // One step of a scene's timeline, at `at` seconds: the route's progress
  // heads for `value` at `rate` (0 keeps the last rate); the hero's thrust
  // goes to `value`; the hero says text `textId` for `duration` seconds
  // (mirrored to his left); the narrator tells it; or, from OWN on, an act of
  // the scene's own.
  struct Step {
    enum Act : int32_t { PROGRESS, THRUST, SAY, NARRATE, OWN };
    double at;
    int32_t act;
    float value;
    float rate;
    int32_t textId;
    double duration;
  };

  BezierPath route;
  InterpolatedValue progress{5, 1.0f, true, false};
  Spaceship360* hero = nullptr;
  Renderable* sign = nullptr;

 protected:
  // `signFrame` names the sign's image; the scene adds its route's points.
  CutsceneSignRoute(const char* signFrame, std::span<const Step> timeline, double coverAt, double exitAt);
  // A step of the scene's own act (Step::OWN and after).
  virtual void ownStep(const Step& step) { (void)step; }

 private:
  std::span<const Step> timeline;
  double coverAt;
  double exitAt;
};
