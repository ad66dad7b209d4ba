// The comets scene: the hero's cruise, the four comets launched behind the
// left edge of the view (their heights from the C generator, their sizes and
// speed), the spin, the talk and the take-off. The pizza scene: the saucer's
// flights (both ends included), its mirrored bubbles, the mirrored beams to
// the focal point, the blast at each Detail level, the group emptied without
// the rest, and the hum stopped whenever the scene is skipped. Pictures of
// both, and the input script playing each to its end with its sounds.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/SceneTestKit.h"
#include "engine/Camera.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/GameServices.h"
#include "engine/KezAudio.h"
#include "engine/KezRand.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneComets.h"
#include "game/frontend/CutscenePizza.h"
#include "game/frontend/IntroComet.h"
#include "game/frontend/IntroSaucer.h"
#include "game/frontend/IntroStar.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/SpeechBubble.h"
#include "game/widgets/Starfield.h"
#include "game/frontend/TaperBeam.h"
#include "game/weapons/EmitterParticle.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"
#include "support/ReplayRand.h"
#include "support/Angles.h"

namespace {


class CometsPizzaTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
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
  ASSERT_NO_FATAL_FAILURE(expectStarfieldThen(scene, scene.hero));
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
  std::vector<double> bubbles;
  Narrated talk;
  ASSERT_NO_FATAL_FAILURE(tickNarrated(scene, dt, 90.0, {}, [&](double t, bool spoke) {
    if (spoke)
      if (auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild)) {
        bubbles.push_back(t);
        EXPECT_EQ(bubble->scale.x, 1.0f);
        EXPECT_EQ(bubble->position, scene.hero->position + Vector3(20.0f, 20.0f, 0.0f));
      }
  }, talk));
  firstFrames(bubbles, {13.001, 25.001, 34.001, 51.001, 66.001, 78.001}, dt);
  // The last piece of a narration always goes on line 1.
  firstFrames(talk.narrated, {17.001, 21.001, 28.001, 30.001, 37.001, 41.001, 46.001, 55.001, 61.001, 69.001, 74.001},
              dt);
  firstFrames({talk.coveredAt, talk.endedAt}, {85.001, 87.001}, dt);
}

TEST_F(CometsPizzaTest, CometsPicturesShowTheOvertakingAndTheSpin) {
  auto* scene = new CutsceneComets();
  const Picture overtaking = pictureAt(scene, 7.0, "comets_7s.bmp");
  ASSERT_TRUE(overtaking.ok);
  Vector3 camera = scene->getCameraBlend()->position;
  // The comets have just come in from the left, the largest first, each
  // with its tail stretched out ahead of it towards the ship.
  int inView = 0, seen = 0;
  for (IntroComet* c : propsOf<IntroComet>(*scene)) {
    const Vector3 tail = c->tail.position;
    if (std::fabs(tail.x - camera.x) > 380.0f) continue;
    ++inView;
    // The tails glow at about a quarter of full brightness; the sky beside
    // them stays below an eighth.
    seen += brightAt(overtaking, tail.x, tail.y, camera.x, camera.y, 6, 4, 0x40) > 20;
  }
  EXPECT_GE(inView, 2);
  EXPECT_EQ(seen, inView);
  const IntroComet* largest = propsOf<IntroComet>(*scene).front();
  EXPECT_GT(brightAt(overtaking, largest->position.x, largest->position.y, camera.x, camera.y, 8, 8), 100);
  Vector3 hero = scene->hero->position;
  EXPECT_GT(brightAt(overtaking, hero.x, hero.y, camera.x, camera.y, 12, 12), 100);

  const Picture spin = pictureAt(scene, 10.0, "comets_10s.bmp");
  ASSERT_TRUE(spin.ok);
  camera = scene->getCameraBlend()->position;
  hero = scene->hero->position;
  EXPECT_GT(brightAt(spin, hero.x, hero.y, camera.x, camera.y, 12, 12), 100);
  drop(scene);
}

// ---- the pizza delivery ----

