// The food stop and warp chase scenes: the food stop's route with its turn
// out of view (two points in one place, opposite tangents), the hero's
// glides and rests facing along the route, the bobbing sign, the skid from
// the right edge, the mirrored speech, the narration and the end; the warp
// chase's climb past the starship up to and with its last instant, the
// camera rising from far below, the engine heard without position, the
// crew's bubbles beside their speaking places (mirrored left of the centre
// line) and the end; pictures of both and the input script playing them to
// their ends with their sounds.
#include <cmath>
#include <string>
#include <vector>

#include "support/SignRouteKit.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneFoodStop.h"
#include "game/frontend/CutsceneWarpChase.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/SpeechBubble.h"
#include "game/widgets/Starfield.h"
#include "support/Angles.h"

namespace {

class FoodStopWarpChaseTest : public SignRouteTest {};

TEST_F(FoodStopWarpChaseTest, TheFoodStopRouteTurnsOutOfViewWhereItsThirdAndFourthPointsMeet) {
  CutsceneFoodStop scene;
  // From below the view to above it.
  ASSERT_NO_FATAL_FAILURE(expectRoute(scene, scene.route, 5, 0.0f, 450.0f));
  const Vector3 start = scene.route.evaluateScaled(0.0f, nullptr);
  EXPECT_NEAR(start.x, -120.0f, 1e-3f);
  EXPECT_NEAR(start.y, -390.0f, 1e-3f);
  // The third segment runs from point 3 back to point 4, the same place
  // right of the view: out along +x, back along -x, never into the view.
  auto* turn = static_cast<BezierSegment*>(scene.route.segments.firstChild->next->next);
  EXPECT_NEAR(turn->p0.x, 520.0f, 1e-3f);
  EXPECT_NEAR(turn->p0.y, 150.0f, 1e-3f);
  EXPECT_EQ(turn->p1, turn->p0);
  EXPECT_EQ(turn->t0, Vector3(200.0f, 0.0f, 0.0f));
  EXPECT_EQ(turn->t1, Vector3(-200.0f, 0.0f, 0.0f));
  EXPECT_GT(turn->length, 0.0f);
  float farthest = 0.0f;
  for (int i = 0; i <= 20; ++i) {
    const Vector3 at = turn->pointAt(float(i) / 20.0f);
    EXPECT_GE(at.x, 520.0f - 1e-3f) << i;
    EXPECT_NEAR(at.y, 150.0f, 1e-3f) << i;
    farthest = std::max(farthest, at.x);
  }
  EXPECT_GT(farthest, 520.0f);
  EXPECT_NEAR(turn->angleAt(0.0f), 0.0f, 1e-4f);  // facing right going out
  EXPECT_NEAR(std::fabs(turn->angleAt(1.0f)), PI, 1e-4f);  // facing left coming back

  ASSERT_NO_FATAL_FAILURE(expectBuiltBesideTheSign(scene, "roadSignFood:0"));
}

TEST_F(FoodStopWarpChaseTest, TheFoodStopHeroGlidesRestsTurnsBackIsTalkedOutOfItAndLeaves) {
  game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
  CutsceneFoodStop scene;
  game.screens()->fadeEffect->target = 0.0f;
  const double dt = 0.02;
  bool faced = true, bobbed = true;
  std::vector<double> narrations;
  Played played;
  const size_t soundsBefore = game.soundsStarted().size();
  ASSERT_NO_FATAL_FAILURE(playFrames(scene, dt, 61.0, [&](double t) {
    faced = faced && onRoute(scene, scene.progress.value);
    bobbed = bobbed && bobs(scene, t);
    // Each glide ends exactly at its fraction, which holds until the next.
    expectSpans("progress", scene.progress.value, t,
                {{0.0, 2.0, 0.0f}, {5.0, 8.0, 0.2f}, {13.0, 15.0, 0.5f}, {20.0, 53.0, 0.75f}, {58.0, LAST, 1.0f}});
    expectSpans("thrust", scene.hero->thrust.value, t,
                {{4.3, 8.0, 0.25f}, {8.3, 19.0, 1.0f}, {19.3, 53.0, 0.25f}, {53.3, LAST, 1.0f}});
    if (t > 13.0 && t < 15.0) {
      EXPECT_GT(scene.hero->position.x, 400.0f) << t;  // out of view, right
    }
    if (t > 20.0 && t < 53.0) {
      EXPECT_LT(std::fabs(scene.hero->position.x), 400.0f) << t;  // back in view
    }
    // Each frame's narration, then the lines cleared for the next.
    if (scene.line1->count() + scene.line2->count() > 0) narrations.push_back(t);
    scene.line1->showMessage("", 1.0);
    scene.line2->showMessage("", 1.0);
  }, played));
  EXPECT_TRUE(faced);
  EXPECT_TRUE(bobbed);
  firstFrames(played.spoke, {20.0, 28.0, 48.0, 50.0}, dt);
  firstFrames(narrations, {11.0, 15.0, 24.0, 31.0, 35.0, 39.0, 44.0}, dt);
  firstFrames({played.coveredAt, played.endedAt}, {58.0, 60.0}, dt);

  // The skid comes from the right edge of the view at the sound's own pitch.
  std::vector<const GameHarness::SoundStart*> skids;
  for (size_t i = soundsBefore; i < game.soundsStarted().size(); ++i)
    if (game.soundsStarted()[i].name == "skid") skids.push_back(&game.soundsStarted()[i]);
  ASSERT_EQ(skids.size(), 1u);
  EXPECT_FLOAT_EQ(skids[0]->pan, 1.0f);
  EXPECT_FLOAT_EQ(skids[0]->pitch, 1.0f);
}

TEST_F(FoodStopWarpChaseTest, FoodStopPicturesShowTheHeroOutRightAndBackByTheSign) {
  auto* scene = new CutsceneFoodStop();
  const Picture out = pictureAt(scene, 10.0, "food_stop_10s.bmp");
  ASSERT_TRUE(out.ok);
  Vector3 hero = scene->hero->position;
  // Right of the sign, still in view, on his way out.
  EXPECT_GT(hero.x, 100.0f);
  EXPECT_LT(hero.x, 380.0f);
  EXPECT_GT(brightAt(out, 0.0f, 0.0f, 0.0f, 0.0f, 40, 40), 1500);  // the sign
  EXPECT_GT(brightAt(out, hero.x, hero.y, 0.0f, 0.0f, 16, 16), 100);

  const Picture back = pictureAt(scene, 22.0, "food_stop_22s.bmp");
  ASSERT_TRUE(back.ok);
  hero = scene->hero->position;
  EXPECT_LT(std::fabs(hero.x), 380.0f);  // back by the sign
  EXPECT_LT(std::fabs(hero.y), 280.0f);
  EXPECT_GT(brightAt(back, 0.0f, 0.0f, 0.0f, 0.0f, 40, 40), 1500);
  EXPECT_GT(brightAt(back, hero.x, hero.y, 0.0f, 0.0f, 16, 16), 100);
  drop(scene);
}

TEST_F(FoodStopWarpChaseTest, TheWarpChaseOpensFarBelowWithTheHeroAtDoubleThrust) {
  CutsceneWarpChase scene;
  ASSERT_NO_FATAL_FAILURE(expectRoute(scene, scene.route, 1, 0.0f, 600.0f));
  EXPECT_EQ(scene.route.evaluateScaled(0.0f, nullptr), Vector3(-360.0f, -4725.0f, 0.0f));
  ASSERT_NO_FATAL_FAILURE(expectStarfieldThen(scene, scene.hero));
  EXPECT_EQ(scene.hero->nextKezSibling(), scene.starship);
  EXPECT_EQ(scene.starship->image, frame("enterprise:0"));
  EXPECT_EQ(scene.hero->thrust.end, 2.0f);
  EXPECT_EQ(scene.hero->thrust.speed, 4.0f);  // the prop's own rate
  const Vector3 camera = scene.getCameraBlend()->position;
  EXPECT_EQ(camera.x, 0.0f);
  EXPECT_EQ(camera.y, -7200.0f);
  const std::vector<CameraMoveCutscene*> moves = cameraMoves(scene);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]->position.x, 0.0f);
  EXPECT_EQ(moves[0]->position.y, 0.0f);
  EXPECT_EQ(moves[0]->position.z, camera.z);
  EXPECT_EQ(moves[0]->duration, 10.0);
  EXPECT_EQ(moves[0]->mode, 2);
}

