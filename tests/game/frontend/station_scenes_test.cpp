// The station scenes: the construction, almost-complete and countdown
// scenes' props, places and bobbing sign, their narration schedules and
// ends, a text without a line break on one line, the camera's pan, pictures
// of the station and its sign, and the input script playing them to their
// ends.
#include <string>
#include <vector>

#include "support/SceneTestKit.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/KezAudio.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/CutsceneAlmostComplete.h"
#include "game/frontend/CutsceneConstruction.h"
#include "game/frontend/CutsceneCountdown.h"
#include "game/frontend/IntroStar.h"
#include "game/widgets/Starfield.h"
#include "language/Language.h"

namespace {

class StationSceneTest : public SceneTest {};

// One row per station scene: its factory, the building stage (the station image is frame
// "introVeskStar:" with stage + 2, so stage 3 gives "introVeskStar:5"), the station's and the
// sign's x, the sign's frame and horizontal scale (-1 for the two under-construction scenes, 1 for
// the countdown), the music the scene holds, and two times in seconds.
struct Shape {
  const char* name;
  CutsceneStationSign* (*make)();
  int32_t stage;
  float stationX, signX;
  const char* sign;
  float signScaleX;
  SoundStream* music;
  // cover is when the transition's target turns to 1 and the current music is dropped; exit is
  // when bFinished turns to 1, two seconds later in every row.
  double cover, exit;
};

// Built afresh on each call, so the countdown row's music pointer comes from the resource manager
// as it stands when a test calls this.
std::vector<Shape> shapes() {
  return {
      {"construction", []() -> CutsceneStationSign* { return new CutsceneConstruction(); }, 1, 1600.0f, 1440.0f,
       "underConstruction:0", -1.0f, nullptr, 39.0, 41.0},
      {"almost complete", []() -> CutsceneStationSign* { return new CutsceneAlmostComplete(); }, 2, 1600.0f, 1440.0f,
       "underConstruction:0", -1.0f, nullptr, 43.0, 45.0},
      {"countdown", []() -> CutsceneStationSign* { return new CutsceneCountdown(); }, 3, -800.0f, -960.0f,
       "grandOpening:0", 1.0f, dynamic_cast<SoundStream*>(kez->resourceManager->find("musicVesk", true)), 45.0,
       47.0},
  };
}

TEST_F(StationSceneTest, TheStationStandsWhereItsSceneSaysWithTheSignBobbingBeside) {
  for (const Shape& s : shapes()) {
    // Made but never pushed on the stack, so only the scene's own state is checked; it is deleted
    // at the end of each pass.
    CutsceneStationSign* scene = s.make();
    // A starfield, the station, then the sign over it.
    KezBase* first = scene->bubbleLayer->firstKezChild();
    ASSERT_NE(dynamic_cast<Starfield*>(first), nullptr) << s.name;
    EXPECT_EQ(dynamic_cast<Starfield*>(first)->hyperspace, 0);
    EXPECT_EQ(first->nextKezSibling(), scene->station) << s.name;
    EXPECT_EQ(scene->station->nextKezSibling(), scene->sign) << s.name;
    EXPECT_EQ(scene->bubbleLayer->count(), 3u);
    EXPECT_EQ(scene->station->position, Vector3(s.stationX, 0.0f, 0.0f)) << s.name;
    EXPECT_EQ(scene->station->stageImage.image, frame("introVeskStar:" + std::to_string(s.stage + 2))) << s.name;
    EXPECT_EQ(scene->station->partOffset.end, Vector3(-30.0f, 55.0f, 0.0f));
    EXPECT_EQ(scene->sign->image, frame(s.sign)) << s.name;
    EXPECT_EQ(scene->sign->scale, Vector3(s.signScaleX, 1.0f, 1.0f)) << s.name;
    EXPECT_EQ(scene->music, s.music) << s.name;
    EXPECT_EQ(scene->speaker, nullptr);

    // The sign bobs 4 units about 0.6 hh below the middle, period 2 pi.
    for (double t : {0.0, 1.0, 3.14159, 20.0}) {
      // A zero step at time t: the sign's place depends on t alone. For example, y is -176 at t =
      // 0 and about -184 at t = pi, with x fixed at signX.
      scene->tickContents(t, 0.0);
      EXPECT_FLOAT_EQ(scene->sign->position.x, s.signX) << s.name;
      EXPECT_NEAR(scene->sign->position.y, -180.0f + 4.0f * std::cos(t), 1e-4) << s.name << " at " << t;
    }
    // The camera glides onto the station.
    auto* move = dynamic_cast<CameraMoveCutscene*>(scene->getCameraBlend()->firstChild);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->position.x, s.stationX);
    EXPECT_EQ(move->position.y, 0.0f);
    EXPECT_EQ(move->mode, 2);
    // The longer glide belongs to the two scenes whose station stands at x = 1600; the countdown's
    // station at -800 takes 10 s.
    EXPECT_EQ(move->duration, s.stationX > 0 ? 20.0 : 10.0);
    delete scene;
  }
}