// Ticks `scene` at each of `times` in turn, each frame a hair short of the
// whole step, so that the time just left is not passed again by the
// rounding of the difference; returns the last time.
double tickAt(ContextCutscene& scene, double last, std::initializer_list<double> times) {
  for (double t : times) {
    scene.tickContents(t, last > 0.0 ? t - last - 1e-9 : t);
    last = t;
  }
  return last;
}

std::vector<KezBase*> childrenOf(const KezBase* holder) {
  std::vector<KezBase*> found;
  for (KezBase* k = holder->firstKezChild(); k; k = k->nextKezSibling()) found.push_back(k);
  return found;
}

TEST_F(CometsPizzaTest, ThePizzaStarStationAndGroupStandFarRightWithTheCameraGlidingThere) {
  CutscenePizza scene;
  const std::vector<KezBase*> layer = childrenOf(scene.bubbleLayer);
  ASSERT_EQ(layer.size(), 4u);
  EXPECT_NE(dynamic_cast<Starfield*>(layer[0]), nullptr);
  EXPECT_EQ(layer[1], scene.star);
  EXPECT_EQ(layer[2], scene.station);
  EXPECT_EQ(layer[3], scene.group);
  EXPECT_EQ(scene.star->position, Vector3(1800.0f, 0.0f, 0.0f));
  EXPECT_EQ(scene.star->scale, Vector3(1.0f, 1.0f, 1.0f));  // facing left
  EXPECT_EQ(scene.star->stageImage.image, frame("introVeskStar:2"));
  EXPECT_EQ(scene.station->scale, Vector3(-1.0f, 1.0f, 1.0f));
  EXPECT_EQ(scene.station->image, frame("underConstruction:0"));
  EXPECT_TRUE(childrenOf(scene.group).empty());
  EXPECT_EQ(scene.saucer, nullptr);
  EXPECT_EQ(scene.speaker, nullptr);
  EXPECT_EQ(scene.music, nullptr);
  const std::vector<CameraMoveCutscene*> moves = cameraMoves(scene);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]->position.x, 1600.0f);
  EXPECT_EQ(moves[0]->position.y, 0.0f);
  EXPECT_EQ(moves[0]->duration, 20.0);
  EXPECT_EQ(moves[0]->mode, 2);
  // The station bobs by 4 units beside the star.
  for (double t : {1.0, 2.5}) {
    scene.tickContents(t, 0.01);
    EXPECT_EQ(scene.station->position.x, 1640.0f) << t;
    EXPECT_FLOAT_EQ(scene.station->position.y, -225.0f + 4.0f * std::cos(float(t))) << t;
  }
}

TEST_F(CometsPizzaTest, TheSaucerArrivesHoversFleesAndIsCaughtExactlyAtTheEndOfItsFlight) {
  CutscenePizza scene;
  double last = tickAt(scene, 0.0, {19.99});
  EXPECT_EQ(scene.saucer, nullptr);
  struct Step {
    double time;
    float x;
  } steps[] = {
      {20.0, 1100.0f},  // both flights include their ends
      {22.5, 1100.0f + 540.0f * 0.75f},
      {25.0, 1640.0f},
      {30.0, 1640.0f},  // hovering at the door
      {45.3, 1640.0f},
      {46.3, 1640.0f - 400.0f * 0.25f},
      {47.3, 1240.0f},
  };
  for (const Step& s : steps) {
    last = tickAt(scene, last, {s.time});
    ASSERT_NE(scene.saucer, nullptr) << s.time;
    EXPECT_EQ(scene.group->firstKezChild(), scene.saucer);
    EXPECT_NEAR(scene.saucer->position.x, s.x, 0.01f) << s.time;
    EXPECT_EQ(scene.saucer->position.y, -100.0f) << s.time;
  }
  // Exactly where the flight ends, and the wide beam with it.
  EXPECT_EQ(scene.saucer->position, Vector3(3.1f * 400.0f, -100.0f, 0.0f));
  auto* wide = dynamic_cast<TaperBeam*>(scene.group->lastChild);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->widthFactor, 2.0f);
  EXPECT_EQ(wide->flareEnd->position, scene.saucer->position);

  // A frame passing 47.3 s leaves the saucer short of the end; the wide beam
  // still ends there, and the blast is where the saucer is.
  CutscenePizza late;
  last = tickAt(late, 0.0, {19.99, 20.0, 25.0, 45.3, 47.25});
  const Vector3 leftAt = late.saucer->position;
  EXPECT_GT(leftAt.x, 1240.0f + 1.0f);
  tickAt(late, last, {47.32});
  EXPECT_EQ(late.saucer->position, leftAt);
  wide = dynamic_cast<TaperBeam*>(late.group->lastChild);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->flareEnd->position, Vector3(1240.0f, -100.0f, 0.0f));
  int blasts = 0;
  for (KezBase* k : childrenOf(late.bubbleLayer))
    if (auto* blast = dynamic_cast<ExplosionEmitter*>(k)) {
      ++blasts;
      ASSERT_NE(blast->firstKezChild(), nullptr);
      EXPECT_EQ(dynamic_cast<EmitterParticle*>(blast->firstKezChild())->start, leftAt);
    }
  EXPECT_EQ(blasts, 1);
}

