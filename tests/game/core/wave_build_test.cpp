// The wave build: formation waves, the stage table's scripts and their
// texts, built on every machine in step under the same ids; the formations'
// grid and sides, skins held to the zorblets' range, rows of one item, and
// pictures of each wave in flight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Renderable.h"
#include "game/core/GameController.h"
#include "game/core/Global.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/WaveKit.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/frontend/ContextBackground.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/net/RoleFlagScope.h"
#include "support/BackBuffer.h"
#include "support/TempDir.h"
#include "support/WorldGame.h"

namespace {

struct Shown {
  int32_t line;
  std::string text;
};

std::vector<Shown>& shownOnClient() {
  static std::vector<Shown> s;
  return s;
}
// The client whose messages are recorded.
NetRole* recorded = nullptr;

// A world that stands still, in which waves are built as the wave start
// builds them: on every machine in step.
struct WaveWorld : WorldGame {
  explicit WaveWorld(const HeadlessGame::Options& o = options(2, 2)) : WorldGame(o) {
    shownOnClient().clear();
    recorded = started ? client() : nullptr;
    GameController::messageShown = [](int32_t line, const std::string& text, double) {
      if (recorded && global->netRole == recorded) shownOnClient().push_back({line, text});
    };
  }
  ~WaveWorld() {
    GameController::messageShown = nullptr;
    recorded = nullptr;
  }

  // fn on every role, as inside a call that every machine runs; false when
  // the roles would not give the same ids.
  bool everywhere(const std::function<void(NetRole*, GameController*)>& fn) {
    std::vector<NetRole*> roles = game.roles();
    for (NetRole* r : roles)
      if (r->nextUID != roles.front()->nextUID) return false;
    for (NetRole* r : roles)
      as(r, [&] {
        RoleFlagScope onServer(r->bExecutesOnServer, 1);
        RoleFlagScope onClient(r->bExecutesOnClient, 1);
        fn(r, controller(r));
      });
    return true;
  }

  // The lines "ID CLASS" of the objects made since `firstId` on `r`.
  static std::vector<std::string> madeSince(NetRole* r, int32_t firstId) {
    std::vector<std::string> out;
    for (int32_t id : r->sortedIds())
      if (id >= firstId) out.push_back(std::to_string(id) + " " + r->lookupObject(id)->getClassInfo()->name);
    return out;
  }

  // Objects of class T made since `firstId` on `r`.
  template <class T>
  static std::vector<T*> ofClass(NetRole* r, int32_t firstId) {
    std::vector<T*> out;
    for (int32_t id : r->sortedIds())
      if (id >= firstId)
        if (T* t = dynamic_cast<T*>(r->lookupObject(id))) out.push_back(t);
    return out;
  }

  // The wave of (planet, wave, stage) into a new container in the wave
  // layer of every machine, the container letting its objects in at once.
  // Returns the first id the build gave.
  int32_t buildWave(int32_t planet, int32_t wave, int32_t stage) {
    const int32_t firstId = server()->nextUID;
    EXPECT_TRUE(everywhere([&](NetRole* r, GameController* gc) {
      gc->planet = planet;
      gc->wave = wave;
      gc->stage = stage;
      WaveKit kit(r);
      WaveEnemyA* container = kit.timedQueue(0.0, 0.001, 0.001);
      gc->createWave(container);
      gc->getLayer(GameController::WAVE_LAYER)->netAddChild(container);
    }));
    return firstId;
  }
  // A script (or builder) run into a container in the wave layer on every
  // machine; its result is attached.
  int32_t buildScript(const std::function<Enemy*(GameController*)>& script, int32_t planet = 1) {
    const int32_t firstId = server()->nextUID;
    EXPECT_TRUE(everywhere([&](NetRole* r, GameController* gc) {
      gc->planet = planet;
      WaveKit kit(r);
      WaveEnemyA* container = kit.timedQueue(0.0, 0.001, 0.001);
      if (Enemy* top = script(gc)) container->attachObject(top);
      gc->getLayer(GameController::WAVE_LAYER)->netAddChild(container);
    }));
    return firstId;
  }

  // Every machine made the same objects under the same ids.
  void expectSameEverywhere(int32_t firstId) {
    const std::vector<std::string> onServer = madeSince(server(), firstId);
    for (int i = 0; i < game.clientCount(); ++i) EXPECT_EQ(madeSince(client(i), firstId), onServer) << "client " << i;
  }

