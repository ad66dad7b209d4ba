// The scenes of the first two story breaks: the opening, the station reveal,
// the beam fight, the solar-system map and the hungry hero. Each played by an
// input script to its end with its sounds on time and its pictures taken;
// their edges (where the hero rests, the pan of a long frame, a wider view,
// the ladder's end, music and channels of a scene skipped early); and the
// two breaks in a game, a click skipping one scene.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/CameraBlend.h"
#include "engine/InputScript.h"
#include "engine/KezAudio.h"
#include "engine/Quad.h"
#include "engine/SoundStream.h"
#include "engine/VertexBuffer.h"
#include "game/frontend/CutsceneBeamFight.h"
#include "game/frontend/CutsceneGalaxy.h"
#include "game/frontend/CutsceneHungryHero.h"
#include "game/frontend/CutsceneSolarSystem.h"
#include "game/frontend/CutsceneStationReveal.h"
#include "game/frontend/CutsceneStoryStart.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/IntroBoss.h"
#include "game/frontend/IntroFryingPan.h"
#include "game/widgets/Ladder.h"
#include "game/frontend/OverlayStack.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/StoryScenes.h"
#include "game/frontend/TaperBeam.h"
#include "game/weapons/BlackHole.h"
#include "support/LocalGame.h"
#include "support/Angles.h"

namespace {


class OpeningStoryTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    loadStandInResources({"musicTheme", "musicVesk"});
    game.runFrames(5);  // past the sounds' shortest replay interval on the game clock
  }
  void TearDown() override {
    if (global && !game.closed() && local) {
      game.screens()->remove(local);
      delete local;
    }
    ScreenTest::TearDown();
  }
  static SoundStream* music(const char* name) {
    return dynamic_cast<SoundStream*>(kez->resourceManager->find(name, true));
  }
  static AudioMixer& mixer() { return kez->audio->getMixer(); }
  // Ticks the scene in frames of `dt` from just after `from` through `to`,
  // calling `each` after every frame with the scene's time.
  // The camera first, as a screen ticks.
  static void play(ContextCutscene& scene, double from, double to, double dt,
                   const std::function<void(double)>& each = {}) {
    for (double t = from + dt; t <= to + 1e-9; t += dt) {
      scene.getCameraBlend()->tick(t, dt);
      scene.tickContents(t, dt);
      if (each) each(t);
    }
  }
  template <class Prop>
  static int propsOf(const ContextCutscene& scene) {
    int n = 0;
    for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling()) n += dynamic_cast<Prop*>(k) != nullptr;
    return n;
  }
  LocalGame* local = nullptr;
};

TEST_F(OpeningStoryTest, TheOpeningHeroRestsBeforeTurningBackAndTheEggsFlyOnlyUntilTheSplat) {
  CutsceneStoryStart scene;
  // The Earth on the lower edge of the view, 100 units nearer the camera.
  const float c = scene.getCameraBlend()->position.z;
  EXPECT_EQ(c, -400.0f);
  EXPECT_EQ(scene.earth->position, Vector3(0.0f, -225.0f, -100.0f));
  EXPECT_EQ(scene.speaker, scene.hero);
  EXPECT_EQ(scene.hero->thrust.speed, 0.5f);
  int restingFrames = 0;
  play(scene, 0.0, 98.0, 0.05, [&](double t) {
    const bool eggs = t >= 15.1 && t < 20.1;
    EXPECT_EQ(scene.egg1 != nullptr, eggs) << "at " << t;
    EXPECT_EQ(scene.egg2 != nullptr, eggs) << "at " << t;
    if (t > 60.11 && t < 91.99) {
      ++restingFrames;
      EXPECT_EQ(scene.hero->position, Vector3(725.0f, -50.0f, 0.0f)) << "at " << t;
    }
    // The pan ends at 60.1 s; the next move starts at 66 s.
    if (t > 60.11 && t < 65.99) {
      EXPECT_NEAR(scene.getCameraBlend()->position.x, 800.0f, 1e-2f) << "at " << t;
    }
    if (t < 91.0) {
      EXPECT_EQ(scene.hero->heading, 0.0f) << "at " << t;
    }
    // Where the last frames of the spans leave him: turned about, and just
    // short of (0, -50).
    if (t > 92.0) {
      EXPECT_NEAR(scene.hero->heading, PI, 0.03f) << "at " << t;
    }
    if (t > 97.01) {
      EXPECT_GT(scene.hero->position.x, -0.01f) << "at " << t;
      EXPECT_LT(scene.hero->position.x, 15.0f) << "at " << t;
      EXPECT_EQ(scene.hero->position.y, -50.0f) << "at " << t;
    }
    EXPECT_EQ(scene.bFinished, t >= 98.0 ? 1 : 0) << "at " << t;
  });
  EXPECT_GT(restingFrames, 600);
  EXPECT_EQ(scene.hero->thrust.value, 1.0f);
  // The splat and the flare stay; no egg is left.
  int eggs = 0;
  for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling())
    if (auto* r = dynamic_cast<Renderable*>(k)) eggs += r->image == kez->resourceManager->find("introEgg:0", true);
  EXPECT_EQ(eggs, 0);
}