TEST_F(FoodStopWarpChaseTest, TheWarpChaseClimbRunsAtItsLastInstantAndNotAfter) {
  CutsceneWarpChase scene;
  float heading = 0.0f;
  scene.tickContents(0.001, 0.001);
  Vector3 start = scene.route.evaluateScaled(0.0f, &heading);
  EXPECT_EQ(scene.hero->position, start);
  EXPECT_EQ(scene.hero->heading, heading);
  scene.tickContents(5.001, 5.0);
  EXPECT_EQ(scene.hero->position, scene.route.evaluateScaled(0.5f, &heading));
  scene.tickContents(10.0, 10.0 - 5.001);
  const Vector3 nearEnd = scene.hero->position;
  // The frame with t exactly 10.001 still places him: at the route's end.
  scene.tickContents(10.001, 10.001 - 10.0);
  const Vector3 end = scene.route.evaluateScaled(1.0f, &heading);
  EXPECT_NE(scene.hero->position, nearEnd);
  EXPECT_NEAR(scene.hero->position.x, end.x, 1e-3f);
  EXPECT_NEAR(scene.hero->position.y, end.y, 1e-3f);
  EXPECT_NEAR(scene.hero->heading, heading, 1e-5f);
  // A frame that only passes 10.001 does not: the hero stays where the
  // frame before put him.
  CutsceneWarpChase other;
  other.tickContents(10.0, 10.0);
  const Vector3 before = other.hero->position;
  other.tickContents(10.01, 0.01);
  EXPECT_EQ(other.hero->position, before);
  other.tickContents(20.0, 20.0 - 10.01);
  EXPECT_EQ(other.hero->position, before);
}