  static std::vector<std::string> texts(int32_t line) {
    std::vector<std::string> out;
    for (const Shown& s : shownOnClient())
      if (s.line == line) out.push_back(s.text);
    return out;
  }
};

std::string text(int32_t id) { return netText(id); }
std::string waveText(int32_t stage) { return Kez::format(netText(692).c_str(), int(stage)); }

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The zorblets of a sine wave of `count` columns over `span`.
int32_t sineWaveZorblets(int32_t count, float span) {
  int32_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const float p = count > 1 ? span * float(i) / float(count - 1) : 0.0f;
    total += 1 + int32_t(std::fabs(std::sin(p)) * 3.2f);
  }
  return total;
}

}  // namespace

TEST(WaveBuild, EveryRowOfTheStageTableBuildsItsScriptAlikeOnEveryMachine) {
  // stage, wave, the title on line 2, zorblets (hunting zorblets included),
  // the hunters alone, the objects attached to the container.
  struct Row {
    int32_t stage, titleId, zorblets, hunters, attached;
  };
  const std::vector<Row> rows = {
      {2, 697, 4 * 16, 0, 1},         {8, 693, 3 * (8 + 12), 0, 1},
      {12, 694, 48, 0, 1},            {13, 701, 10 * 9, 0, 1},
      {18, 696, 4 * 12, 0, 1},        {22, 703, 10 * 5, 0, 1},
      {28, 702, 10 * 9, 0, 1},        {32, 699, 30, 30, 1},
      {33, 698, 10 * 8, 0, 1},        {35, 697, 2 * 4 * 10, 0, 2},
      {38, 703, 11 * 6, 0, 1},        {52, 693, 2 * (8 + 12 + 16), 0, 1},
      {58, 702, 10 * 12, 0, 1},       {62, 695, sineWaveZorblets(25, 7.853982f), 0, 1},
      {63, 703, 12 * 7, 0, 1},        {65, 699, 45, 45, 1},
      {68, 698, 12 * 8, 0, 1},        {75, 696, 4 * 20, 0, 1},
      {82, 694, 2 * 48, 0, 1},        {83, 698, 15 * 8, 0, 1},
      {88, 695, sineWaveZorblets(40, 6.2831855f), 0, 1}, {102, 702, 10 * 12, 0, 1},
      {103, 701, 12 * 9, 0, 1},       {105, 693, 8 + 12 + 16 + 20, 0, 1},
      {113, 699, 60, 60, 1},          {115, 697, 2 * 4 * 14, 0, 2},
      {118, 702, 10 * 20, 0, 1},
  };
  WaveWorld w;
  ASSERT_TRUE(w.started);
  for (const Row& row : rows) {
    SCOPED_TRACE("stage " + std::to_string(row.stage));
    shownOnClient().clear();
    const int32_t planet = (row.stage - 1) / 10 + 1, wave = (row.stage - 1) % 10;
    const int32_t first = w.buildWave(planet, wave, row.stage);
    w.expectSameEverywhere(first);
    EXPECT_EQ(int(WaveWorld::ofClass<Zorblet>(w.client(), first).size()), row.zorblets);
    EXPECT_EQ(int(WaveWorld::ofClass<ZorbletVariant>(w.client(), first).size()), row.hunters);
    const auto containers = WaveWorld::ofClass<WaveEnemyA>(w.server(), first);
    ASSERT_FALSE(containers.empty());
    int attached = 0;
    for (KezBase* c = containers.front()->getReserve()->firstKezChild(); c; c = c->nextKezSibling()) ++attached;
    EXPECT_EQ(attached, row.attached);
    // A script that runs twice shows its texts twice.
    const size_t runs = size_t(row.attached);
    EXPECT_EQ(WaveWorld::texts(2), std::vector<std::string>(runs, text(row.titleId)));
    if (row.titleId == 699) {
      EXPECT_EQ(WaveWorld::texts(3), std::vector<std::string>(runs, text(700)));
    } else {
      EXPECT_EQ(WaveWorld::texts(1), std::vector<std::string>(runs, waveText(row.stage)));
    }
  }
}

