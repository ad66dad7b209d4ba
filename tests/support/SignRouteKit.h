#pragma once
// The scenes in which the hero flies a route past a sign bobbing in the
// middle of the view: how they are built, where the hero stands and faces
// in a frame, the sign's bob, the hero's mirrored speech, values that must
// hold over spans of the scene's time, and a scene played frame by frame
// to its end.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "support/SceneTestKit.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneSignRoute.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/SpeechBubble.h"
#include "game/widgets/Starfield.h"

class SignRouteTest : public SceneTest {
 protected:
  // Built as a plain starfield, the hero (the speaker) and over him the sign
  // showing `signFrame`; the route's fraction eases sine in-out from 0.
  static void expectBuiltBesideTheSign(CutsceneSignRoute& scene, const char* signFrame) {
    ASSERT_NO_FATAL_FAILURE(expectStarfieldThen(scene, scene.hero));
    EXPECT_EQ(scene.hero->nextKezSibling(), scene.sign);
    EXPECT_EQ(scene.sign->image, frame(signFrame));
    EXPECT_EQ(scene.progress.type, 5);
    EXPECT_EQ(scene.progress.value, 0.0f);
  }

  // Whether the hero stands at `fraction` of the route and faces along it
  // (within `turn` radians, whole turns aside): on the very spot, or when
  // `off` is above 0 within `off` of it on x and y.
  static bool onRoute(CutsceneSignRoute& scene, float fraction, float off = 0.0f, float turn = 1e-5f) {
    float heading = 0.0f;
    const Vector3 at = scene.route.evaluateScaled(fraction, &heading);
    const Vector3 hero = scene.hero->position;
    const bool placed =
        off > 0.0f ? std::fabs(hero.x - at.x) < off && std::fabs(hero.y - at.y) < off : hero == at;
    return placed && std::fabs(std::remainder(scene.hero->heading - heading, FULL_TURN)) < turn;
  }

  // Whether the sign bobs at the middle of the view as it should at time `t`.
  static bool bobs(CutsceneSignRoute& scene, double t) {
    return std::fabs(scene.sign->position.y - 4.0f * std::cos(float(t))) < 1e-4f && scene.sign->position.x == 0.0f;
  }

  // The bubble the hero has just said, said at time `t`: the newest of the
  // bubble layer, mirrored to his left.
  static void expectHeroBubble(CutsceneSignRoute& scene, double t) {
    auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->scale.x, -1.0f) << t;  // mirrored, to his left
    EXPECT_EQ(bubble->position, scene.hero->position + Vector3(-20.0f, 20.0f, 0.0f)) << t;
  }

  // A value that holds strictly between `from` and `to` seconds of the
  // scene's time: `want`, to within `near` (exactly when `near` is 0).
  struct Span {
    double from, to;
    float want;
    float near = 0.0f;
  };
  static constexpr double LAST = std::numeric_limits<double>::infinity();
  static void expectSpans(const char* what, float value, double t, std::initializer_list<Span> spans) {
    for (const Span& s : spans) {
      if (t > s.from && t < s.to) {
        EXPECT_NEAR(value, s.want, s.near) << what << " at " << t;
      }
    }
  }

  // What a scene played frame by frame did: the frames in which the hero
  // spoke, besides when it covered the screen and finished.
  struct Played : Ends {
    std::vector<double> spoke;
  };
  // Ticks `scene` from its start in frames of `dt` while the time stays
  // below `until`, until it finishes, calling `look` with the time after
  // each frame's tick and checking each bubble the hero says.
  void playFrames(CutsceneSignRoute& scene, double dt, double until, const std::function<void(double)>& look,
                  Played& played) {
    tickFrames(
        scene, dt, until, {},
        [&](double t, bool spoke) {
          look(t);
          if (spoke) {
            played.spoke.push_back(t);
            expectHeroBubble(scene, t);
          }
        },
        played);
  }

 private:
  static constexpr float FULL_TURN = 6.2831855f;
};
