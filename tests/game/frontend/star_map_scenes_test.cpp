// The star-map scenes: the route and its chapters, the chapter map's names,
// markers, trip, thrust and ladder, its states and its end, a chapter off the
// map; the galaxy's timeline; the story breaks' lists; and the input
// script's scene, at and sounds commands playing them.
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/InputScript.h"
#include "engine/KezAudio.h"
#include "engine/Quad.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "engine/VertexBuffer.h"
#include "game/frontend/CutsceneChapterMap.h"
#include "game/frontend/CutsceneGalaxy.h"
#include "game/frontend/CutsceneLostAgain.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/Galaxy.h"
#include "game/widgets/Ladder.h"
#include "game/widgets/MessageDisplay.h"
#include "game/frontend/OverlayStack.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/SpeechBubble.h"
#include "game/frontend/StoryScenes.h"
#include "support/LocalGame.h"

namespace {

// Fixture for the star-map tests: each test gets a screen test with world resources and the two
// music streams loaded by name, and may set `local` to a pushed LocalGame, which TearDown takes
// off the screens and deletes.
class StarMapTest : public ScreenTest {
 protected:
  // Base setup runs first so the engine exists before resources load; afterwards music() can find
  // musicTheme and musicVesk.
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    loadStandInResources({"musicTheme", "musicVesk"});
  }
  // Returns the named resource only when it is a SoundStream; any other resource type gives
  // nullptr, so comparing scene.music against it also checks the type.
  static SoundStream* music(const char* name) {
    return dynamic_cast<SoundStream*>(kez->resourceManager->find(name, true));
  }
  // The scene's own labels: the chapter names.
  static std::vector<std::string> names(const Context* scene) { return labelTexts(const_cast<Context*>(scene)); }
  // Expected label texts for the given chapter numbers, in the order given, so a case can list
  // chapters 1 to 10 and then 12 while leaving out 11.
  static std::vector<std::string> chapterNames(std::initializer_list<int> chapters) {
    std::vector<std::string> texts;
    for (int k : chapters) texts.push_back(menuText(390 + k));
    return texts;
  }
  // Runs only while the game is still up and a test made a LocalGame; the game is removed from the
  // screen stack before it is deleted, so the stack keeps no pointer to freed memory.
  void TearDown() override {
    if (global && !game.closed() && local) {
      game.screens()->remove(local);
      delete local;
    }
    ScreenTest::TearDown();
  }
  LocalGame* local = nullptr;
  // Counts the harness's recorded sound starts whose name equals `name`; zero means the sound
  // never started.
  int sounds(const char* name) const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == name;
    return n;
  }
};

TEST_F(StarMapTest, TheRouteRunsThroughItsPointsAndTheChaptersLieAlongIt) {
  CutsceneGalaxy scene;
  EXPECT_EQ(scene.route.segmentCount(), 16);
  EXPECT_EQ(scene.route.evaluate(0.0f, nullptr), Vector3(312.5f, 234.375f, 0.0f));
  const Vector3 end = scene.route.evaluateScaled(1.0f, nullptr);
  EXPECT_NEAR(end.x, -302.5f, 1e-3f);
  EXPECT_NEAR(end.y, -196.0f, 1e-3f);
  // Route distances of chapters 0 to 11; chapters 0 and 1 both start at the route's start.
  const float expected[] = {0, 0, 734, 1095, 1775, 2120, 2400, 3000, 3500, 3940, 4420, 4720};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(scene.chapterDistance[k], expected[k]) << k;
  // A thirteenth entry closes chapter 11's leg, because progress.end reads chapterDistance[chapter
  // + 1]; for chapter 11 that is the whole route length.
  EXPECT_EQ(scene.chapterDistance[12], scene.route.length);
  EXPECT_GT(scene.route.length, 4720.0f);
  // The galaxy is the scenery's first prop; the galaxy plays the main theme.
  EXPECT_NE(dynamic_cast<Galaxy*>(scene.bubbleLayer->firstKezChild()), nullptr);
  EXPECT_EQ(scene.music, music("musicTheme"));
}

