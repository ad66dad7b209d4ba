// The comets scene: the hero's cruise, the four comets launched behind the
// left edge of the view (their heights from the C generator, their sizes and
// speed), the spin, the talk and the take-off; pictures of the overtaking and
// the spin; the input script playing it to its end with its sounds.
#include <cmath>
#include <string>
#include <vector>

#include "SceneTestKit.h"
#include "engine/Camera.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/KezRand.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneComets.h"
#include "game/frontend/IntroComet.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/SpeechBubble.h"
#include "game/frontend/Starfield.h"

namespace {

constexpr float PI = 3.1415927f;

// The platform generator, replayed beside the engine's to know each draw.
struct ReplayRand {
  uint32_t state;
  float unit() {
    state = state * 214013u + 2531011u;
    return float(int((state >> 16) & 0x7FFF)) / 32768.0f;
  }
};

class CometsPizzaTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
  }
  template <class Prop>
  static std::vector<Prop*> propsOf(const ContextCutscene& scene) {
    std::vector<Prop*> found;
    for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling())
      if (auto* p = dynamic_cast<Prop*>(k)) found.push_back(p);
    return found;
  }
  static std::vector<CameraMoveCutscene*> cameraMoves(ContextCutscene& scene) {
    std::vector<CameraMoveCutscene*> moves;
    for (BasicLink* k = scene.getCameraBlend()->firstChild; k; k = k->next)
      if (auto* m = dynamic_cast<CameraMoveCutscene*>(k)) moves.push_back(m);
    return moves;
  }
  // Ticks the scene in frames of `dt` from just after `from` through `to`,
  // the camera first, as a screen ticks.
  static void run(ContextCutscene& scene, double from, double to, double dt) {
    for (double t = from + dt; t <= to + 1e-9; t += dt) {
      scene.getCameraBlend()->tick(t, dt);
      scene.tickContents(t, dt);
    }
  }
  // The heading `h` wrapped into [0, 2 pi), as the ship's tick stores it.
  static float wrapped(float h) {
    h = std::fmod(h, 2.0f * PI);
    return h < 0.0f ? h + 2.0f * PI : h;
  }
  // The comets' heights after a launch at 6.001 s with the generator seeded.
  static std::vector<float> cometHeights(unsigned seed) {
    CutsceneComets scene;
    run(scene, 0.0, 6.0, 0.5);
    kezSrand(seed);
    scene.getCameraBlend()->tick(6.01, 0.01);
    scene.tickContents(6.01, 0.01);
    std::vector<float> heights;
    for (IntroComet* c : propsOf<IntroComet>(scene)) heights.push_back(c->position.y);
    return heights;
  }
};