TEST(WaveBuild, StagesOutsideTheTableAndTheClosedStageBuildNothing) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  // (planet, wave, stage): outside 2..118, a wave 8, a wave without a row.
  const int32_t cases[][3] = {{1, 1, 1}, {12, 8, 119}, {12, 1, 0}, {3, 1, -5}, {12, 2, 130}, {2, 8, 19}, {1, 8, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c[2]));
    const int32_t first = w.buildWave(c[0], c[1], c[2]);
    // The container alone.
    EXPECT_EQ(WaveWorld::ofClass<Enemy>(w.server(), first).size(), 1u);
  }
  shownOnClient().clear();
  const int32_t first = w.buildWave(2, 5, 16);
  EXPECT_EQ(WaveWorld::ofClass<Enemy>(w.client(), first).size(), 1u);
  EXPECT_EQ(WaveWorld::texts(1), std::vector<std::string>{text(712)});
  EXPECT_EQ(WaveWorld::texts(2), std::vector<std::string>{text(713)});
  EXPECT_EQ(WaveWorld::texts(3), std::vector<std::string>{text(714)});
}

TEST(WaveBuild, AsteroidWavesNameThemselvesWithTheirPlanetsRemark) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  w.buildWave(1, 5, 6);
  EXPECT_EQ(WaveWorld::texts(2), std::vector<std::string>{text(715)});
  EXPECT_EQ(WaveWorld::texts(3), std::vector<std::string>{text(716)});
  EXPECT_TRUE(WaveWorld::texts(1).empty());
  shownOnClient().clear();
  w.buildWave(3, 5, 26);
  EXPECT_EQ(WaveWorld::texts(1), std::vector<std::string>{waveText(26)});
  EXPECT_EQ(WaveWorld::texts(2), std::vector<std::string>{text(715)});
  EXPECT_TRUE(WaveWorld::texts(3).empty());
}

TEST(WaveBuild, FormationWavesShowTheirTextsByPlanet) {
  // The classic formation has 32 zorblets, the rows two fillings of four
  // rows of eight, the columns three fillings of eight columns of four.
  struct Case {
    int32_t planet, wave, stage;
    std::vector<std::string> line1, line2, line3;
    size_t zorblets;
  };
  const std::vector<Case> cases = {
      {1, 0, 1, {}, {text(738)}, {}, 32},
      {2, 0, 11, {waveText(11)}, {text(739)}, {}, 32},
      {1, 3, 4, {}, {text(741)}, {text(746)}, 64},
      {6, 3, 54, {waveText(54)}, {text(740)}, {}, 64},
      {1, 6, 7, {}, {text(748)}, {text(753)}, 96},
      {11, 6, 107, {waveText(107)}, {text(752)}, {}, 96},
  };
  WaveWorld w;
  ASSERT_TRUE(w.started);
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    shownOnClient().clear();
    const int32_t first = w.buildWave(c.planet, c.wave, c.stage);
    w.expectSameEverywhere(first);
    EXPECT_EQ(WaveWorld::ofClass<Zorblet>(w.client(), first).size(), c.zorblets);
    EXPECT_EQ(WaveWorld::texts(1), c.line1);
    EXPECT_EQ(WaveWorld::texts(2), c.line2);
    EXPECT_EQ(WaveWorld::texts(3), c.line3);
  }
}

TEST(WaveBuild, ClassicFormationsEnterFromTheirPlanetsSideAndSettleInTheGrid) {
  for (int32_t planet : {1, 2}) {
    SCOPED_TRACE("planet " + std::to_string(planet));
    WaveWorld w;
    ASSERT_TRUE(w.started);
    const int32_t first = w.buildScript([](GameController* gc) { return gc->createClassicFormation(gc->planet % 2 == 0); },
                                        planet);
    w.game.runSeconds(0.05);
    const auto zorblets = WaveWorld::ofClass<Zorblet>(w.client(), first);
    ASSERT_EQ(zorblets.size(), 32u);
    // The first one is in: low on the side its planet enters from.
    const float side = planet % 2 == 1 ? -1.0f : 1.0f;
    EXPECT_GT(zorblets[0]->position.x * side, 300.0f);
    EXPECT_LT(zorblets[0]->position.y, -200.0f);
    // 32 releases 0.1 s apart and a flight of 1 / 0.35 s: all in their slots.
    w.game.runSeconds(7.0);
    const auto groups = WaveWorld::ofClass<EnemyGroup>(w.client(), first);
    EnemyGroup* frame = nullptr;
    for (EnemyGroup* g : groups)
      if (!dynamic_cast<WaveEnemyA*>(g) && !dynamic_cast<WaveEnemyB*>(g)) frame = g;
    ASSERT_NE(frame, nullptr);
    for (NetRole* r : w.game.roles()) {
      const auto onRole = WaveWorld::ofClass<Zorblet>(r, first);
      ASSERT_EQ(onRole.size(), 32u);
      EnemyGroup* f = dynamic_cast<EnemyGroup*>(r->lookupObject(frame->objectUID));
      ASSERT_NE(f, nullptr);
      for (int32_t i = 0; i < 32; ++i) {
        const int32_t c = i / 4, j = i % 4;
        const float x = -side * (float(500.0 / 7.0) * float(c) - 250.0f);
        const float y = 220.0f - float(200.0 / 3.0) * float(j);
        // The body bobs by up to 4 units as it flaps; the frame sways.
        EXPECT_NEAR(onRole[size_t(i)]->position.x - f->position.x, x, 2.0f) << "zorblet " << i;
        EXPECT_NEAR(onRole[size_t(i)]->position.y - f->position.y, y, 6.0f) << "zorblet " << i;
      }
    }
    // The frame sways: out to 100 units on the side it goes first, and 3
    // seconds back by now.
    EXPECT_NEAR(frame->position.x, side * 100.0f - side * 25.0f * 3.05f, 1.0f);
  }
}