// The map names the chapters up to the current one and always 12: chapter 10 shows every name but
// 11, and chapter 11 shows all twelve.
TEST_F(StarMapTest, TheMapNamesTheChaptersDoneAndTheLastOne) {
  struct Case {
    int32_t chapter;
    std::vector<std::string> shown;
  } cases[] = {
      {1, chapterNames({1, 12})},
      {10, chapterNames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12})},
      {11, chapterNames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
  };
  for (const Case& c : cases) {
    CutsceneChapterMap scene(c.chapter, music("musicVesk"));
    EXPECT_EQ(names(&scene), c.shown) << c.chapter;
    EXPECT_EQ(scene.music, music("musicVesk"));
    EXPECT_EQ(scene.speaker, scene.hero);
    EXPECT_EQ(scene.hero->scale.x, 0.75f);
    // Twelve yellow markers, one on each chapter's place.
    int markers = 0;
    // Markers are counted before their position is compared, so the nth marker in child order must
    // sit at chapter n's distance, for n from 1 to 12.
    for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling()) {
      auto* r = dynamic_cast<Renderable*>(k);
      if (!r || r->image != kez->resourceManager->find("mapMarker:0", true)) continue;
      ++markers;
      EXPECT_EQ(r->colour, 0xFFFFFF00u);
      EXPECT_EQ(r->position, scene.route.evaluate(scene.chapterDistance[markers], nullptr));
    }
    EXPECT_EQ(markers, 12);
    // Only the scene's own labels are checked, not the bubble layer's props; each label's x must
    // have no fractional part.
    for (KezBase* k = scene.firstKezChild(); k; k = k->nextKezSibling())
      if (auto* label = dynamic_cast<TextLabel*>(k)) {
        EXPECT_EQ(label->textFlags, 9);
        EXPECT_EQ(label->shadow, 0);
        EXPECT_EQ(label->colour, 0xFF00FFFFu);
        EXPECT_EQ(label->font, global->fonts[Global::FONT_SMALL_OUTLINE]);
        EXPECT_EQ(label->position.x, std::trunc(label->position.x));
      }
    // The trip runs from this chapter's distance to the next one's; for chapter 1 that is 0 to
    // 734.
    EXPECT_EQ(scene.progress.value, scene.chapterDistance[c.chapter]);
    EXPECT_EQ(scene.progress.end, scene.chapterDistance[c.chapter + 1]);
  }
}

// Out-of-range chapters are clamped into 0 to 11: 12 and 1000 become 11 and -1 becomes 0, and each
// clamp logs a line naming both numbers.
TEST_F(StarMapTest, AChapterOffTheMapIsHeldToItAndLogged) {
  struct Case {
    int32_t asked, held;
  } cases[] = {{12, 11}, {-1, 0}, {1000, 11}};
  for (const Case& c : cases) {
    CutsceneChapterMap scene(c.asked, music("musicTheme"));
    EXPECT_EQ(scene.chapter, c.held);
    EXPECT_EQ(scene.progress.end, scene.chapterDistance[c.held + 1]);
    // snprintf truncates to the 96-byte buffer instead of overflowing it.
    char line[96];
    std::snprintf(line, sizeof line, "Chapter %d is not on the map; the map shows chapter %d.", c.asked, c.held);
    EXPECT_NE(game.logText().find(line), std::string::npos) << line;
  }
}

