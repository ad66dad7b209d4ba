// The lost-again scene: its nine-point path, starting outside the left edge
// of the view; the hero's moves, stops and the jump ahead at 22 s, always
// facing along the path; the bobbing sign of arrows; the mirrored speech,
// the narration (the last two on lines 2 and 1 together) and the end; a
// picture and the input script playing it to its end with its sounds.
#include <cmath>
#include <string>
#include <vector>

#include "support/SignRouteKit.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneLostAgain.h"
#include "game/frontend/Spaceship360.h"

namespace {

class LostAgainTest : public SignRouteTest {};

TEST_F(LostAgainTest, ThePathStartsLeftOfTheViewAndTheHeroWaitsThereFacingAlongIt) {
  CutsceneLostAgain scene;
  // Its end above the view.
  ASSERT_NO_FATAL_FAILURE(expectRoute(scene, scene.route, 8, 0.0f, 390.0f));
  ASSERT_NO_FATAL_FAILURE(expectBuiltBesideTheSign(scene, "confusingSign:0"));

  for (double t : {0.5, 1.0, 1.99}) {
    scene.tickContents(t, 0.5);
    EXPECT_NEAR(scene.hero->position.x, -520.0f, 1e-3f) << t;
    EXPECT_NEAR(scene.hero->position.y, -150.0f, 1e-3f) << t;
    float heading = 0.0f;
    scene.route.evaluateScaled(0.0f, &heading);
    EXPECT_EQ(scene.hero->heading, heading) << t;
    EXPECT_NEAR(heading, PI / 4.0f, 0.05f) << t;  // along the tangent (100, 100)
  }
}

TEST_F(LostAgainTest, TheHeroWandersStopsJumpsAheadAndLeavesThroughTheTop) {
  game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
  CutsceneLostAgain scene;
  game.screens()->fadeEffect->target = 0.0f;
  const double dt = 0.02;
  bool faced = true, bobbed = true, leftTheView = false;
  double jumpedAt = -1.0;
  float before = scene.progress.value;  // the fraction before each frame
  Played played;
  ASSERT_NO_FATAL_FAILURE(playFrames(scene, dt, 61.0, [&](double t) {
    // The hero is placed before this frame's events: in the jump's frame
    // where the path had brought him, 0.65 of it.
    const bool jumped = scene.progress.value - before > 0.1f;
    faced = faced && onRoute(scene, jumped ? 0.65f : scene.progress.value, 0.01f, 1e-3f);
    bobbed = bobbed && bobs(scene, t);
    if (t > 8.0 && t < 22.0 && scene.hero->position.x < -420.0f) leftTheView = true;  // points 4 to 6
    // A glide eases to its end and stops there until the next.
    expectSpans("progress", scene.progress.value, t,
                {{7.0, 8.0, 0.25f}, {13.0, 14.0, 0.5f}, {17.0, 19.0, 0.57f}, {25.0, 48.0, 0.9f}, {51.0, LAST, 1.0f}});
    if (jumped) {
      EXPECT_EQ(jumpedAt, -1.0);
      jumpedAt = t;
      EXPECT_NEAR(before, 0.65f, 1e-4f) << t;
      EXPECT_EQ(scene.progress.value, 0.85f) << t;
      EXPECT_EQ(scene.progress.end, 0.9f);
    }
    expectSpans("thrust", scene.hero->thrust.value, t, {{16.3, 19.0, 0.25f}, {19.3, 24.0, 1.0f}, {24.3, 48.0, 0.25f}});
    before = scene.progress.value;
  }, played));
  EXPECT_TRUE(faced);
  EXPECT_TRUE(bobbed);
  EXPECT_TRUE(leftTheView);
  firstFrames({jumpedAt}, {22.0}, dt);
  firstFrames(played.spoke, {28.0, 31.0}, dt);
  firstFrames({played.coveredAt, played.endedAt}, {58.0, 60.0}, dt);
}

TEST_F(LostAgainTest, TheShipJumpsFromTheEndOfOneGlideAheadInOneFrame) {
  CutsceneLostAgain scene;
  scene.tickContents(19.0, 19.0);
  scene.tickContents(21.99, 2.99);
  EXPECT_NEAR(scene.progress.value, 0.65f, 1e-4f);
  scene.tickContents(22.0, 0.01);
  // Where the glide ended, then 0.85 and a new glide to 0.9 over 3 s.
  const Vector3 placed = scene.route.evaluateScaled(0.65f, nullptr);
  EXPECT_NEAR(scene.hero->position.x, placed.x, 0.01f);
  EXPECT_NEAR(scene.hero->position.y, placed.y, 0.01f);
  EXPECT_EQ(scene.progress.value, 0.85f);
  EXPECT_EQ(scene.progress.start, 0.85f);
  EXPECT_EQ(scene.progress.end, 0.9f);
  EXPECT_NEAR(scene.progress.speed, 1.0f / 3.0f, 1e-6f);
  scene.tickContents(22.02, 0.02);
  float heading = 0.0f;
  const Vector3 next = scene.route.evaluateScaled(scene.progress.value, &heading);
  EXPECT_GT(scene.progress.value, 0.85f);
  EXPECT_LT(scene.progress.value, 0.851f);
  EXPECT_EQ(scene.hero->position, next);
  EXPECT_NEAR(std::remainder(scene.hero->heading - heading, 2.0f * PI), 0.0f, 1e-5f);
  scene.tickContents(25.0, 2.98);
  EXPECT_EQ(scene.progress.value, 0.9f);
}

TEST_F(LostAgainTest, TheNarratorSpeaksOnTheLinesItsRowsName) {
  CutsceneLostAgain scene;
  struct Spoken {
    double at;
    int32_t text;
    std::vector<size_t> shown;  // letters on lines 1, 2 and 3 just after
  } rows[] = {
      {25.0, 524, {lettersOf(menuText(524)), 0, 0}},
      {37.0, 527, {lettersOf(menuText(527)), 0, 0}},
      {41.0, 528, {lettersOf("for directions."), lettersOf("Real heroes never ask"), 0}},
      {45.0, 529, {lettersOf(menuText(529)), 0, 0}},
      // A one-piece text named to line 2, and the next one under it on line 1.
      {52.0, 530, {0, lettersOf(menuText(530)), 0}},
      {53.0, 531, {lettersOf(menuText(531)), lettersOf(menuText(530)), 0}},
  };
  double last = 0.0;
  for (const Spoken& row : rows) {
    if (row.text != 531)
      for (MessageDisplay* line : {scene.line1, scene.line2, scene.line3}) line->showMessage("", 1.0);
    scene.tickContents(row.at - 0.01, row.at - 0.01 - last);
    scene.tickContents(row.at, 0.01);
    EXPECT_EQ(letters(scene), row.shown) << row.text;
    last = row.at;
  }
}

TEST_F(LostAgainTest, ThePictureAfterTheJumpShowsTheSignWithTheHeroAtTheRightEdge) {
  auto* scene = new CutsceneLostAgain();
  const Picture shot = pictureAt(scene, 23.0, "lost_again_23s.bmp");
  ASSERT_TRUE(shot.ok);
  const Vector3 hero = scene->hero->position;
  EXPECT_GT(scene->progress.value, 0.85f);
  EXPECT_EQ(hero, scene->route.evaluateScaled(scene->progress.value, nullptr));
  // Ahead along the path, between its seventh point (outside the right
  // edge) and the eighth: coming back in at the right edge.
  EXPECT_GT(hero.x, 380.0f);
  EXPECT_LT(hero.x, 420.0f);
  EXPECT_LT(std::fabs(hero.y), 280.0f);
  EXPECT_GT(brightAt(shot, 0.0f, 0.0f, 0.0f, 0.0f, 40, 40), 500);  // the sign
  EXPECT_LT(brightAt(shot, -300.0f, -200.0f, 0.0f, 0.0f, 16, 16), 20);  // only stars
  drop(scene);
}

TEST(LostAgainScript, TheScriptPlaysItToItsEndWithItsSounds) {
  ScriptedScene played("CutsceneLostAgain");
  EXPECT_EQ(played.state, InputScript::State::Finished);
  EXPECT_TRUE(ScriptedScene::firstFrameAfter(played.endedAt, 60.0)) << played.endedAt;
  const double beeps[] = {28.0, 31.0};
  ASSERT_EQ(played.sounds.size(), std::size(beeps));
  for (size_t i = 0; i < std::size(beeps); ++i) {
    EXPECT_EQ(played.sounds[i].name, "speechBeep") << i;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(played.sounds[i].at, beeps[i])) << i << " at " << played.sounds[i].at;
    EXPECT_DOUBLE_EQ(played.sounds[i].pitch, 1.0) << i;
  }
}

}  // namespace
