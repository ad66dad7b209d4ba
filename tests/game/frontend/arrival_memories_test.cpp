// The arrival and memories scenes: the arrival's props, the hero waiting out
// of view and flying in, the pan onto the ringed planet, the narration and
// the end; the memories route, the bobbing billboard, the hero facing along
// the route also at rest, his mirrored speech and the end; pictures of both
// and the input script playing them to their ends with their sounds.
#include <string>
#include <vector>

#include "support/SignRouteKit.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/KezAudio.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneArrival.h"
#include "game/frontend/CutsceneMemories.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/Sun.h"
#include "support/Angles.h"

namespace {


// The fixture adds nothing of its own, so every helper the tests call (music, frame, letters,
// pictureAt, playFrames, expectSpans and the rest) comes from SignRouteTest.
class ArrivalMemoriesTest : public SignRouteTest {};

// The constructor alone places every prop, so nothing is ticked before these checks.
TEST_F(ArrivalMemoriesTest, TheArrivalSetsTheSunThePlanetAndTheHeroInPlace) {
  CutsceneArrival scene;
  EXPECT_EQ(scene.music, music("musicTheme"));
  // The bubble layer's children are checked in order: the starfield first, then the sun, then the
  // hero.
  KezBase* first = scene.bubbleLayer->firstKezChild();
  ASSERT_NE(dynamic_cast<Starfield*>(first), nullptr);
  EXPECT_EQ(dynamic_cast<Starfield*>(first)->hyperspace, 0);
  EXPECT_EQ(first->nextKezSibling(), scene.sun);
  EXPECT_EQ(scene.sun->nextKezSibling(), scene.hero);
  EXPECT_EQ(scene.sun->position, Vector3(-800.0f, 0.0f, 0.0f));
  EXPECT_EQ(scene.sun->scale, Vector3(0.25f, 0.25f, 1.0f));
  // The planet is the scene's own, over both layers.
  EXPECT_EQ(scene.planet->parent, &scene);
  EXPECT_EQ(scene.narratorLayer->nextKezSibling(), scene.planet);
  EXPECT_EQ(scene.planet->image, frame("saturn:0"));
  EXPECT_EQ(scene.planet->position, Vector3(-600.0f, -45.0f, 0.0f));
  EXPECT_EQ(scene.speaker, scene.hero);
  EXPECT_FLOAT_EQ(scene.hero->heading, PI);
  EXPECT_EQ(scene.hero->position, Vector3(1200.0f, 0.0f, 0.0f));
}

TEST_F(ArrivalMemoriesTest, TheArrivalHeroWaitsFliesInAndTheViewPansToThePlanet) {
  CutsceneArrival scene;
  struct Step {
    double time;
    float x;
  } steps[] = {
      {0.5, 1200.0f}, {0.999, 1200.0f},  // not placed before 1 s
      {1.0, 480.0f},  {3.0, 340.0f},    // sine in-out from 1.2 HW towards 0.5 HW
  };
  // tickContents takes the absolute time and the step since the last tick, so last carries the
  // previous time to keep the steps summing to the clock.
  double last = 0.0;
  for (const Step& s : steps) {
    scene.tickContents(s.time, s.time - last);
    last = s.time;
    EXPECT_NEAR(scene.hero->position.x, s.x, 0.01f) << s.time;
    EXPECT_EQ(scene.hero->position.y, 0.0f);
  }
  // Before 5 s no camera move hangs under the blend.
  EXPECT_EQ(scene.getCameraBlend()->firstChild, nullptr);
  scene.tickContents(4.99, 4.99 - last);
  const float leftAt = scene.hero->position.x;
  EXPECT_NEAR(leftAt, 200.0f, 0.1f);
  scene.tickContents(5.0, 0.01);  // the span is over: he stays; the engine idles
  EXPECT_EQ(scene.hero->position.x, leftAt);
  EXPECT_EQ(scene.hero->thrust.end, 0.25f);
  // From 5 s the pan is the blend's first child; it heads for x = -600, the planet's x, over 8 s,
  // so it ends at 13 s, which the picture at 14 s relies on.
  auto* pan = dynamic_cast<CameraMoveCutscene*>(scene.getCameraBlend()->firstChild);
  ASSERT_NE(pan, nullptr);
  EXPECT_EQ(pan->position.x, -600.0f);
  EXPECT_EQ(pan->duration, 8.0);
  EXPECT_EQ(pan->mode, 5);

  struct Narration {
    double at;
    int32_t text;
  } narrations[] = {{13.0, 431}, {17.0, 432}, {22.0, 433}};
  // The last tick above was at 5.0, so the first narration's step starts from there.
  last = 5.0;
  for (const Narration& n : narrations) {
    // Each narration is checked 0.01 s before its time, with all three lines empty, and again at
    // its time, when the first line holds text.
    scene.tickContents(n.at - 0.01, n.at - 0.01 - last);
    EXPECT_EQ(letters(scene), (std::vector<size_t>{0, 0, 0})) << n.text;
    scene.tickContents(n.at, 0.01);
    EXPECT_GT(scene.line1->count(), 0u) << n.text;
    // Blanking the lines keeps the next narration's empty check from seeing this one's text.
    for (MessageDisplay* line : {scene.line1, scene.line2, scene.line3}) line->showMessage("", 1.0);
    last = n.at;
  }
  // The theme is set and the fade target zeroed first, so that the music gone and a target of 1 at
  // 27 s can only come from the scene itself.
  kez->audio->setMusic(music("musicTheme"));
  game.screens()->fadeEffect->target = 0.0f;
  scene.tickContents(27.0, 5.0);
  EXPECT_EQ(game.screens()->fadeEffect->target, 1.0f);
  EXPECT_EQ(kez->audio->currentMusic, nullptr);  // fading out
  // The scene is not finished at 27 s while the fade runs; only the tick at 29 s ends it.
  EXPECT_EQ(scene.bFinished, 0);
  scene.tickContents(29.0, 2.0);
  EXPECT_EQ(scene.bFinished, 1);
}

TEST_F(ArrivalMemoriesTest, TheArrivalPictureShowsTheRingedPlanet) {
  auto* scene = new CutsceneArrival();
  // At 14 s the pan that ran from 5 s to 13 s is over, so the camera rests on the planet.
  const Picture shot = pictureAt(scene, 14.0, "arrival_14s.bmp");
  ASSERT_TRUE(shot.ok);
  const Vector3 camera = scene->getCameraBlend()->position;
  EXPECT_NEAR(camera.x, -600.0f, 0.5f);  // the pan ended at 13 s
  EXPECT_GT(brightAt(shot, -600.0f, -45.0f, camera.x, camera.y, 100, 40), 4000);  // the planet
  EXPECT_GT(brightAt(shot, -800.0f, 0.0f, camera.x, camera.y, 12, 12), 300);     // the Sun
  // The hero, left at 0.5 HW, is out of view.
  EXPECT_GT(scene->hero->position.x - camera.x, 400.0f);
  drop(scene);
}

TEST_F(ArrivalMemoriesTest, TheMemoriesRouteRunsFromLowerLeftToAboveTheView) {
  CutsceneMemories scene;
  ASSERT_NO_FATAL_FAILURE(expectRoute(scene, scene.route, 5, -200.0f, 600.0f));
  // At parameter 0 the route starts at (-520, -150), in the lower left.
  EXPECT_EQ(scene.route.evaluateScaled(0.0f, nullptr), Vector3(-520.0f, -150.0f, 0.0f));
  ASSERT_NO_FATAL_FAILURE(expectBuiltBesideTheSign(scene, "billboard:0"));
}

TEST_F(ArrivalMemoriesTest, TheMemoriesHeroGlidesRestsFacingTheRouteAndLeaves) {
  CutsceneMemories scene;
  bool faced = true, bobbed = true;
  Played played;
  // The scene is stepped 0.02 s at a time to 41 s, and the callback checks each frame's time t.
  ASSERT_NO_FATAL_FAILURE(playFrames(scene, 0.02, 41.0, [&](double t) {
    // The ship keeps its heading within one turn.
    faced = faced && onRoute(scene, scene.progress.value);
    bobbed = bobbed && bobs(scene, t);
    // Progress stays 0 until 2 s, rests at 0.55 from 7 s to 33 s beside the billboard, and reaches
    // 1 from 38 s; thrust idles at 0.25 during the rest and goes to 1 from 33.3 s as he leaves.
    expectSpans("progress", scene.progress.value, t, {{0.0, 2.0, 0.0f}, {7.0, 33.0, 0.55f, 1e-6f}, {38.0, LAST, 1.0f}});
    expectSpans("thrust", scene.hero->thrust.value, t, {{6.3, 33.0, 0.25f}, {33.3, LAST, 1.0f}});
    // After 39 s the fade to black is under way ahead of the end at 40 s.
    if (t > 39.0) {
      EXPECT_EQ(game.screens()->fadeEffect->target, 1.0f);
    }
  }, played));
  EXPECT_NEAR(played.endedAt, 40.0, 1e-6);
  EXPECT_TRUE(faced);
  EXPECT_TRUE(bobbed);
  // Six lines of speech, one for each speechBeep the script test expects.
  EXPECT_EQ(played.spoke.size(), 6u);
  EXPECT_EQ(scene.bFinished, 1);
}

TEST_F(ArrivalMemoriesTest, TheMemoriesPictureShowsTheHeroAtTheBillboard) {
  auto* scene = new CutsceneMemories();
  const Picture shot = pictureAt(scene, 10.0, "memories_10s.bmp");
  ASSERT_TRUE(shot.ok);
  const Vector3 hero = scene->hero->position, board = scene->sign->position;
  EXPECT_LT(std::fabs(hero.x), 400.0f);
  EXPECT_LT(std::fabs(hero.y), 300.0f);
  EXPECT_GT(brightAt(shot, board.x, board.y, 0.0f, 0.0f, 100, 40), 4000);
  EXPECT_GT(brightAt(shot, hero.x, hero.y, 0.0f, 0.0f, 16, 16), 100);
  drop(scene);
}

TEST(ArrivalMemoriesScript, TheScriptPlaysThemToTheirEndsWithTheirSounds) {
  ScriptedScene arrival("CutsceneArrival");
  EXPECT_EQ(arrival.state, InputScript::State::Finished);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(arrival.endedAt, 29.0)) << arrival.endedAt;
  // The arrival's narration plays no sound.
  EXPECT_TRUE(arrival.sounds.empty());

  ScriptedScene memories("CutsceneMemories");
  EXPECT_EQ(memories.state, InputScript::State::Finished);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(memories.endedAt, 40.0)) << memories.endedAt;
  // The memories scene's speech beeps start at these times in seconds, one per spoken line, each
  // at pitch 1.0.
  const double beeps[] = {8, 12, 22, 24, 28, 31};
  ASSERT_EQ(memories.sounds.size(), std::size(beeps));
  for (size_t i = 0; i < std::size(beeps); ++i) {
    EXPECT_EQ(memories.sounds[i].name, "speechBeep");
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(memories.sounds[i].at, beeps[i])) << memories.sounds[i].at;
    EXPECT_DOUBLE_EQ(memories.sounds[i].pitch, 1.0);
  }
}

}  // namespace