TEST_F(StarMapTest, TheHeroTravelsBetweenRestsWithTheLadderAtHisHeels) {
  screen->bShowMousePointer = 0;
  auto* scene = new CutsceneChapterMap(3, music("musicTheme"));
  // The screen stack deletes the scene once it finishes, so after that the test only compares its
  // pointer and never reads it.
  scene->bDeleteWhenFinished = 1;
  scene->bShowMousePointer = 0;
  game.screens()->push(scene);
  std::vector<std::string> shots;
  double lastTime = 0.0, endedAt = -1.0;
  bool coveredEarly = false;
  int checked = 0;
  // 17 s lies past the scene's end, so that last wait returns when the scene leaves the top, and
  // no picture is taken for it.
  for (double shotAt : {2.0, 8.0, 13.0, 17.0}) {
    game.runUntil(
        [&] {
          // Once the scene is off the top it may already be freed, so only the last time seen is
          // recorded as the end.
          if (game.screens()->getTop() != scene) {
            if (endedAt < 0) endedAt = lastTime;
            return true;
          }
          // Checks run only when the scene time has moved on, so repeated predicate calls at the
          // same time are not counted twice in `checked`.
          if (scene->time > lastTime) {
            lastTime = scene->time;
            ++checked;
            const float thrust = scene->hero->thrust.value;
            if (lastTime < 4.0 || lastTime > 12.1) {
              EXPECT_EQ(thrust, 0.25f) << "at " << lastTime;
            } else if (lastTime > 7.0 && lastTime < 9.0) {
              EXPECT_GT(thrust, 0.9f) << "at " << lastTime;
            }
            // The ladder's last pair of rungs sits on the hero.
            const VertexBuffer& v = scene->ladder->quad->vertices;
            // The two final vertices of the ladder's quad are its last rung pair; their midpoint
            // must equal the hero's position within 1e-3.
            const Vertex& a = v.vertexData[v.vertexCount - 2];
            const Vertex& b = v.vertexData[v.vertexCount - 1];
            EXPECT_NEAR((a.x + b.x) / 2.0f, scene->hero->position.x, 1e-3f) << "at " << lastTime;
            EXPECT_NEAR((a.y + b.y) / 2.0f, scene->hero->position.y, 1e-3f) << "at " << lastTime;
            // A fade target that reaches full cover before 14 s counts as covering the map too
            // early.
            if (lastTime < 14.0 && game.screens()->fadeEffect->target >= 1.0f) coveredEarly = true;
          }
          return scene->time >= shotAt;
        },
        2000);
    if (shotAt < 17.0) {
      shots.push_back(shotNext("chapter_map_" + std::to_string(int(shotAt)) + "s.bmp"));
      game.runFrames(1);
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_FALSE(coveredEarly);
  // Over in the first frame at or after 16 s.
  EXPECT_GE(endedAt, 16.0);
  EXPECT_LT(endedAt, 16.0 + 0.015 + 1e-9);
  EXPECT_EQ(kez->audio->currentMusic, music("musicTheme"));  // the map leaves the music playing

  // shots holds the 2 s, 8 s and 13 s pictures, in that order.
  Picture early(shots[0]), middle(shots[1]), late(shots[2]);
  ASSERT_TRUE(early.ok && middle.ok && late.ok);
  int differing = 0;
  // Every second pixel of the 800 by 600 centred area is sampled, giving 120000 comparisons of
  // which more than 500 must differ.
  for (int y = -300; y < 300; y += 2)
    for (int x = -400; x < 400; x += 2) differing += early.at(x, y) != late.at(x, y);
  EXPECT_GT(differing, 500);  // the hero moved on and the ladder grew
  // The galaxy fills the map; the chapter names stand out in cyan.
  EXPECT_GT(litAround(middle, 0, 0, 100, 100), 5000);
}

TEST_F(StarMapTest, TheGalaxyTimelineFiresEachRowOnceInOrder) {
  game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
  CutsceneGalaxy scene;
  // The second argument is the frame's length, as the 6.0 - 1.2 check below shows; at 5.0 s
  // nothing is narrated yet.
  scene.tickContents(5.0, 5.0);
  EXPECT_EQ(scene.line1->count() + scene.line2->count() + scene.line3->count(), 0u);
  scene.tickContents(5.5, 0.5);  // the galaxy narrated
  EXPECT_GT(scene.line1->count() + scene.line2->count() + scene.line3->count(), 0u);
  const size_t props = scene.bubbleLayer->count();

  // One long frame passes both the second narration and the pointer; a
  // frame of no time then fires nothing again.
  scene.tickContents(11.6, 1.2);
  // Zero-length frames at the same time must fire nothing more, so there is still one new bubble
  // and one pop.
  scene.tickContents(11.6, 0.0);
  scene.tickContents(11.6, 0.0);
  ASSERT_EQ(scene.bubbleLayer->count(), props + 1);
  auto* bubble = dynamic_cast<SpeechBubble*>(scene.bubbleLayer->lastChild);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->style, 1);
  const Vector3 end = scene.route.evaluateScaled(1.0f, nullptr);
  // The pointer bubble sits 15 units left of the route's scaled end.
  EXPECT_EQ(bubble->position, Vector3(end.x - 15.0f, end.y, end.z));
  EXPECT_DOUBLE_EQ(bubble->timeLeft, 6.0 - 1.2);  // shown 6 s, counted from this frame
  EXPECT_EQ(sounds("pop"), 1);

  EXPECT_EQ(scene.bFinished, 0);
  // The fade target is reset so this tick can be seen raising it to 1; the scene finishes only at
  // the later tick at 18.5 s.
  game.screens()->fadeEffect->target = 0.0f;
  scene.tickContents(16.5, 4.9);
  EXPECT_EQ(game.screens()->fadeEffect->target, 1.0f);
  EXPECT_EQ(scene.bFinished, 0);
  scene.tickContents(18.5, 2.0);
  EXPECT_EQ(scene.bFinished, 1);
}

// Type 1 yields the galaxy; types 3 to 12 yield chapter maps with chapter = type - 2, and types 4,
// 7 and 10 use musicVesk. Other types are only checked for deletion, since the caller owns every
// scene returned.
TEST_F(StarMapTest, TheStoryBreaksListTheirBuiltScenes) {
  for (int32_t type = 1; type <= OverlayStack::LAST_TYPE; ++type) {
    std::vector<Context*> scenes = OverlayStack::scenesOfType(type);
    if (type == 1) {
      ASSERT_FALSE(scenes.empty());
      EXPECT_NE(dynamic_cast<CutsceneGalaxy*>(scenes[0]), nullptr);
    } else if (type >= 3 && type <= 12) {
      ASSERT_FALSE(scenes.empty()) << type;
      auto* map = dynamic_cast<CutsceneChapterMap*>(scenes[0]);
      ASSERT_NE(map, nullptr) << type;
      EXPECT_EQ(map->chapter, type - 2);
      const bool vesk = type == 4 || type == 7 || type == 10;
      EXPECT_EQ(map->music, music(vesk ? "musicVesk" : "musicTheme")) << type;
    }
    for (Context* s : scenes) delete s;
  }
}

TEST_F(StarMapTest, AStoryBreakPlaysItsChapterMapInAGame) {
  local = new LocalGame(NetRole::GAME_LOCAL, 1);
  game.screens()->push(local);
  ASSERT_TRUE(game.runUntil([&] { return local->ship(local->clients[0], 0) != nullptr; }, 600));
  // netRole points at the server only while the overlay is registered, typed, activated and
  // shared, and is cleared afterwards.
  global->netRole = local->server;
  auto* stack = new OverlayStack();
  local->server->registerObject(stack, 0);
  // By the type - 2 rule above, type 5 gives the chapter map for chapter 3.
  stack->rpcSetType(5);  // before planet 4: the trip from chapter 3
  stack->netActivate();
  RootObject::of(local->server)->setSharedOverlay(stack);
  global->netRole = nullptr;
  // Fetched again on each call because the client's shared overlay goes away when the break
  // closes, which then reads as nullptr.
  auto clientStack = [&] {
    return dynamic_cast<OverlayStack*>(RootObject::of(local->clients[0])->getSharedOverlay());
  };
  ASSERT_TRUE(game.runUntil([&] { return clientStack() && clientStack()->currentScene(); }, 100));
  auto* map = dynamic_cast<CutsceneChapterMap*>(clientStack()->currentScene());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->chapter, 3);
  game.runFrames(20);
  EXPECT_EQ(kez->audio->currentMusic, music("musicTheme"));
  EXPECT_GT(map->time, 0.2);
  // A click skips it for the scene after it; a second click empties the
  // list and the break closes.
  game.mouseClick(game.frame(), 0);
  // The click moves the stack to its next scene; the loop also stops if the whole stack has gone.
  ASSERT_TRUE(game.runUntil([&] { return !clientStack() || clientStack()->currentScene() != map; }, 50));
  ASSERT_TRUE(clientStack());
  EXPECT_NE(dynamic_cast<CutsceneLostAgain*>(clientStack()->currentScene()), nullptr);
  game.runFrames(2);
  game.mouseClick(game.frame(), 0);
  ASSERT_TRUE(game.runUntil([&] { return !clientStack(); }, 200));
  EXPECT_EQ(RootObject::of(local->server)->getSharedOverlay(), nullptr);
}