TEST_F(OpeningStoryTest, TheRevealSkippedBeforeTenSecondsNeverStartsTheEnemysMusic) {
  for (double skipAt : {3.0, 9.9, 10.5}) {
    kez->audio->setMusic(music("musicTheme"));
    {
      CutsceneStationReveal scene;
      EXPECT_EQ(scene.music, nullptr);  // no music of its own on entry
      play(scene, 0.0, skipAt, 0.05);
      // The ground music stops at 4 s; the enemy's starts at 10 s.
      SoundStream* expected = skipAt < 4.0 ? music("musicTheme") : skipAt < 10.0 ? nullptr : music("musicVesk");
      EXPECT_EQ(kez->audio->currentMusic, expected) << skipAt;
    }
    if (skipAt < 10.0) {
      EXPECT_NE(kez->audio->currentMusic, music("musicVesk")) << skipAt;
    }
  }
}

TEST_F(OpeningStoryTest, TheRevealsBossGrowsFromNothingOnItsWayToTheShip) {
  CutsceneStationReveal scene;
  EXPECT_EQ(scene.hero->heading, PI);
  play(scene, 0.0, 0.95, 0.05);
  EXPECT_EQ(scene.hero->position, Vector3());  // not moved before 1 s
  scene.tickContents(1.01, 0.06);
  EXPECT_NEAR(scene.hero->position.x, 0.0f, 0.5f);  // then from (0, 70) on
  EXPECT_EQ(scene.hero->position.y, 70.0f);
  play(scene, 1.01, 34.2, 0.05);
  ASSERT_EQ(scene.boss, nullptr);
  play(scene, 34.2, 35.2, 0.05, [&](double t) {
    if (t < 34.26) return;
    ASSERT_NE(scene.boss, nullptr) << "at " << t;
    EXPECT_EQ(scene.boss->size, 0.0f) << "at " << t;
  });
  EXPECT_NEAR(scene.boss->getAngle(), -PI / 8.0f, 1e-6f);
  // Station left of the view by 4.1 HW, bobbing about -HH / 2.
  EXPECT_NEAR(scene.station->position.x, -1640.0f, 1e-3f);
  EXPECT_NEAR(scene.station->position.y, -150.0f, 4.01f);
  float lastSize = 0.0f;
  play(scene, 35.2, 45.2, 0.05, [&](double) {
    EXPECT_GE(scene.boss->size, lastSize);
    lastSize = scene.boss->size;
  });
  EXPECT_GT(lastSize, 0.99f);
  const Vector3 goal = scene.hero->position + Vector3(-50.0f, 0.0f, 0.0f);
  // The last frame of the flight leaves it within a frame's step.
  EXPECT_NEAR(scene.boss->anchor.x, goal.x, 3.0f);
  EXPECT_NEAR(scene.boss->anchor.y, goal.y, 3.0f);
  EXPECT_EQ(scene.bFinished, 0);
  play(scene, 45.2, 45.25, 0.05);
  EXPECT_EQ(scene.bFinished, 1);
}