TEST_F(StationSceneTest, EveryNarrationFiresOnceAndTheSceneEndsAtItsTime) {
  struct Row {
    double at;
    int32_t text;
  };
  // Each row is the second at which a narration fires and the menu text it shows.
  const std::vector<Row> construction = {{2, 538}, {6, 539}, {20, 540}, {25, 541}, {30, 542}, {34, 543}};
  const std::vector<Row> almost = {{2, 544}, {6, 545}, {20, 546}, {24, 547}, {28, 548}, {33, 549}, {38, 550}};
  const std::vector<Row> countdown = {{10, 551}, {14, 552}, {18, 553}, {23, 554},
                                      {27, 555}, {31, 556}, {35, 557}, {40, 558}};
  // Listed in the order shapes() returns, so k pairs each scene with its own schedule.
  const std::vector<Row>* rows[] = {&construction, &almost, &countdown};
  int k = 0;
  for (const Shape& s : shapes()) {
    CutsceneStationSign* scene = s.make();
    double t = 0.0;
    for (const Row& row : *rows[k]) {
      // Just before: nothing new; on it: the text's last piece on line 1.
      scene->line1->showMessage("", 1.0);
      // The step runs from the previous row's time, so one long frame must not fire a row early.
      // For construction's first row this is tick(1.99, 1.99).
      scene->tickContents(row.at - 0.01, row.at - 0.01 - t);
      EXPECT_EQ(scene->line1->count(), 0u) << s.name << " " << row.text;
      scene->tickContents(row.at, 0.01);
      const std::string text = menuText(row.text);
      const std::string last = text.substr(text.rfind('|') == std::string::npos ? 0 : text.rfind('|') + 1);
      EXPECT_EQ(scene->line1->count(), lettersOf(last)) << s.name << " " << row.text;
      // Repeating the same time with no step must not fire the row a second time.
      scene->tickContents(row.at, 0.0);  // no time: nothing again
      t = row.at;
    }
    // Music is set here so the cover event visibly clears currentMusic.
    kez->audio->setMusic(music("musicTheme"));
    game.screens()->fadeEffect->target = 0.0f;
    // For construction this ticks to 38.999 with a step starting from the last row at 34, and the
    // transition must still be open.
    scene->tickContents(s.cover - 0.001, s.cover - 0.001 - t);
    EXPECT_EQ(game.screens()->fadeEffect->target, 0.0f);
    scene->tickContents(s.cover, 0.001);
    EXPECT_EQ(game.screens()->fadeEffect->target, 1.0f) << s.name;
    EXPECT_EQ(kez->audio->currentMusic, nullptr) << s.name;  // fading out
    scene->tickContents(s.exit - 0.001, s.exit - 0.001 - s.cover);
    EXPECT_EQ(scene->bFinished, 0) << s.name;
    scene->tickContents(s.exit, 0.001);
    EXPECT_EQ(scene->bFinished, 1) << s.name;
    delete scene;
    ++k;
  }
}