TEST_F(CometsPizzaTest, TheCometsHeroCruisesSpinsWaitsAndShootsOff) {
  CutsceneComets scene;
  KezBase* first = scene.bubbleLayer->firstKezChild();
  ASSERT_NE(dynamic_cast<Starfield*>(first), nullptr);
  EXPECT_EQ(first->nextKezSibling(), scene.hero);
  EXPECT_EQ(scene.speaker, scene.hero);
  EXPECT_EQ(scene.hero->heading, 0.0f);
  EXPECT_EQ(scene.hero->position, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(scene.music, nullptr);

  auto spin = [](double t) {
    const float s = InterpolatedValue::interpolate(5, 0.0f, 1.0f, float((t - 8.001) * 0.25));
    return wrapped(-6.0f * PI * (1.0f - (1.0f - s) * (1.0f - s)));
  };
  struct Step {
    double time;
    float x;
    float tolerance;
    float heading;  // below 0: not looked at
    float thrust;   // the target; below 0: not looked at
  } steps[] = {
      {0.001, -800.0f, 0.0f, 0.0f, 1.0f},      {2.001, 400.0f, 0.01f, 0.0f, 1.0f},
      {4.0, 1600.0f, 0.01f, 0.0f, -1},         {4.001, 1600.0f, 0.0f, 0.0f, -1},
      {6.001, 2400.0f, 0.01f, 0.0f, -1},       {8.0, 3200.0f, 0.5f, 0.0f, 1.0f},
      {8.001, 3200.0f, 0.0f, 0.0f, 0.25f},     {9.001, 3200.0f + 800.0f * (1.0f - 0.75f * 0.75f), 0.01f, spin(9.001), -1},
      {10.001, 3800.0f, 0.01f, spin(10.001), -1}, {12.0, 4000.0f, 0.01f, spin(12.0), 0.25f},
      {40.0, 4000.0f, 0.01f, spin(12.0), 0.25f},  // he waits as the spin left him
      {82.001, 4000.0f, 0.0f, 0.0f, 1.0f},        {83.001, 4200.0f, 0.01f, 0.0f, -1},
      {84.0, 4800.0f, 1.0f, 0.0f, -1},            {86.0, 4800.0f, 1.0f, 0.0f, -1},
  };
  double last = 0.0;
  for (const Step& s : steps) {
    // A hair short of the whole step, so that the time just left is not
    // passed again by the rounding of the difference.
    scene.tickContents(s.time, last > 0.0 ? s.time - last - 1e-9 : s.time);
    last = s.time;
    EXPECT_NEAR(scene.hero->position.x, s.x, s.tolerance) << s.time;
    EXPECT_EQ(scene.hero->position.y, 0.0f) << s.time;
    if (s.heading >= 0.0f) {
      EXPECT_NEAR(scene.hero->heading, s.heading, 1e-4f) << s.time;
    }
    if (s.thrust >= 0.0f) {
      EXPECT_EQ(scene.hero->thrust.end, s.thrust) << s.time;
    }
  }
  // Three clockwise turns: at 10.001 s he has turned two and a quarter
  // (-4.5 pi), at the end all but nothing of three.
  EXPECT_NEAR(spin(10.001), 1.5f * PI, 1e-4f);
  EXPECT_NEAR(std::remainder(spin(12.0), 2.0f * PI), 0.0f, 1e-3f);
  struct Move {
    float x;
    int32_t curve;
  } moves[] = {{1600, 0}, {3200, 0}, {4000, 2}};
  const std::vector<CameraMoveCutscene*> queued = cameraMoves(scene);
  ASSERT_EQ(queued.size(), std::size(moves));
  for (size_t i = 0; i < queued.size(); ++i) {
    EXPECT_EQ(queued[i]->position.x, moves[i].x) << i;
    EXPECT_EQ(queued[i]->position.y, 0.0f) << i;
    EXPECT_EQ(queued[i]->duration, 4.0) << i;
    EXPECT_EQ(queued[i]->mode, moves[i].curve) << i;
  }
}

TEST_F(CometsPizzaTest, FourCometsLineUpBehindTheLeftEdgeAndOvertakeAtSixHundredASecond) {
  CutsceneComets scene;
  run(scene, 0.0, 6.0, 0.01);
  EXPECT_TRUE(propsOf<IntroComet>(scene).empty());
  const unsigned seed = 4711;
  kezSrand(seed);
  ReplayRand replay{seed};
  const double dt = 0.01;
  scene.getCameraBlend()->tick(6.005, dt);
  const float left = scene.camera->getViewRect(0.0f).left;
  // The camera is halfway through its move to 8 HW; the edge is HW left of it.
  EXPECT_NEAR(left, scene.getCameraBlend()->position.x - 400.0f, 0.5f);
  EXPECT_NEAR(left, 2400.0f - 400.0f, 5.0f);
  scene.tickContents(6.005, dt);
  const std::vector<IntroComet*> comets = propsOf<IntroComet>(scene);
  ASSERT_EQ(comets.size(), 4u);
  for (size_t i = 0; i < comets.size(); ++i) {
    const float r = replay.unit();
    for (int draw = 0; draw < 4; ++draw) replay.unit();  // the comet's own four
    const float size = 0.5f - float(i) / 12.0f;
    IntroComet* c = comets[i];
    EXPECT_EQ(c->speed, 600.0f) << i;
    EXPECT_EQ(c->direction, 0.0f) << i;
    EXPECT_FLOAT_EQ(c->scale.x, size) << i;
    EXPECT_FLOAT_EQ(c->scale.y, size) << i;
    // Ticked in the frame that made it.
    EXPECT_NEAR(c->position.x, left - 100.0f * float(i + 1) + 600.0f * float(dt), 1e-2f) << i;
    EXPECT_FLOAT_EQ(c->position.y, 100.0f * r - 50.0f) << i;
  }
  EXPECT_EQ(sounds("cometWhoosh"), 1);
  // A tenth of a second later each has flown 60 units; none comes again.
  std::vector<float> xs;
  for (IntroComet* c : comets) xs.push_back(c->position.x);
  run(scene, 6.005, 6.105, 0.01);
  for (size_t i = 0; i < comets.size(); ++i) EXPECT_NEAR(comets[i]->position.x - xs[i], 60.0f, 0.01f) << i;
  EXPECT_EQ(propsOf<IntroComet>(scene).size(), 4u);
  EXPECT_EQ(sounds("cometWhoosh"), 1);
}

TEST_F(CometsPizzaTest, CometHeightsFollowTheCGeneratorsSeed) {
  const std::vector<float> one = cometHeights(17), again = cometHeights(17), other = cometHeights(18);
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one, again);
  EXPECT_NE(one, other);
  for (float y : other) {
    EXPECT_GE(y, -50.0f);
    EXPECT_LT(y, 50.0f);
  }
}