// Names match exactly, including case. The chapter map needs exactly two arguments, an integer
// chapter, and a music stream rather than a sound. `problem` is empty exactly when a scene is
// made, and deleting a null scene does nothing.
TEST_F(StarMapTest, TheSceneTableMakesScenesByNameAndRefusesTheRest) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool made;
  } cases[] = {
      {"CutsceneGalaxy", {}, true},
      {"CutsceneGalaxy", {"1"}, false},
      {"CutsceneChapterMap", {"3", "musicTheme"}, true},
      {"CutsceneChapterMap", {"3"}, false},
      {"CutsceneChapterMap", {"x", "musicTheme"}, false},
      {"CutsceneChapterMap", {"3", "noSuchMusic"}, false},
      {"CutsceneChapterMap", {"3", "speechBeep"}, false},  // a sound, not music
      {"cutscenegalaxy", {}, false},
      {"ContextCutscene", {}, false},
  };
  for (const Case& c : cases) {
    std::string problem;
    Context* scene = makeStoryScene(c.name, c.args, problem);
    EXPECT_EQ(scene != nullptr, c.made) << c.name;
    EXPECT_EQ(problem.empty(), c.made) << c.name << ": " << problem;
    delete scene;
  }
  // The input script makes its scenes through this same function.
  EXPECT_EQ(InputScript::sceneMaker, &makeStoryScene);
}