TEST_F(OpeningStoryTest, ALongFrameAcrossThePanSpanLeavesThePanNearlyUnscaled) {
  CutsceneBeamFight scene;
  play(scene, 0.0, 20.81, 0.01);
  EXPECT_EQ(propsOf<TaperBeam>(scene), 5);  // the five thin beams
  EXPECT_EQ(scene.pan->scale.x, 0.0f);
  scene.tickContents(21.31, 0.5);
  EXPECT_NEAR(scene.pan->scale.x, 0.02f, 1e-3f);
  scene.tickContents(21.81, 0.5);  // past the span: the scale is left
  EXPECT_NEAR(scene.pan->scale.x, 0.02f, 1e-3f);
  EXPECT_NEAR(scene.pan->scale.y, 0.02f, 1e-3f);
  // The pan still follows the ship once the wide beam pushes them.
  play(scene, 21.81, 26.0, 0.05);
  ASSERT_NE(scene.bigBeam, nullptr);
  EXPECT_EQ(scene.bigBeam->widthFactor, 2.0f);
  EXPECT_GT(scene.pan->position.x, scene.hero->position.x - 75.0f);
  EXPECT_LT(scene.pan->position.x, scene.hero->position.x - 15.0f);
}

TEST_F(OpeningStoryTest, AWiderViewPutsTheBlackHoleAndTheCameraFurtherRight) {
  KezGraphics* g = kez->pKezGraphics;
  const int32_t width = g->fovWidth;
  g->fovWidth = 1024;
  {
    CutsceneBeamFight scene;
    EXPECT_EQ(scene.hero->position, Vector3(256.0f, 70.0f, 0.0f));
    play(scene, 0.0, 35.0, 0.05);
    BlackHole* hole = nullptr;
    for (KezBase* k = scene.bubbleLayer->firstKezChild(); k; k = k->nextKezSibling())
      if (auto* h = dynamic_cast<BlackHole*>(k)) hole = h;
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->position.x, 1024.0f);
    EXPECT_EQ(hole->position.y, 70.0f);
    EXPECT_EQ(hole->nextKezSibling(), scene.hero);  // drawn behind the ship
    EXPECT_NEAR(scene.getCameraBlend()->position.x, 768.0f, 1e-2f);
    // The ship waits at the hole, then spins in from heading pi, shrinking.
    play(scene, 35.0, 37.25, 0.05);
    EXPECT_EQ(scene.pan, nullptr);
    EXPECT_EQ(scene.bigBeam, nullptr);
    // Within a frame's step (0.01 of the way) of 2 HW.
    EXPECT_NEAR(scene.hero->position.x, 1024.0f, 5.2f);
    EXPECT_EQ(scene.hero->position.y, 70.0f);
    scene.tickContents(37.35, 0.1);
    EXPECT_NEAR(scene.hero->heading, PI + 7.0f * PI * 0.05f / 3.0f, 1e-3f);
    play(scene, 37.35, 43.35, 0.05);
    EXPECT_NEAR(scene.hero->scale.x, 0.0f, 0.02f);
    EXPECT_EQ(scene.bFinished, 1);
  }
  g->fovWidth = width;
}

TEST_F(OpeningStoryTest, TheLadderStopsShortOfTheSolarSystem) {
  CutsceneSolarSystem scene;
  EXPECT_EQ(scene.music, music("musicTheme"));
  const Vector3 start = scene.route.evaluateScaled(0.0f, nullptr), end = scene.route.evaluateScaled(1.0f, nullptr);
  EXPECT_EQ(scene.path.segmentCount(), 1);
  play(scene, 0.0, 3.0, 0.05, [&](double t) {
    EXPECT_NEAR(scene.hero->position.x, end.x, 1e-2f) << "at " << t;
    EXPECT_NEAR(scene.hero->scale.x, 0.25f, 1e-5f) << "at " << t;
  });
  play(scene, 3.0, 13.0, 0.05);
  scene.tickContents(19.9999, 6.9999);
  // 32 units short along the path, as it measures its distances.
  const Vector3 ladderEnd = scene.ladderEnd->position;
  const Vector3 stop = scene.path.evaluate(scene.path.length - 32.0f, nullptr);
  EXPECT_NEAR(ladderEnd.x, stop.x, 0.05f);
  EXPECT_NEAR(ladderEnd.y, stop.y, 0.05f);
  EXPECT_GT(std::hypot(end.x - ladderEnd.x, end.y - ladderEnd.y), 20.0f);
  EXPECT_NEAR(scene.hero->position.x, start.x, 1e-2f);
  EXPECT_NEAR(scene.hero->position.y, start.y, 1e-2f);
  EXPECT_NEAR(scene.hero->scale.x, 0.25f, 1e-5f);
  // The ladder's last rungs are at its end sprite, and neither grows again.
  play(scene, 19.9999, 26.6, 0.05);
  const VertexBuffer& v = scene.ladder->quad->vertices;
  const Vertex& a = v.vertexData[v.vertexCount - 2];
  const Vertex& b = v.vertexData[v.vertexCount - 1];
  EXPECT_NEAR((a.x + b.x) / 2.0f, ladderEnd.x, 1e-2f);
  EXPECT_NEAR((a.y + b.y) / 2.0f, ladderEnd.y, 1e-2f);
  EXPECT_EQ(scene.ladderEnd->position, ladderEnd);
  // The distance runs along the ladder, upright.
  auto* distance = dynamic_cast<TextLabel*>(scene.bubbleLayer->lastChild);
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->text, menuText(511));
  EXPECT_EQ(distance->colour | 0xFF000000u, 0xFFFFFF00u);
  const float along = std::atan2(end.y - start.y, end.x - start.x) + PI;
  EXPECT_NEAR(std::remainder(distance->getAngle() - along, 2.0f * PI), 0.0f, 1e-4f);
  EXPECT_EQ(scene.bFinished, 1);
}