TEST(WaveBuild, FormationSkinsStayWithinTheZorbletsRange) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  for (int32_t planet = 1; planet <= 12; ++planet)
    for (int32_t wave : {3, 6}) {
      const int32_t first = w.buildWave(planet, wave, 1 + (planet - 1) * 10 + wave);
      for (Zorblet* z : WaveWorld::ofClass<Zorblet>(w.client(), first)) {
        EXPECT_GE(z->skin, 0);
        EXPECT_LE(z->skin, 24);
      }
    }
}

TEST(WaveBuild, GreatBallRingsHaveTheirCountsRadiiAndSkins) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const int32_t first = w.buildScript([](GameController* gc) { return gc->createGreatBall(4, 1); });
  w.expectSameEverywhere(first);
  // Rings by radius; a ring's zorblets wear its skin, but a rare one keeps its own.
  std::map<int, int> byRadius;
  for (Zorblet* z : WaveWorld::ofClass<Zorblet>(w.client(), first)) {
    auto* path = dynamic_cast<MovementBezier*>(z->getMovementDriver()->getActiveMovement());
    ASSERT_NE(path, nullptr);
    const Vector3 end = path->path.evaluateScaled(1.0f, nullptr);
    const int radius = int(std::lround(std::hypot(end.x, end.y)));
    byRadius[radius] += 1;
    const int ring = (radius - 100) / 50;
    if (z->skin != Zorblet::RARE_SKIN) {
      EXPECT_EQ(z->skin, 3 * ring);
    }
  }
  EXPECT_EQ(byRadius, (std::map<int, int>{{100, 8}, {150, 12}, {200, 16}, {250, 20}}));
}

TEST(WaveBuildDeathTest, AGreatBallOfMoreThanFourCirclesIsFatal) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  EXPECT_EXIT(w.buildScript([](GameController* gc) { return gc->createGreatBall(5, 1); }),
              ::testing::ExitedWithCode(255), "Assertion failed\\.\n Statement: circles<=4");
}

TEST(WaveBuild, ScriptsWithOneOrNoItemPerRowKeepEveryPositionANumber) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const std::vector<std::function<Enemy*(GameController*)>> scripts = {
      [](GameController* gc) { return gc->createSineWave(1, 0.5f, 75.0f, 7.853982f); },
      [](GameController* gc) { return gc->createSquareDance(1, 1, 100.0f, 1, 1); },
      [](GameController* gc) { return gc->createSquareDance(1, 1, 100.0f, 1, 4); },
      [](GameController* gc) { return gc->createSquareDance(1, 1, 100.0f, 3, 1); },
      [](GameController* gc) { return gc->createSquareDance(2, 1, 100.0f, 0, 3); },
      [](GameController* gc) { return gc->createSineWave(0, 0.5f, 75.0f, 7.853982f); },
      [](GameController* gc) { return gc->createHuddle(1, 1, 1, 50.0f); },
  };
  std::vector<int32_t> firsts;
  for (const auto& s : scripts) firsts.push_back(w.buildScript(s));
  EXPECT_EQ(WaveWorld::ofClass<Zorblet>(w.client(), firsts[0]).size(), 1u + 1u + 4u + 3u + 0u + 0u + 1u);
  for (int f = 0; f < 200; ++f) {
    w.game.frame();
    for (NetRole* r : w.game.roles())
      for (Enemy* e : WaveWorld::ofClass<Enemy>(r, firsts[0])) {
        ASSERT_TRUE(finite(e->position)) << "frame " << f;
        MovementDriver* d = e->getMovementDriver();
        ASSERT_TRUE(!d || finite(d->worldPosition)) << "frame " << f;
      }
  }
  // The single column of one sine wave stands at the first phase (x = 0.8 W).
  const auto one = WaveWorld::ofClass<Zorblet>(w.client(), firsts[0]);
  ASSERT_FALSE(one.empty());
  EXPECT_NEAR(one[0]->position.x, 320.0f, 1.0f);
}