TEST_F(CometsPizzaTest, TheCometsTalkFiresEachRowOnceAndTheSceneEnds) {
  CutsceneComets scene;
  const double dt = 0.02;
  std::vector<double> bubbles, narrations;
  double coveredAt = -1.0, endedAt = -1.0;
  game.screens()->fadeEffect->target = 0.0f;
  for (int frame = 1; frame * dt < 90.0; ++frame) {
    const double t = frame * dt;
    const int before = sounds("speechBeep");
    scene.line1->showMessage("", 1.0);
    scene.tickContents(t, dt);
    if (sounds("speechBeep") > before)
      if (auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild)) {
        bubbles.push_back(t);
        EXPECT_EQ(bubble->scale.x, 1.0f);
        EXPECT_EQ(bubble->position, scene.hero->position + Vector3(20.0f, 20.0f, 0.0f));
      }
    // The last piece of a narration always goes on line 1.
    if (scene.line1->count() > 0) narrations.push_back(t);
    if (coveredAt < 0 && game.screens()->fadeEffect->target == 1.0f) coveredAt = t;
    if (scene.bFinished) {
      endedAt = t;
      break;
    }
  }
  auto firstFrames = [&](const std::vector<double>& got, std::vector<double> want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_GE(got[i], want[i] - 1e-9) << i;
      EXPECT_LT(got[i], want[i] + dt) << i;
    }
  };
  firstFrames(bubbles, {13.001, 25.001, 34.001, 51.001, 66.001, 78.001});
  firstFrames(narrations, {17.001, 21.001, 28.001, 30.001, 37.001, 41.001, 46.001, 55.001, 61.001, 69.001, 74.001});
  firstFrames({coveredAt, endedAt}, {85.001, 87.001});
}

TEST_F(CometsPizzaTest, CometsPicturesShowTheOvertakingAndTheSpin) {
  auto* scene = new CutsceneComets();
  play(scene, 7.0);
  ASSERT_EQ(game.screens()->getTop(), scene);
  const std::string overtakingPath = shotNext("comets_7s.bmp");
  game.runFrames(1);
  const Picture overtaking(overtakingPath);
  ASSERT_TRUE(overtaking.ok);
  Vector3 camera = scene->getCameraBlend()->position;
  // The comets have just come in from the left, the largest first, each
  // with its tail stretched out ahead of it towards the ship.
  int inView = 0, seen = 0;
  for (IntroComet* c : propsOf<IntroComet>(*scene)) {
    const Vector3 tail = c->tail.position;
    if (std::fabs(tail.x - camera.x) > 380.0f) continue;
    ++inView;
    seen += litAt(overtaking, tail.x, tail.y, camera.x, camera.y, 6, 4) > 20;
  }
  EXPECT_GE(inView, 2);
  EXPECT_EQ(seen, inView);
  const IntroComet* largest = propsOf<IntroComet>(*scene).front();
  EXPECT_GT(litAt(overtaking, largest->position.x, largest->position.y, camera.x, camera.y, 8, 8), 100);
  Vector3 hero = scene->hero->position;
  EXPECT_GT(litAt(overtaking, hero.x, hero.y, camera.x, camera.y, 12, 12), 100);

  play(scene, 10.0);
  ASSERT_EQ(game.screens()->getTop(), scene);
  const std::string spinPath = shotNext("comets_10s.bmp");
  game.runFrames(1);
  const Picture spin(spinPath);
  ASSERT_TRUE(spin.ok);
  camera = scene->getCameraBlend()->position;
  hero = scene->hero->position;
  EXPECT_GT(litAt(spin, hero.x, hero.y, camera.x, camera.y, 12, 12), 100);
  drop(scene);
}

TEST(CometsPizzaScript, TheScriptPlaysTheCometsToTheirEndWithTheirSounds) {
  struct Heard {
    const char* name;
    double at;
  };
  ScriptedScene comets("CutsceneComets");
  EXPECT_EQ(comets.state, InputScript::State::Finished);
  EXPECT_TRUE(comets.started);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(comets.endedAt, 87.001)) << comets.endedAt;
  const Heard cometSounds[] = {{"cometWhoosh", 6.001},  {"speechBeep", 13.001}, {"speechBeep", 25.001},
                               {"speechBeep", 34.001},  {"speechBeep", 51.001}, {"speechBeep", 66.001},
                               {"speechBeep", 78.001}};
  ASSERT_EQ(comets.sounds.size(), std::size(cometSounds));
  for (size_t i = 0; i < comets.sounds.size(); ++i) {
    EXPECT_EQ(comets.sounds[i].name, cometSounds[i].name) << i;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(comets.sounds[i].at, cometSounds[i].at))
        << i << " at " << comets.sounds[i].at;
    EXPECT_DOUBLE_EQ(comets.sounds[i].pitch, 1.0) << i;
  }
}

}  // namespace