ContextCutscene* beamFight(uint32_t& channel) {
  auto* scene = new CutsceneBeamFight();
  channel = scene->beamChannel.channel;
  return scene;
}
ContextCutscene* hungryHero(uint32_t& channel) {
  auto* scene = new CutsceneHungryHero();
  channel = scene->humChannel.channel;
  return scene;
}

// Skipping a scene (the story break deletes it) at any moment leaves none of
// its sounds playing: each channel it holds is stopped with it.
TEST_F(OpeningStoryTest, AScenesChannelsStopWhenItIsSkipped) {
  struct Case {
    const char* name;
    // The scene and the channel it holds.
    std::function<ContextCutscene*(uint32_t&)> make;
    double skipAt;
    bool humming;  // its channel plays at that moment
  } cases[] = {
      {"beam fight before its beams", beamFight, 15.0, false},
      {"beam fight while they hum", beamFight, 20.0, true},
      {"beam fight after its beams", beamFight, 36.0, false},
      {"hungry hero at 5 s", hungryHero, 5.0, true},
      {"hungry hero as the hole closes", hungryHero, 11.5, true},
  };
  // Nothing but the test pulls the mixer: its slides move only when mixed here.
  kez->audio->holdDevice(true);
  for (const Case& c : cases) {
    uint32_t channel = 0;
    ContextCutscene* scene = c.make(channel);
    play(*scene, 0.0, c.skipAt, 0.05);
    EXPECT_EQ(mixer().channelIsActive(channel) == BASS_ACTIVE_PLAYING, c.humming) << c.name;
    delete scene;
    EXPECT_EQ(mixer().channelIsActive(channel), BASS_ACTIVE_STOPPED) << c.name;
  }
  // Left to play, the hum of the hole fades out from 11 s and stops by itself
  // once the slide is over.
  CutsceneHungryHero hungry;
  play(hungry, 0.0, 11.5, 0.05);
  EXPECT_EQ(mixer().channelIsActive(hungry.humChannel.channel), BASS_ACTIVE_PLAYING);
  std::vector<float> out(2 * size_t(mixer().outputRate()) * 2);
  mixer().mix(out.data(), int(mixer().outputRate()) * 3 / 2);
  EXPECT_EQ(mixer().channelIsActive(hungry.humChannel.channel), BASS_ACTIVE_STOPPED);
  kez->audio->holdDevice(false);
}