// Pictures of each wave in flight on a client: the field is not blank, and
// there are enemies drawn where the wave's geometry puts them.
TEST(WaveBuild, PicturesOfEveryScriptedWaveInFlight) {
  EngineSandbox sandbox;
  linkGameData(sandbox.dir().path());
  HeadlessGame::Options o = WorldGame::options(1, 0);
  o.video = true;
  o.engine = true;
  const char* keep = std::getenv("QMX_KEEP_PICTURES");
  struct Shot {
    const char* name;
    std::function<Enemy*(GameController*)> build;
    double seconds;
  };
  const std::vector<Shot> shots = {
      {"classic", [](GameController* gc) { return gc->createClassicFormation(false); }, 7.5},
      {"rows", [](GameController* gc) { return gc->createRowFormation(2); }, 3.5},
      {"columns", [](GameController* gc) { return gc->createColumnFormation(3); }, 3.5},
      {"great_ball", [](GameController* gc) { return gc->createGreatBall(4, 1); }, 12.0},
      {"surround", [](GameController* gc) { return gc->createSurround(12, 250.0f); }, 4.0},
      {"sine_wave", [](GameController* gc) { return gc->createSineWave(25, 0.5f, 75.0f, 7.853982f); }, 9.0},
      {"harmonics", [](GameController* gc) { return gc->createHarmonics(1); }, 6.0},
      {"acrobatics", [](GameController* gc) { return gc->createAcrobatics(16, 250.0f, false, false); }, 4.0},
      {"reinforcements", [](GameController* gc) { return gc->createReinforcements(10, 50.0f); }, 8.0},
      {"terminators", [](GameController* gc) { return gc->createTerminators(30, 4); }, 3.0},
      {"geometry", [](GameController* gc) { return gc->createGeometry(10, 3, 100.0f); }, 5.0},
      {"square_dance", [](GameController* gc) { return gc->createSquareDance(10, 3, 100.0f, 3, 3); }, 5.0},
      {"huddle", [](GameController* gc) { return gc->createHuddle(10, 3, 5, 50.0f); }, 5.0},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    WaveWorld w(o);
    ASSERT_TRUE(w.started) << w.game.lastError();
    // Only the wave on a black field: the star backdrop is hidden.
    for (KezBase* f = w.controller(w.client())->getBackground()->firstKezChild(); f; f = f->nextKezSibling())
      if (auto* r = dynamic_cast<Renderable*>(f)) r->bHidden = 1;
    const int32_t first = w.buildScript(s.build);
    w.game.runSeconds(s.seconds);
    const std::string name = std::string("wave_") + s.name + ".bmp";
    const std::string path = keep ? std::string(keep) + "/" + name : sandbox.dir().file(name);
    ASSERT_TRUE(w.game.screenshot(w.client(), path)) << w.game.lastError();
    const std::vector<uint32_t> pixels = backBufferPixels(*kez->pKezGraphics->dxDevice);
    // Every zorblet in the field shows a lit pixel near its place.
    int inField = 0, drawn = 0;
    for (Zorblet* z : WaveWorld::ofClass<Zorblet>(w.client(), first)) {
      if (z->bCollisionExempt || std::fabs(z->position.x) > 380.0f || std::fabs(z->position.y) > 280.0f) continue;
      ++inField;
      const int cx = int(z->position.x + 400.5f), cy = int(300.5f - z->position.y);
      bool lit = false;
      for (int dy = -10; dy <= 10 && !lit; ++dy)
        for (int dx = -10; dx <= 10 && !lit; ++dx) lit = (pixels[size_t((cy + dy) * 800 + cx + dx)] & 0xFFFFFF) != 0;
      drawn += lit ? 1 : 0;
    }
    EXPECT_GT(inField, 0);
    EXPECT_EQ(drawn, inField);
  }
}
