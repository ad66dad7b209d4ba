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
    KezBase* first = scene.bubbleLayer->firstKezChild();
    ASSERT_NE(dynamic_cast<Starfield*>(first), nullptr);
    EXPECT_EQ(first->nextKezSibling(), scene.hero);
    EXPECT_EQ(scene.hero->nextKezSibling(), scene.sign);
    EXPECT_EQ(scene.sign->image, frame(signFrame));
    EXPECT_EQ(scene.speaker, scene.hero);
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

  // Every time of `got` lies in the first frame of `dt` at or after the
  // matching time of `want`.
  static void firstFrames(const std::vector<double>& got, const std::vector<double>& want, double dt) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_GE(got[i], want[i] - 1e-9) << i;
      EXPECT_LT(got[i], want[i] + dt) << i;
    }
  }

  // What a scene played frame by frame did: the frames in which the hero
  // spoke, the first frame with the screen covered and the frame in which it
  // finished (-1 for those that did not come).
  struct Played {
    std::vector<double> spoke;
    double coveredAt = -1.0;
    double endedAt = -1.0;
  };
  // Ticks `scene` from its start in frames of `dt` until it finishes or its
  // time passes `until`, calling `look` with the time after each frame's
  // tick and checking each bubble the hero says.
  void playFrames(CutsceneSignRoute& scene, double dt, double until, const std::function<void(double)>& look,
                  Played& played) {
    for (int frame = 1; frame * dt <= until + 1e-9; ++frame) {
      const double t = frame * dt;
      const int before = sounds("speechBeep");
      scene.tickContents(t, dt);
      look(t);
      if (sounds("speechBeep") > before) {
        played.spoke.push_back(t);
        ASSERT_NO_FATAL_FAILURE(expectHeroBubble(scene, t));
      }
      if (played.coveredAt < 0 && game.screens()->fadeEffect->target == 1.0f) played.coveredAt = t;
      if (scene.bFinished) {
        played.endedAt = t;
        return;
      }
    }
  }

 private:
  static constexpr float FULL_TURN = 6.2831855f;
};