TEST_F(OpeningStoryTest, TheHungryHeroComesOutOfTheHoleAndWaitsWhereTheRowsLeaveHim) {
  CutsceneHungryHero scene;
  play(scene, 0.0, 5.95, 0.05);
  EXPECT_EQ(scene.speaker, nullptr);
  EXPECT_NE(scene.blackHole, nullptr);
  scene.tickContents(6.0, 0.05);
  ASSERT_NE(scene.hero, nullptr);
  EXPECT_EQ(scene.speaker, scene.hero);
  EXPECT_EQ(scene.hero->position, Vector3());
  EXPECT_NEAR(scene.hero->scale.x, 0.0f, 1e-6f);
  // Where the last frame of each flight leaves him he stays: at 2 HW, then
  // (within the last frame's step) at 4 HW out of the view, then left of
  // the view, whose centre the camera holds at 2 HW.
  Vector3 held[3];
  play(scene, 6.0, 56.05, 0.05, [&](double t) {
    const int rest = t > 11.01 && t < 44.99 ? 0 : t > 48.01 && t < 50.99 ? 1 : t > 53.01 ? 2 : -1;
    if (rest < 0) return;
    if (held[rest] == Vector3()) held[rest] = scene.hero->position;
    EXPECT_EQ(scene.hero->position, held[rest]) << "at " << t;
    if (rest == 0) {
      EXPECT_EQ(scene.blackHole, nullptr) << "at " << t;
    }
  });
  EXPECT_NEAR(held[0].x, 800.0f, 0.1f);
  EXPECT_NEAR(held[1].x, 1600.0f, 30.0f);
  EXPECT_GE(held[2].x, 0.0f);
  EXPECT_LT(held[2].x, 400.0f - 64.0f);
  EXPECT_NEAR(scene.getCameraBlend()->position.x, 800.0f, 1e-2f);
  EXPECT_EQ(scene.hero->heading, PI);
  EXPECT_EQ(scene.bFinished, 1);
}

TEST_F(OpeningStoryTest, TheFirstTwoBreaksPlayTheirScenesAndAClickSkipsOne) {
  struct Case {
    int32_t type;
    std::vector<std::function<bool(Context*)>> scenes;
  } cases[] = {
      {1,
       {[](Context* c) { return dynamic_cast<CutsceneGalaxy*>(c) != nullptr; },
        [](Context* c) { return dynamic_cast<CutsceneStoryStart*>(c) != nullptr; },
        [](Context* c) { return dynamic_cast<CutsceneStationReveal*>(c) != nullptr; }}},
      {2,
       {[](Context* c) { return dynamic_cast<CutsceneBeamFight*>(c) != nullptr; },
        [](Context* c) { return dynamic_cast<CutsceneSolarSystem*>(c) != nullptr; },
        [](Context* c) { return dynamic_cast<CutsceneHungryHero*>(c) != nullptr; }}},
  };
  local = new LocalGame(NetRole::GAME_LOCAL, 1);
  game.screens()->push(local);
  ASSERT_TRUE(game.runUntil([&] { return local->ship(local->clients[0], 0) != nullptr; }, 600));
  auto clientStack = [&] {
    return dynamic_cast<OverlayStack*>(RootObject::of(local->clients[0])->getSharedOverlay());
  };
  for (const Case& c : cases) {
    global->netRole = local->server;
    auto* stack = new OverlayStack();
    local->server->registerObject(stack, 0);
    stack->rpcSetType(c.type);
    stack->netActivate();
    RootObject::of(local->server)->setSharedOverlay(stack);
    global->netRole = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return clientStack() && clientStack()->currentScene(); }, 100)) << c.type;
    for (size_t i = 0; i < c.scenes.size(); ++i) {
      Context* scene = clientStack()->currentScene();
      ASSERT_TRUE(c.scenes[i](scene)) << "break " << c.type << ", scene " << i;
      game.runFrames(10);
      EXPECT_EQ(clientStack()->currentScene(), scene) << "break " << c.type << ", scene " << i;
      game.mouseClick(game.frame(), 0);
      // One click, one scene: the next one plays, or the break closes.
      ASSERT_TRUE(game.runUntil([&] { return !clientStack() || clientStack()->currentScene() != scene; }, 10));
      game.runFrames(3);
    }
    ASSERT_TRUE(game.runUntil([&] { return !clientStack(); }, 200)) << c.type;
    EXPECT_EQ(RootObject::of(local->server)->getSharedOverlay(), nullptr);
  }
}

TEST_F(OpeningStoryTest, TheSceneTableMakesTheseScenesWithoutArguments) {
  for (const char* name :
       {"CutsceneStoryStart", "CutsceneStationReveal", "CutsceneBeamFight", "CutsceneSolarSystem", "CutsceneHungryHero"}) {
    std::string problem;
    Context* scene = makeStoryScene(name, {}, problem);
    EXPECT_NE(scene, nullptr) << name;
    EXPECT_TRUE(problem.empty()) << name << ": " << problem;
    delete scene;
    EXPECT_EQ(makeStoryScene(name, {"1"}, problem), nullptr) << name;
  }
}