TEST_F(CometsPizzaTest, TheStarFiresTheBeamFightsBeamsMirroredIntoTheFocalPoint) {
  CutscenePizza scene;
  tickAt(scene, 0.0, {19.99, 20.0, 42.29, 42.3, 43.3, 44.3, 45.3, 46.3});
  std::vector<TaperBeam*> beams;
  for (KezBase* k : childrenOf(scene.group))
    if (auto* b = dynamic_cast<TaperBeam*>(k)) beams.push_back(b);
  const Vector3 leaves[] = {{-115, 115, 0}, {-103, 44, 0}, {-42, 166, 0}, {-11, 50, 0}, {25, 130, 0}};
  ASSERT_EQ(beams.size(), std::size(leaves));
  for (size_t i = 0; i < beams.size(); ++i) {
    EXPECT_EQ(beams[i]->widthFactor, 1.0f) << i;
    EXPECT_EQ(beams[i]->flareStart->position, scene.star->position + leaves[i]) << i;
    EXPECT_EQ(beams[i]->flareEnd->position, Vector3(1600.0f, 70.0f, 0.0f)) << i;
  }
  // The star's part moved and glows.
  EXPECT_EQ(scene.star->partOffset.end, Vector3(-46.0f, -75.0f, 0.0f));
  EXPECT_EQ(scene.star->partTint.end, 1.0f);
}

TEST_F(CometsPizzaTest, TheBlastHasSmokeAndSparksOnlyFromDetailOneButAlwaysItsFireBangAndShake) {
  const int32_t detail = getDetailLevelOption();
  for (int32_t level : {0, 1}) {
    setDetailLevelOption(level);
    CutscenePizza scene;
    const double last = tickAt(scene, 0.0, {19.99, 20.0, 25.0, 45.3, 47.29});
    const int bangs = sounds("explosionPlayer");
    CameraBlend* camera = scene.getCameraBlend();
    tickAt(scene, last, {47.3});
    const Vector3 at = scene.saucer->position;
    int smoke = 0, sparks = 0, fire = 0;
    for (KezBase* k : childrenOf(scene.bubbleLayer)) {
      if (dynamic_cast<SmokeEmitter*>(k)) {
        ++smoke;
        EXPECT_EQ(k->count(), 15u);
        EXPECT_EQ(dynamic_cast<EmitterParticle*>(k->firstKezChild())->start, at);
      }
      if (auto* s = dynamic_cast<Sparks*>(k)) {
        ++sparks;
        EXPECT_EQ(s->count(), 20u);
        EXPECT_EQ(s->size, 2.0f);
        EXPECT_EQ(s->position, at);
      }
      if (dynamic_cast<ExplosionEmitter*>(k)) {
        ++fire;
        EXPECT_EQ(k->count(), 10u);
        EXPECT_EQ(dynamic_cast<EmitterParticle*>(k->firstKezChild())->start, at);
      }
    }
    EXPECT_EQ(smoke, level) << level;
    EXPECT_EQ(sparks, level) << level;
    EXPECT_EQ(fire, 1) << level;
    EXPECT_EQ(sounds("explosionPlayer"), bangs + 1) << level;
    EXPECT_EQ(camera->shakeAmplitude, 0.05) << level;
    EXPECT_EQ(camera->shakeDuration, 1.5) << level;
    EXPECT_EQ(camera->shakeElapsed, 0.0) << level;
  }
  setDetailLevelOption(detail);
}