TEST_F(FoodStopWarpChaseTest, ACrewLineLeftOfTheCentreLineIsMirroredAndAllStandRightOfTheirPlace) {
  game.runFrames(5);
  CutsceneWarpChase scene;
  struct Case {
    float x, y;
    float scaleX;
  } cases[] = {{-50.0f, 45.0f, -1.0f}, {10.0f, 40.0f, 1.0f}, {80.0f, -10.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    const int before = sounds("speechBeep");
    scene.sayAt("Full speed|ahead!", 3.0, Vector3(c.x, c.y, 0.0f));
    EXPECT_EQ(sounds("speechBeep"), before + 1) << c.x;
    auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild);
    ASSERT_NE(bubble, nullptr) << c.x;
    EXPECT_EQ(bubble->style, 0);
    EXPECT_NEAR(bubble->position.x, c.x + 120.0f, 1e-3f) << c.x;
    EXPECT_EQ(bubble->position.y, c.y) << c.x;
    EXPECT_EQ(bubble->scale, Vector3(c.scaleX, 1.0f, 1.0f)) << c.x;
    ASSERT_EQ(bubble->lines.size(), 2u) << c.x;
    EXPECT_EQ(bubble->lines[0], "Full speed") << c.x;
    EXPECT_NEAR(bubble->timeLeft, 3.0, 1e-9) << c.x;
  }
}