TEST_F(StationSceneTest, ALongFramePassingSeveralRowsFiresThemAllInOrder) {
  CutsceneConstruction scene;
  scene.tickContents(7.0, 7.0);  // 538 then 539, both on line 1: the later one stands
  EXPECT_EQ(scene.line1->count(), lettersOf(menuText(539)));
}

TEST_F(StationSceneTest, ATextWithoutALineBreakIsNarratedOnLineOneOnly) {
  Language* language = global->language;
  const int current = language->currentLanguage;
  struct Case {
    CutsceneStationSign* (*make)();
    int32_t text;
    double at;
  } cases[] = {
      {[]() -> CutsceneStationSign* { return new CutsceneConstruction(); }, 540, 20.0},
      {[]() -> CutsceneStationSign* { return new CutsceneCountdown(); }, 553, 18.0},
  };
  for (const Case& c : cases) {
    // The language's own pointer is kept so the text can be put back after each case, since the
    // table is edited in place.
    const char* kept = language->texts[current][c.text];
    // As the language stands: two lines, the upper one on line 2.
    CutsceneStationSign* scene = c.make();
    // The step of 0.5 s ends on the row's time, so the row fires in this one tick.
    scene->tickContents(c.at, 0.5);
    EXPECT_GT(scene->line2->count(), 0u) << c.text;
    EXPECT_GT(scene->line1->count(), 0u) << c.text;
    delete scene;
    language->texts[current][c.text] = "All on one line";
    scene = c.make();
    scene->tickContents(c.at, 0.5);
    EXPECT_EQ(letters(*scene), (std::vector<size_t>{lettersOf("All on one line"), 0, 0})) << c.text;
    delete scene;
    language->texts[current][c.text] = kept;
  }
}

TEST_F(StationSceneTest, PicturesShowTheStationAndItsSign) {
  struct Case {
    const char* file;
    CutsceneStationSign* (*make)();
    double at;
  } cases[] = {
      {"construction_21s.bmp", []() -> CutsceneStationSign* { return new CutsceneConstruction(); }, 21.0},
      {"countdown_11s.bmp", []() -> CutsceneStationSign* { return new CutsceneCountdown(); }, 11.0},
  };
  for (const Case& c : cases) {
    CutsceneStationSign* scene = c.make();
    play(scene, c.at);
    ASSERT_EQ(game.screens()->getTop(), scene);
    const std::string path = shotNext(c.file);
    game.runFrames(1);
    const Picture shot(path);
    ASSERT_TRUE(shot.ok);
    // The pan is over: the camera looks at the station.
    const Vector3 camera = scene->getCameraBlend()->position;
    EXPECT_NEAR(camera.x, scene->station->position.x, 0.5f) << c.file;
    EXPECT_NEAR(camera.y, 0.0f, 0.5f);
    const Vector3 station = scene->station->position, sign = scene->sign->position;
    // Each box is placed from the object's world position and the camera's position, so it follows
    // wherever the pan ended.
    EXPECT_GT(brightAt(shot, station.x, station.y, camera.x, camera.y, 40, 40), 1500) << c.file;
    EXPECT_GT(brightAt(shot, sign.x, sign.y, camera.x, camera.y, 60, 20), 1500) << c.file;
    drop(scene);
  }
}

// Each scene is run by class name under its input script. Its end must fall in the first frame
// after the exit time listed in shapes(), and no sound may be played.
TEST(StationScript, TheScriptPlaysEachStationSceneToItsEnd) {
  struct Case {
    const char* name;
    double end;
  } cases[] = {{"CutsceneConstruction", 41.0}, {"CutsceneAlmostComplete", 45.0}, {"CutsceneCountdown", 47.0}};
  for (const Case& c : cases) {
    ScriptedScene run(c.name);
    EXPECT_EQ(run.state, InputScript::State::Finished) << c.name;
    EXPECT_TRUE(run.started) << c.name;
    EXPECT_TRUE(ScriptedScene::firstFrameAfter(run.endedAt, c.end)) << c.name << " ended at " << run.endedAt;
    EXPECT_TRUE(run.sounds.empty()) << c.name << " played " << run.sounds.size();
  }
}

}  // namespace