TEST_F(CometsPizzaTest, EmptyingTheGroupTakesTheSaucerAndBeamsAndNothingElse) {
  // The blast's effects live for drawn times: from a known seed none of them
  // ends by itself within the step that empties the group, whatever was
  // drawn before the test.
  kezSrand(1);
  CutscenePizza scene;
  const double last = tickAt(scene, 0.0, {19.99, 20.0, 25.0, 42.3, 43.3, 44.3, 45.3, 46.3, 47.3, 47.79});
  EXPECT_EQ(childrenOf(scene.group).size(), 7u);  // the saucer and six beams
  std::vector<KezBase*> others;
  for (KezBase* k : childrenOf(scene.bubbleLayer))
    if (k != scene.group) others.push_back(k);
  EXPECT_GE(others.size(), 6u);  // starfield, star, station and the blast's three
  tickAt(scene, last, {47.8});
  EXPECT_TRUE(childrenOf(scene.group).empty());
  EXPECT_EQ(scene.saucer, nullptr);
  std::vector<KezBase*> after;
  for (KezBase* k : childrenOf(scene.bubbleLayer))
    if (k != scene.group) after.push_back(k);
  EXPECT_EQ(after, others);
  // Nothing falls due on a saucer that is gone.
  tickAt(scene, 47.8, {49.8, 51.8, 55.8});
  EXPECT_EQ(scene.star->partTint.end, 0.0f);
}

TEST_F(CometsPizzaTest, ThePizzaTalksThroughMirroredSaucerBubblesAndEnds) {
  CutscenePizza scene;
  const double dt = 0.02;
  std::vector<double> bubbles;
  Narrated talk;
  ASSERT_NO_FATAL_FAILURE(tickNarrated(scene, dt, 60.0, {}, [&](double t, bool spoke) {
    if (spoke) {
      bubbles.push_back(t);
      SpeechBubble* bubble = nullptr;
      for (KezBase* k : childrenOf(scene.bubbleLayer))
        if (auto* b = dynamic_cast<SpeechBubble*>(k)) bubble = b;
      ASSERT_NE(bubble, nullptr) << t;
      ASSERT_NE(scene.saucer, nullptr) << t;
      EXPECT_EQ(bubble->scale, Vector3(-1.0f, 1.0f, 1.0f)) << t;
      EXPECT_EQ(bubble->position, scene.saucer->position + Vector3(-20.0f, 20.0f, 0.0f)) << t;
      EXPECT_EQ(scene.speaker, nullptr) << t;
    }
  }, talk));
  firstFrames(bubbles, {27.0, 34.0, 42.3}, dt);
  firstFrames(talk.narrated, {2.0, 6.0, 51.8}, dt);
  firstFrames({talk.coveredAt, talk.endedAt}, {55.8, 57.8}, dt);
}

// Skipping the scene (the story break deletes it) at any moment leaves the
// beams' hum stopped.
TEST_F(CometsPizzaTest, ThePizzasHumStopsWheneverItIsSkipped) {
  struct Case {
    double skipAt;
    bool humming;
  } cases[] = {{5.0, false}, {42.0, false}, {42.4, true}, {47.5, true}, {50.0, false}};
  // Nothing but the test pulls the mixer.
  kez->audio->holdDevice(true);
  for (const Case& c : cases) {
    auto* scene = new CutscenePizza();
    const uint32_t channel = scene->beamChannel.channel;
    for (double t = 0.05; t <= c.skipAt + 1e-9; t += 0.05) scene->tickContents(t, 0.05);
    EXPECT_EQ(kez->audio->getMixer().channelIsActive(channel) == BASS_ACTIVE_PLAYING, c.humming) << c.skipAt;
    delete scene;
    EXPECT_EQ(kez->audio->getMixer().channelIsActive(channel), BASS_ACTIVE_STOPPED) << c.skipAt;
  }
  kez->audio->holdDevice(false);
}