TEST(StoryScriptLines, SceneAtAndSoundsAreUnderstood) {
  struct Case {
    const char* line;
    bool understood;
  } cases[] = {
      {"at 3", true}, {"at 0", true}, {"at 12.75", true}, {"sounds", true}, {"sounds  ", true},
      {"at", false}, {"at -1", false}, {"at x", false}, {"at 1 2", false}, {"sounds 1", false},
      {"scene", false},
      // With no program running, no scene can be made: the script ends there.
      {"scene CutsceneGalaxy", false},
  };
  for (const Case& c : cases) {
    InputScript script(c.line);
    // Each line parses as one command; a single step then shows whether it was understood.
    EXPECT_EQ(script.commandCount(), 1) << c.line;
    script.step();
    EXPECT_EQ(script.state() != InputScript::State::NotUnderstood, c.understood) << c.line;
  }
}

// The number after `prefix` in the first log line that holds it; -1 when none.
double loggedTime(const std::string& log, const std::string& prefix) {
  // atof reads the number that follows the prefix; a missing prefix gives -1, which fails every GE
  // check below.
  size_t at = log.find(prefix);
  return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + prefix.size());
}

TEST(StoryScript, AScriptPlaysAScenesAndLogsItsSoundsAndItsEnd) {
  GameHarness::Options options;
  // With 0.05 s frames, each timed event must land within one frame after its time, as the bounds
  // below allow.
  options.framePeriod = 0.05;
  GameHarness game(options);
  game.start();
  loadMenuResources();
  ScreenTest::loadWorldResources();
  loadStandInResources({"musicTheme", "musicVesk"});
  auto* base = new Context();
  base->bDeleteWhenFinished = 1;
  game.screens()->push(base);
  const std::string path = game.folder() + "/story.txt";
  // The script turns on sound logging, plays the galaxy up to 12 s and waits for its end, then
  // plays chapter map 11 with musicVesk and presses Escape at 1 s. The unknown scene at the end
  // stops the script.
  std::ofstream(path, std::ios::binary) << "sounds\n"
                                           "scene CutsceneGalaxy\n"
                                           "at 12\n"
                                           "wait Input script: scene CutsceneGalaxy ended\n"
                                           "scene CutsceneChapterMap 11 musicVesk\n"
                                           "at 1\n"
                                           "key ESCAPE\n"
                                           "wait Input script: scene CutsceneChapterMap ended\n"
                                           "scene NoSuchScene\n";
  // The script ends NotUnderstood only at that final unknown scene, which shows every earlier line
  // ran.
  EXPECT_EQ(game.runScript(path, 2000), InputScript::State::NotUnderstood);
  const std::string log = game.logText();
  EXPECT_NE(log.find("Input script: scene CutsceneGalaxy started."), std::string::npos);
  // Each in the first frame at or after its time.
  const double pop = loggedTime(log, "Input script: sound pop at ");
  EXPECT_GE(pop, 11.5);
  EXPECT_LT(pop, 11.5 + 0.05 + 1e-6);
  EXPECT_TRUE(std::regex_search(log, std::regex("Input script: sound pop at [0-9.]+, pitch 1\\.000\\.")));
  const double ended = loggedTime(log, "Input script: scene CutsceneGalaxy ended at ");
  EXPECT_GE(ended, 18.5);
  EXPECT_LT(ended, 18.5 + 0.05 + 1e-6);
  // The chapter map leaves its music playing, so musicVesk stays current after it ends.
  EXPECT_EQ(kez->audio->currentMusic, dynamic_cast<SoundStream*>(kez->resourceManager->find("musicVesk", true)));
  // Escape ends the map early, at its own time then.
  const double left = loggedTime(log, "Input script: scene CutsceneChapterMap ended at ");
  // Escape ends the map at about its own 1 s mark, well before its natural end.
  EXPECT_GE(left, 1.0);
  EXPECT_LT(left, 1.3);
  EXPECT_NE(log.find("Input script: no scene NoSuchScene: no story scene has that name."), std::string::npos);
  // Both scenes have removed themselves, leaving only the base context on top.
  EXPECT_EQ(game.screens()->getTop(), base);
}

}  // namespace