// ---- played by an input script in the real program on the driven clock ----

struct Heard {
  std::string name;
  double at;
  double pitch;
};

// The sounds logged between "scene NAME started." and its end.
std::vector<Heard> soundsOf(const std::string& log, const std::string& scene) {
  std::vector<Heard> heard;
  const size_t from = log.find("Input script: scene " + scene + " started.");
  const size_t to = log.find("Input script: scene " + scene + " ended at ");
  if (from == std::string::npos || to == std::string::npos) return heard;
  const std::string part = log.substr(from, to - from);
  const std::regex line("Input script: sound ([A-Za-z0-9_]+) at ([0-9.]+), pitch ([0-9.]+)\\.");
  for (std::sregex_iterator i(part.begin(), part.end(), line), end; i != end; ++i)
    heard.push_back({(*i)[1].str(), std::stod((*i)[2].str()), std::stod((*i)[3].str())});
  return heard;
}

double endOf(const std::string& log, const std::string& scene) {
  const std::string prefix = "Input script: scene " + scene + " ended at ";
  const size_t at = log.find(prefix);
  return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + prefix.size());
}

TEST(OpeningStoryScript, EachScenePlaysItsSoundsOnTimeToItsEndWithItsPictures) {
  constexpr double FRAME = 0.05;
  struct Sound {
    const char* name;
    double at;
    double pitch;  // 0: any
  };
  struct Case {
    const char* scene;
    double end;
    std::vector<Sound> sounds;
    std::vector<double> pictures;
  } cases[] = {
      {"CutsceneStoryStart",
       98.0,
       {{"eggSplat", 20.1, 0}, {"speechBeep", 60, 1}, {"speechBeep", 84, 1}, {"speechBeep", 90, 1}},
       {16.0, 20.2, 69.5}},
      {"CutsceneStationReveal", 45.25, {{"needleScratch", 4.0, 1}, {"speechBeep", 10.0, 1}}, {40.0}},
      {"CutsceneBeamFight",
       43.3,
       {{"speechBeep", 3.0, 1},
        {"speechBeep", 7.0, 1},
        {"veskBeamCharge", 14.0, 1},
        {"veskBeamSound", 15.3, 0.5},
        {"loseClothing", 21.3, 1}},
       {19.5, 26.0, 39.0}},
      {"CutsceneSolarSystem", 26.5, {{"pop", 14.0, 1}}, {8.0, 21.0}},
      {"CutsceneHungryHero",
       56.0,
       {{"plasmaMiss", 3.0, 0.5}, {"speechBeep", 19, 1}, {"speechBeep", 39, 1}, {"speechBeep", 41, 1},
        {"speechBeep", 43, 1}},
       {8.0}},
  };
  GameHarness::Options options;
  options.framePeriod = FRAME;
  GameHarness game(options);
  game.start();
  loadMenuResources();
  ScreenTest::loadWorldResources();
  loadStandInResources({"musicTheme", "musicVesk"});
  auto* base = new Context();
  base->bDeleteWhenFinished = 1;
  base->clearColour = 0xFF000000;
  game.screens()->push(base);
  std::string script = "sounds\n";
  for (const Case& c : cases) {
    script += std::string("scene ") + c.scene + "\n";
    for (double at : c.pictures) script += "at " + std::to_string(at) + "\nkey F9\n";
    script += std::string("wait Input script: scene ") + c.scene + " ended\n";
  }
  const std::string path = game.folder() + "/story.txt";
  std::ofstream(path, std::ios::binary) << script;
  EXPECT_EQ(game.runScript(path, 10000), InputScript::State::Finished);
  const std::string log = game.logText();
  size_t pictureCount = 0;
  for (const Case& c : cases) {
    const double end = endOf(log, c.scene);
    EXPECT_GE(end, c.end) << c.scene;
    EXPECT_LT(end, c.end + FRAME + 1e-6) << c.scene;
    const std::vector<Heard> heard = soundsOf(log, c.scene);
    for (const Sound& s : c.sounds) {
      // In the first frame at or after its time.
      auto on = std::find_if(heard.begin(), heard.end(), [&](const Heard& h) {
        return h.name == s.name && h.at >= s.at - 1e-6 && h.at < s.at + FRAME + 1e-6;
      });
      ASSERT_NE(on, heard.end()) << c.scene << ": " << s.name << " at " << s.at;
      if (s.pitch > 0) {
        EXPECT_NEAR(on->pitch, s.pitch, 1e-3) << c.scene << ": " << s.name;
      }
    }
    pictureCount += c.pictures.size();
  }
  // The pictures, in the order they were taken (named by the game clock).
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(game.userFile("")))
    if (entry.path().extension() == ".bmp") pictures.push_back(entry.path().string());
  std::sort(pictures.begin(), pictures.end(), [](const std::string& a, const std::string& b) {
    auto clock = [](const std::string& p) { return std::atof(p.c_str() + p.rfind(' ') + 1); };
    return clock(a) < clock(b);
  });
  ASSERT_EQ(pictures.size(), pictureCount);
  keepPicturesIfAsked(pictures);
  // Each picture shows its props where they stand (bright pixels in their
  // boxes) and empty sky or darkness where nothing stands (next to none; the
  // stars are single dots and the nebula is dim). Boxes in view units from
  // the centre, y up, with half sizes.
  struct Box {
    const char* what;
    int x, y, w, h;
    int atLeast, atMost;
  };
  const int SKY = 40;  // of the 41 x 41 pixels of a sky box
  const std::vector<std::vector<Box>> boxes = {
      {{"the Sun", 355, 5, 20, 20, 1200, 1681}, {"sky", -200, 0, 20, 20, 0, SKY}},
      {{"the egg", -138, 0, 10, 10, 250, 441}, {"sky", -250, -150, 20, 20, 0, SKY}},
      {{"sky", -100, -150, 20, 20, 0, SKY}},  // its flare is looked at below
      {{"the station", -200, 5, 20, 20, 1000, 1681},
       {"the guard", -25, 5, 20, 20, 1000, 1681},
       {"the sign", -40, -150, 40, 20, 800, 3321},
       {"sky", 200, 200, 20, 20, 0, SKY}},
      {{"the station", -200, 0, 20, 20, 1000, 1681},
       {"the sign", -40, -150, 40, 20, 800, 3321},
       {"sky", 250, 200, 20, 20, 0, SKY}},
      {{"the sign", -205, -150, 40, 20, 800, 3321},
       {"the beams' knot", -165, 72, 10, 10, 250, 441},
       {"sky", 250, -100, 20, 20, 0, SKY}},
      {{"the narration", 0, -255, 60, 8, 300, 2057},
       {"the black hole", 185, 45, 6, 6, 0, 0},
       {"sky", -200, 0, 20, 20, 0, SKY}},
      {{"the galaxy's core", 0, 2, 20, 10, 350, 861},
       {"the hero", -162, 172, 10, 10, 150, 441},
       {"the dark beside the map", -340, 0, 20, 20, 0, 0}},
      {{"the distance", 15, -18, 40, 10, 600, 1701}, {"the dark beside the map", -340, 0, 20, 20, 0, 0}},
      {{"the hero", 230, 0, 10, 10, 80, 441},
       {"the black hole", -290, 0, 20, 20, 0, 0},
       {"sky", -50, -150, 20, 20, 0, SKY}},
  };
  ASSERT_EQ(pictures.size(), boxes.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    Picture shot(pictures[i]);
    ASSERT_TRUE(shot.ok) << pictures[i];
    for (const Box& b : boxes[i]) {
      int bright = 0;
      for (int dy = -b.h; dy <= b.h; ++dy)
        for (int dx = -b.w; dx <= b.w; ++dx) {
          const uint32_t c = shot.at(b.x + dx, b.y + dy);
          bright += std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}) >= 0x80;
        }
      EXPECT_GE(bright, b.atLeast) << pictures[i] << ": " << b.what;
      EXPECT_LE(bright, b.atMost) << pictures[i] << ": " << b.what;
    }
  }
  // The flare at 69.5 s shines behind the Sun, above and left of the middle
  // of the view (the camera then stands at HW / 2).
  Picture flare(pictures[2]);
  int bright = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = -340; x < -260; ++x) {
      const uint32_t p = flare.at(x, y);
      bright += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200;
    }
  EXPECT_GT(bright, 50);
}

}  // namespace