TEST_F(CometsPizzaTest, PizzaPicturesShowTheSaucerAtTheDoorTheBeamsAndTheBlast) {
  auto* scene = new CutscenePizza();
  const Picture door = pictureAt(scene, 30.0, "pizza_30s.bmp");
  ASSERT_TRUE(door.ok);
  Vector3 camera = scene->getCameraBlend()->position;
  EXPECT_NEAR(camera.x, 1600.0f, 0.5f);
  ASSERT_NE(scene->saucer, nullptr);
  const Vector3 saucer = scene->saucer->position;
  EXPECT_GT(brightAt(door, saucer.x, saucer.y, camera.x, camera.y, 20, 10), 150);
  EXPECT_GT(brightAt(door, scene->star->position.x, 0.0f, camera.x, camera.y, 40, 40), 1500);
  const Vector3 station = scene->station->position;
  EXPECT_GT(brightAt(door, station.x, station.y, camera.x, camera.y, 40, 40), 1500);

  const Picture beams = pictureAt(scene, 46.0, "pizza_46s.bmp");
  ASSERT_TRUE(beams.ok);
  camera = scene->getCameraBlend()->position;
  int beamsSeen = 0;
  for (KezBase* k : childrenOf(scene->group))
    if (auto* b = dynamic_cast<TaperBeam*>(k))
      beamsSeen += brightAt(beams, b->position.x, b->position.y, camera.x, camera.y, 3, 3) >= 40;
  EXPECT_EQ(beamsSeen, 4);  // the fifth comes at 46.3 s
  const Picture five = pictureAt(scene, 46.5, "pizza_46.5s.bmp");
  ASSERT_TRUE(five.ok);
  camera = scene->getCameraBlend()->position;
  beamsSeen = 0;
  for (KezBase* k : childrenOf(scene->group))
    if (auto* b = dynamic_cast<TaperBeam*>(k))
      beamsSeen += brightAt(five, b->position.x, b->position.y, camera.x, camera.y, 3, 3) >= 40;
  EXPECT_EQ(beamsSeen, 5);

  const Picture blast = pictureAt(scene, 47.4, "pizza_47.4s.bmp");
  ASSERT_TRUE(blast.ok);
  camera = scene->getCameraBlend()->position;
  int bright = 0;
  const Vector3 at = scene->saucer->position;
  for (int y = -30; y <= 30; ++y)
    for (int x = -30; x <= 30; ++x) {
      const uint32_t p = blast.at(int(at.x - camera.x) + x, int(at.y - camera.y) + y);
      bright += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 100;
    }
  EXPECT_GT(bright, 200);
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

TEST(CometsPizzaScript, TheScriptPlaysThePizzaToItsEndWithItsSounds) {
  struct Heard {
    const char* name;
    double at, pitch;
  };
  ScriptedScene pizza("CutscenePizza");
  EXPECT_EQ(pizza.state, InputScript::State::Finished);
  EXPECT_TRUE(pizza.started);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(pizza.endedAt, 57.8)) << pizza.endedAt;
  const Heard pizzaSounds[] = {
      {"saucerEngine", 20.0, 1.0},   {"doorBell", 25.0, 1.0},      {"speechBeep", 27.0, 1.0},
      {"speechBeep", 34.0, 1.0},     {"veskBeamCharge", 41.0, 1.0}, {"veskBeamSound", 42.3, 0.5},
      {"speechBeep", 42.3, 1.0},     {"saucerEngine", 45.3, 1.5},  {"explosionPlayer", 47.3, 1.0},
  };
  ASSERT_EQ(pizza.sounds.size(), std::size(pizzaSounds));
  for (size_t i = 0; i < pizza.sounds.size(); ++i) {
    EXPECT_EQ(pizza.sounds[i].name, pizzaSounds[i].name) << i;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(pizza.sounds[i].at, pizzaSounds[i].at))
        << i << " at " << pizza.sounds[i].at;
    EXPECT_NEAR(pizza.sounds[i].pitch, pizzaSounds[i].pitch, 1e-3) << i;
  }
}

}  // namespace