TEST_F(FoodStopWarpChaseTest, TheWarpChaseCrewArguesInTurnAndTheSceneEnds) {
  game.runFrames(5);
  CutsceneWarpChase scene;
  game.screens()->fadeEffect->target = 0.0f;
  const double dt = 0.02;
  struct Spoken {
    double at;
    Vector3 bubble;
    float scaleX;
  };
  std::vector<Spoken> spoken;
  Ends ends;
  bool bobbed = true;
  const size_t soundsBefore = game.soundsStarted().size();
  ASSERT_NO_FATAL_FAILURE(tickFrames(scene, dt, 40.0, {}, [&](double t, bool spoke) {
    bobbed = bobbed && std::fabs(scene.starship->position.x - 120.0f) < 1e-3f &&
             std::fabs(scene.starship->position.y - 4.0f * std::cos(float(t))) < 1e-4f;
    if (spoke)
      if (auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild))
        spoken.push_back({t, bubble->position, bubble->scale.x});
  }, ends));
  EXPECT_TRUE(bobbed);
  const Spoken want[] = {
      {10.001, {70, 45, 0}, -1}, {14.001, {70, 45, 0}, -1},  {17.001, {130, 40, 0}, 1}, {20.001, {70, 45, 0}, -1},
      {23.001, {200, -10, 0}, 1}, {26.001, {70, 45, 0}, -1}, {29.001, {130, 40, 0}, 1}, {32.001, {70, 45, 0}, -1},
  };
  ASSERT_EQ(spoken.size(), std::size(want));
  for (size_t i = 0; i < spoken.size(); ++i) {
    EXPECT_GE(spoken[i].at, want[i].at - 1e-9) << i;
    EXPECT_LT(spoken[i].at, want[i].at + dt) << i;
    EXPECT_NEAR(spoken[i].bubble.x, want[i].bubble.x, 1e-3f) << i;
    EXPECT_EQ(spoken[i].bubble.y, want[i].bubble.y) << i;
    EXPECT_EQ(spoken[i].scaleX, want[i].scaleX) << i;
  }
  firstFrames({ends.coveredAt, ends.endedAt}, {37.001, 39.001}, dt);
  // The engine is heard once, without position; the hero then waits above
  // the view.
  std::vector<const GameHarness::SoundStart*> engines;
  for (size_t i = soundsBefore; i < game.soundsStarted().size(); ++i)
    if (game.soundsStarted()[i].name == "hyperspaceEngine") engines.push_back(&game.soundsStarted()[i]);
  ASSERT_EQ(engines.size(), 1u);
  EXPECT_FLOAT_EQ(engines[0]->pan, 0.0f);
  EXPECT_FLOAT_EQ(engines[0]->pitch, 1.0f);
  EXPECT_GT(scene.hero->position.y, 300.0f);
}

TEST_F(FoodStopWarpChaseTest, TheWarpChasePictureShowsTheHeroClimbingAsTheCameraRises) {
  auto* scene = new CutsceneWarpChase();
  const Picture shot = pictureAt(scene, 5.0, "warp_chase_5s.bmp");
  ASSERT_TRUE(shot.ok);
  const Vector3 camera = scene->getCameraBlend()->position;
  const Vector3 hero = scene->hero->position;
  EXPECT_GT(camera.y, -7200.0f);
  EXPECT_LT(camera.y, 0.0f);
  EXPECT_LT(std::fabs(hero.x - camera.x), 380.0f);
  EXPECT_LT(std::fabs(hero.y - camera.y), 280.0f);
  EXPECT_GT(brightAt(shot, hero.x, hero.y, camera.x, camera.y, 16, 16), 100);
  drop(scene);
}

TEST(FoodStopWarpChaseScript, TheScriptPlaysThemToTheirEndsWithTheirSounds) {
  struct Heard {
    const char* name;
    double at;
  };
  struct Case {
    const char* scene;
    double end;
    std::vector<Heard> sounds;
  } cases[] = {
      {"CutsceneFoodStop",
       60.0,
       {{"skid", 12.0}, {"speechBeep", 20.0}, {"speechBeep", 28.0}, {"speechBeep", 48.0}, {"speechBeep", 50.0}}},
      {"CutsceneWarpChase",
       39.001,
       {{"hyperspaceEngine", 1.001},
        {"speechBeep", 10.001},
        {"speechBeep", 14.001},
        {"speechBeep", 17.001},
        {"speechBeep", 20.001},
        {"speechBeep", 23.001},
        {"speechBeep", 26.001},
        {"speechBeep", 29.001},
        {"speechBeep", 32.001}}},
  };
  for (const Case& c : cases) {
    ScriptedScene played(c.scene);
    EXPECT_EQ(played.state, InputScript::State::Finished) << c.scene;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(played.endedAt, c.end)) << c.scene << " ended at " << played.endedAt;
    ASSERT_EQ(played.sounds.size(), c.sounds.size()) << c.scene;
    for (size_t i = 0; i < played.sounds.size(); ++i) {
      EXPECT_EQ(played.sounds[i].name, c.sounds[i].name) << c.scene << " " << i;
      EXPECT_TRUE(ScriptedScene::firstFrameAfter(played.sounds[i].at, c.sounds[i].at))
          << c.scene << " " << i << " at " << played.sounds[i].at;
      EXPECT_DOUBLE_EQ(played.sounds[i].pitch, 1.0) << c.scene << " " << i;
    }
  }
}

}  // namespace
