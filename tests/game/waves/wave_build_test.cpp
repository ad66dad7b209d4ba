// The wave build: formation waves, the stage table's scripts and their
// texts, built on every machine in step under the same ids; the formations'
// grid and sides, skins held to the zorblets' range, rows of one item, and
// pictures of each wave in flight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezRand.h"
#include "engine/Renderable.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/waves/WaveKit.h"
#include "game/waves/WaveScripts.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Present.h"
#include "game/enemies/RocketVariant.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletBalloon.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/widgets/ContextBackground.h"
#include "game/net/NetRandom.h"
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
      WaveScripts(*gc).createWave(container);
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

// The shared draws of one generator, in order: "I n" or "F max".
struct DrawLog {
  explicit DrawLog(NetRandom* watched) {
    generator() = watched;
    log().clear();
    NetRandom::drawnI = [](NetRandom* g, uint32_t n, uint32_t) {
      if (g == generator()) log().push_back("I " + std::to_string(n));
    };
    NetRandom::drawnF = [](NetRandom* g, float max, float) {
      if (g == generator()) log().push_back("F " + Kez::format("%g", double(max)));
    };
  }
  ~DrawLog() {
    NetRandom::drawnI = nullptr;
    NetRandom::drawnF = nullptr;
    generator() = nullptr;
  }
  static NetRandom*& generator() {
    static NetRandom* g = nullptr;
    return g;
  }
  static std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
  }
  // `pattern` repeated `times` times.
  static std::vector<std::string> repeated(const std::vector<std::string>& pattern, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
  }
};

// Every role's shared generator stands at the same place.
void expectSameDraws(WaveWorld& w) {
  const std::vector<NetRole*> roles = w.game.roles();
  for (NetRole* r : roles) {
    EXPECT_EQ(r->netRandom.index, roles.front()->netRandom.index);
    EXPECT_EQ(r->netRandom.state[0], roles.front()->netRandom.state[0]);
  }
}

// The first movement an enemy's driver holds.
template <class T>
T* firstMovement(Enemy* e) {
  MovementDriver* d = e->getMovementDriver();
  return d ? dynamic_cast<T*>(d->getActiveMovement()) : nullptr;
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

TEST(WaveBuild, MineSaucerAndEggshipStagesBuildAlikeWithTheirDrawsInOrder) {
  // stage, line 1 and line 2, the enemies by class, the plain groups (the
  // wide mines), and the shared draws of one item.
  struct Row {
    int32_t stage;
    std::string line1;
    int32_t title;
    size_t bugles, saucers, eggships, mines;
    std::vector<std::string> draws;
    int itemCount;
  };
  const std::vector<Row> rows = {
      {15, text(706), 707, 12, 0, 0, 0, {"I 2", "F 0.9", "F 2.5"}, 12},
      {72, text(706), 707, 40, 0, 0, 20, {"F 1.6", "F 2.5", "F 2.5"}, 20},
      {23, waveText(23), 709, 0, 20, 0, 0, {"F 1.25", "I 4"}, 20},
      {78, waveText(78), 709, 0, 35, 0, 0, {"F 1.25", "I 4"}, 35},
      {112, waveText(112), 709, 0, 40, 0, 0, {"F 1.25", "I 4"}, 40},
      {53, waveText(53), 710, 0, 0, 25, 0, {"F 1.6", "F 100", "F 100"}, 25},
      {25, waveText(25), 711, 0, 0, 18, 0, {"F 1.5708"}, 18},
      {85, waveText(85), 711, 0, 0, 24, 0, {"F 1.5708"}, 24},
  };
  WaveWorld w;
  ASSERT_TRUE(w.started);
  for (const Row& row : rows) {
    SCOPED_TRACE("stage " + std::to_string(row.stage));
    shownOnClient().clear();
    const int32_t planet = (row.stage - 1) / 10 + 1, wave = (row.stage - 1) % 10;
    DrawLog draws(&w.server()->netRandom);
    const int32_t first = w.buildWave(planet, wave, row.stage);
    EXPECT_EQ(DrawLog::log(), DrawLog::repeated(row.draws, row.itemCount));
    expectSameDraws(w);
    w.expectSameEverywhere(first);
    EXPECT_EQ(WaveWorld::ofClass<Bugle>(w.client(), first).size(), row.bugles);
    EXPECT_EQ(WaveWorld::ofClass<FlyingSaucer>(w.client(), first).size(), row.saucers);
    EXPECT_EQ(WaveWorld::ofClass<EggShip>(w.client(), first).size(), row.eggships);
    size_t mines = 0;
    for (EnemyGroup* g : WaveWorld::ofClass<EnemyGroup>(w.client(), first))
      if (!dynamic_cast<WaveEnemyA*>(g) && !dynamic_cast<WaveEnemyB*>(g)) ++mines;
    EXPECT_EQ(mines, row.mines);
    EXPECT_EQ(WaveWorld::texts(1), std::vector<std::string>{row.line1});
    EXPECT_EQ(WaveWorld::texts(2), std::vector<std::string>{text(row.title)});
  }
}

TEST(WaveBuild, MinesFireAcrossTheFieldFromTheSideTheyFace) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const int32_t first = w.buildScript([](GameController* gc) {
    return WaveScripts(*gc).createMinefield(12, 1.0f, 3.0f, 100.0f, 0.5f, 3.0f, 3.0f);
  });
  const auto mines = WaveWorld::ofClass<Bugle>(w.client(), first);
  ASSERT_EQ(mines.size(), 12u);
  for (Bugle* b : mines) {
    // A bugle facing right stands left of the middle and fires over it.
    auto* climb = firstMovement<MovementToTarget>(b);
    ASSERT_NE(climb, nullptr);
    EXPECT_LE(climb->end.x * float(b->side), 0.0f);
    EXPECT_LE(std::fabs(climb->end.x), 0.9f * 400.0f);
    EXPECT_NEAR(climb->end.y, 1.2f * 300.0f, 0.5f);
    EXPECT_NEAR(climb->speedParam, 100.0f, 0.1f);
    EXPECT_NEAR(b->fireInterval, 3.0, 1e-3);
  }
  // The wide mines: two bugles 88 apart, back to back, in one group each.
  const int32_t wide = w.buildScript([](GameController* gc) {
    return WaveScripts(*gc).createMinefieldWide(3, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f);
  });
  w.game.runSeconds(0.5);
  int inPlay = 0;
  for (EnemyGroup* g : WaveWorld::ofClass<EnemyGroup>(w.client(), wide)) {
    // Queues, and mines still waiting in theirs, aside.
    if (dynamic_cast<WaveEnemyA*>(g) || g->bCollisionExempt) continue;
    ++inPlay;
    std::vector<Bugle*> pair;
    for (Bugle* b : WaveWorld::ofClass<Bugle>(w.client(), wide))
      if (b->kezParent() == g) pair.push_back(b);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_NEAR(pair[1]->position.x - pair[0]->position.x, 88.0f, 0.5f);
    EXPECT_NEAR(pair[0]->position.x, g->position.x - 44.0f, 0.5f);
    EXPECT_EQ(pair[0]->side, -1);
    EXPECT_EQ(pair[1]->side, 1);
  }
  EXPECT_GE(inPlay, 1);
}

TEST(WaveBuild, BiggerSaucersFlyFaster) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const int32_t first = w.buildScript([](GameController* gc) {
    return WaveScripts(*gc).createCloseEncounters(40, 0.25f, 2.5f, 100.0f, 300.0f);
  });
  std::set<int32_t> sizes;
  for (FlyingSaucer* f : WaveWorld::ofClass<FlyingSaucer>(w.client(), first)) {
    sizes.insert(f->sizeIndex);
    auto* flight = firstMovement<MovementToTarget>(f);
    ASSERT_NE(flight, nullptr);
    EXPECT_NEAR(flight->speedParam, 100.0f + 50.0f * float(f->sizeIndex), 0.2f);
    // Straight up from below the field to above it, within -0.5 W .. 0.75 W.
    EXPECT_NEAR(flight->end.y, 360.0f, 0.5f);
    EXPECT_GE(flight->end.x, -200.5f);
    EXPECT_LT(flight->end.x, 300.5f);
  }
  EXPECT_EQ(sizes, (std::set<int32_t>{0, 1, 2, 3}));
}

TEST(WaveBuild, EggshipsClimbFromBehindAndFlyRoundTheCentre) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const int32_t behind = w.buildScript([](GameController* gc) {
    return WaveScripts(*gc).createEggshipsBehind(25, 1.0f, 3.0f, 100.0f, 200.0f);
  });
  for (EggShip* e : WaveWorld::ofClass<EggShip>(w.client(), behind)) {
    auto* path = firstMovement<MovementBezier>(e);
    ASSERT_NE(path, nullptr);
    const Vector3 from = path->path.evaluateScaled(0.0f, nullptr), to = path->path.evaluateScaled(1.0f, nullptr);
    EXPECT_NEAR(from.y, -390.0f, 0.5f);
    EXPECT_NEAR(to.y, 390.0f, 0.5f);
    EXPECT_NEAR(from.x, to.x, 0.5f);
    EXPECT_LT(std::fabs(from.x), 320.5f);
    // The sway bends the climb towards the middle, never past the edge.
    for (float f = 0.0f; f <= 1.0f; f += 0.05f) EXPECT_LT(std::fabs(path->path.evaluateScaled(f, nullptr).x), 400.0f);
    EXPECT_GE(path->speedParam, 99.9f);
    EXPECT_LT(path->speedParam, 200.1f);
  }
  const int32_t flyBy = w.buildScript([](GameController* gc) { return WaveScripts(*gc).createEggshipFlyBy(8, 2.0f, 150.0f, true); });
  const auto ships = WaveWorld::ofClass<EggShip>(w.client(), flyBy);
  ASSERT_EQ(ships.size(), 8u);
  for (size_t i = 0; i < ships.size(); ++i) {
    auto* path = firstMovement<MovementBezier>(ships[i]);
    ASSERT_NE(path, nullptr);
    const float s = i % 2 == 0 ? 1.0f : -1.0f;
    const Vector3 from = path->path.evaluateScaled(0.0f, nullptr), to = path->path.evaluateScaled(1.0f, nullptr);
    EXPECT_NEAR(from.x, 520.0f * s, 0.5f);
    EXPECT_NEAR(from.y, 390.0f, 0.5f);
    EXPECT_NEAR(to.x, 520.0f * s, 0.5f);
    EXPECT_NEAR(to.y, -390.0f, 0.5f);
    // Round the far side of the centre: the closest point of the flight lies
    // about 200 from it, on the other side.
    float nearest = 1e9f, nearestX = 0.0f;
    for (float f = 0.0f; f <= 1.0f; f += 0.01f) {
      const Vector3 p = path->path.evaluateScaled(f, nullptr);
      if (std::hypot(p.x, p.y) < nearest) {
        nearest = std::hypot(p.x, p.y);
        nearestX = p.x;
      }
    }
    EXPECT_NEAR(nearest, 200.0f, 30.0f);
    EXPECT_LT(nearestX * s, 0.0f);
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
    const int32_t first = w.buildScript([](GameController* gc) { return WaveScripts(*gc).createClassicFormation(gc->planet % 2 == 0); },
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
  const int32_t first = w.buildScript([](GameController* gc) { return WaveScripts(*gc).createGreatBall(4, 1); });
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
  EXPECT_EXIT(w.buildScript([](GameController* gc) { return WaveScripts(*gc).createGreatBall(5, 1); }),
              ::testing::ExitedWithCode(255), "Assertion failed\\.\n Statement: circles<=4");
}

TEST(WaveBuild, ScriptsWithOneOrNoItemPerRowKeepEveryPositionANumber) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const std::vector<std::function<Enemy*(GameController*)>> scripts = {
      [](GameController* gc) { return WaveScripts(*gc).createSineWave(1, 0.5f, 75.0f, 7.853982f); },
      [](GameController* gc) { return WaveScripts(*gc).createSquareDance(1, 1, 100.0f, 1, 1); },
      [](GameController* gc) { return WaveScripts(*gc).createSquareDance(1, 1, 100.0f, 1, 4); },
      [](GameController* gc) { return WaveScripts(*gc).createSquareDance(1, 1, 100.0f, 3, 1); },
      [](GameController* gc) { return WaveScripts(*gc).createSquareDance(2, 1, 100.0f, 0, 3); },
      [](GameController* gc) { return WaveScripts(*gc).createSineWave(0, 0.5f, 75.0f, 7.853982f); },
      [](GameController* gc) { return WaveScripts(*gc).createHuddle(1, 1, 1, 50.0f); },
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
  o.onDemand = HeadlessGame::ALL_ON_DEMAND;
  const char* keep = std::getenv("QMX_KEEP_PICTURES");
  struct Shot {
    const char* name;
    std::function<Enemy*(GameController*)> build;
    double seconds;
  };
  const std::vector<Shot> shots = {
      {"classic", [](GameController* gc) { return WaveScripts(*gc).createClassicFormation(false); }, 7.5},
      {"rows", [](GameController* gc) { return WaveScripts(*gc).createRowFormation(2); }, 3.5},
      {"columns", [](GameController* gc) { return WaveScripts(*gc).createColumnFormation(3); }, 3.5},
      {"great_ball", [](GameController* gc) { return WaveScripts(*gc).createGreatBall(4, 1); }, 12.0},
      {"surround", [](GameController* gc) { return WaveScripts(*gc).createSurround(12, 250.0f); }, 4.0},
      {"sine_wave", [](GameController* gc) { return WaveScripts(*gc).createSineWave(25, 0.5f, 75.0f, 7.853982f); }, 9.0},
      {"harmonics", [](GameController* gc) { return WaveScripts(*gc).createHarmonics(1); }, 6.0},
      {"acrobatics", [](GameController* gc) { return WaveScripts(*gc).createAcrobatics(16, 250.0f, false, false); }, 4.0},
      {"reinforcements", [](GameController* gc) { return WaveScripts(*gc).createReinforcements(10, 50.0f); }, 8.0},
      {"terminators", [](GameController* gc) { return WaveScripts(*gc).createTerminators(30, 4); }, 3.0},
      {"geometry", [](GameController* gc) { return WaveScripts(*gc).createGeometry(10, 3, 100.0f); }, 5.0},
      {"square_dance", [](GameController* gc) { return WaveScripts(*gc).createSquareDance(10, 3, 100.0f, 3, 3); }, 5.0},
      {"huddle", [](GameController* gc) { return WaveScripts(*gc).createHuddle(10, 3, 5, 50.0f); }, 5.0},
      {"minefield", [](GameController* gc) { return WaveScripts(*gc).createMinefield(12, 1.0f, 3.0f, 100.0f, 0.5f, 3.0f, 3.0f); },
       6.0},
      {"minefield_wide",
       [](GameController* gc) { return WaveScripts(*gc).createMinefieldWide(20, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f); }, 6.0},
      {"close_encounters",
       [](GameController* gc) { return WaveScripts(*gc).createCloseEncounters(20, 0.25f, 2.5f, 100.0f, 300.0f); }, 4.0},
      {"eggships_behind",
       [](GameController* gc) { return WaveScripts(*gc).createEggshipsBehind(25, 1.0f, 3.0f, 100.0f, 200.0f); }, 6.0},
      {"eggship_fly_by", [](GameController* gc) { return WaveScripts(*gc).createEggshipFlyBy(18, 2.0f, 150.0f, true); }, 7.0},
      {"missile_strike", [](GameController* gc) { return WaveScripts(*gc).createMissileStrike(12, 0.5f, 250.0f); }, 3.0},
      {"missile_storm", [](GameController* gc) { return WaveScripts(*gc).createMissileStorm(16, 0.25f, 300.0f); }, 2.5},
      {"balloon_pop", [](GameController* gc) { return WaveScripts(*gc).createBalloonPop(20, 1.5f, 50.0f, 75.0f, 3, 4); }, 12.0},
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
    // Every enemy in the field (groups and queues aside) shows a lit pixel
    // near its place.
    int inField = 0, drawn = 0;
    for (Enemy* z : WaveWorld::ofClass<Enemy>(w.client(), first)) {
      if (dynamic_cast<EnemyGroup*>(z)) continue;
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

namespace {
// A wave starter of (planet, wave) into a new container in the wave layer
// of every machine; returns the first id it gave.
int32_t buildStarter(WaveWorld& w, void (WaveScripts::*starter)(WaveEnemyA*), int32_t planet, int32_t wave) {
  const int32_t firstId = w.server()->nextUID;
  EXPECT_TRUE(w.everywhere([&](NetRole* r, GameController* gc) {
    gc->planet = planet;
    gc->wave = wave;
    gc->stage = 1 + (planet - 1) * 10 + wave;
    WaveKit kit(r);
    WaveEnemyA* container = kit.timedQueue(0.0, 0.001, 0.001);
    (WaveScripts(*gc).*starter)(container);
    gc->getLayer(GameController::WAVE_LAYER)->netAddChild(container);
  }));
  return firstId;
}

float speedOf(const Vector3& v) { return std::hypot(v.x, v.y); }

// The field's queue: the second timed queue made (the first is the container).
WaveEnemyA* fieldQueueOf(NetRole* r, int32_t first) {
  const auto queues = WaveWorld::ofClass<WaveEnemyA>(r, first);
  return queues.size() > 1 ? queues[1] : nullptr;
}
}  // namespace

TEST(WaveBuild, CometWavesGrowWithTheWave) {
  // wave, comets, their speed, the release interval, the sizes' range.
  struct Case {
    int32_t wave;
    size_t comets;
    float speed;
    double interval;
    float sizeMin, sizeMax;
  };
  const std::vector<Case> cases = {
      {0, 20, 150.0f, 12.0 / 20.0, 0.4f, 1.0f},
      {4, 28, 150.0f + 4.0f * 200.0f / 9.0f, 12.0 / 28.0, 0.4f - 4.0f * 11.0f / 360.0f, 1.0f - 4.0f / 12.0f},
      {8, 37, 327.78f, 12.0 / 37.0, 0.4f - 8.0f * 11.0f / 360.0f, 1.0f - 8.0f / 12.0f},
  };
  WaveWorld w;
  ASSERT_TRUE(w.started);
  for (const Case& c : cases) {
    SCOPED_TRACE("wave " + std::to_string(c.wave));
    DrawLog draws(&w.server()->netRandom);
    const int32_t first = buildStarter(w, &WaveScripts::startCometWave, 5, c.wave);
    w.expectSameEverywhere(first);
    expectSameDraws(w);
    // Size, then place, for each comet; nothing drawn for the angle.
    ASSERT_EQ(DrawLog::log().size(), 2 * c.comets);
    EXPECT_EQ(DrawLog::log()[1], "F 1.8");
    const auto comets = WaveWorld::ofClass<Comet>(w.client(), first);
    ASSERT_EQ(comets.size(), c.comets);
    WaveEnemyA* queue = fieldQueueOf(w.server(), first);
    ASSERT_NE(queue, nullptr);
    EXPECT_NEAR(queue->minReleaseDelay, c.interval, 1e-3);
    EXPECT_NEAR(queue->maxReleaseDelay, c.interval, 1e-3);
    for (Comet* comet : comets) {
      // Straight up from below the field, within 0.9 of its half-width.
      EXPECT_NEAR(speedOf(comet->velocity), c.speed, 0.5f);
      EXPECT_NEAR(comet->velocity.x, 0.0f, 0.5f);
      EXPECT_GT(comet->velocity.y, 0.0f);
      EXPECT_NEAR(comet->position.y, -556.0f, 0.5f);
      EXPECT_LE(std::fabs(comet->position.x), 360.5f);
    }
  }
}

TEST(WaveBuild, AsteroidAndPresentFieldsStartOutsideTheFieldAndCrossIt) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  // The asteroid wave of planet 3 through the wave build, the meteors of
  // planet 10 and the presents of planet 4 through their starters.
  {
    DrawLog draws(&w.server()->netRandom);
    const int32_t first = w.buildWave(3, 5, 26);
    w.expectSameEverywhere(first);
    expectSameDraws(w);
    // The angle, then size, place and pace of each rock.
    ASSERT_EQ(DrawLog::log().size(), 1u + 3u * 60u);
    EXPECT_EQ(DrawLog::log()[0], "F 2.35619");
    EXPECT_EQ(std::vector<std::string>(DrawLog::log().begin() + 1, DrawLog::log().begin() + 4),
              (std::vector<std::string>{"F 1", "F 2", "F 0.5"}));
    const auto rocks = WaveWorld::ofClass<Asteroid>(w.client(), first);
    ASSERT_EQ(rocks.size(), 60u);
    for (Asteroid* a : rocks) {
      SCOPED_TRACE("rock " + std::to_string(a->objectUID));
      EXPECT_EQ(a->rockType, 0);
      // Outside the field or on the edge 50 beyond it, and heading in: the
      // angle lies between 9 pi / 8 and 15 pi / 8 (down and to either side).
      EXPECT_TRUE(std::fabs(a->position.x) >= 449.5f || std::fabs(a->position.y) >= 349.5f) << a->position.x << ","
                                                                                             << a->position.y;
      EXPECT_LT(a->velocity.y, 0.0f);
      // 25 x 3 + 50 at the least; a big rock's pace reaches 1.5 of the span.
      const float lo = 125.0f, hi = float(275.0 / 6.0) * 3.0f + 150.0f;
      EXPECT_GE(speedOf(a->velocity), lo - 0.5f);
      EXPECT_LE(speedOf(a->velocity), lo + 1.5f * (hi - lo) + 0.5f);
    }
  }
  {
    const int32_t first = buildStarter(w, &WaveScripts::startMeteorWave, 10, 8);
    w.expectSameEverywhere(first);
    const auto rocks = WaveWorld::ofClass<Asteroid>(w.client(), first);
    ASSERT_EQ(rocks.size(), 60u);
    for (Asteroid* a : rocks) EXPECT_EQ(a->rockType, 1);
  }
  {
    DrawLog draws(&w.server()->netRandom);
    const int32_t first = buildStarter(w, &WaveScripts::startBonusWave, 4, 8);
    w.expectSameEverywhere(first);
    ASSERT_EQ(DrawLog::log().size(), 1u + 3u * 60u);
    EXPECT_EQ(DrawLog::log()[0], "F 0.785398");
    const float lo = float(250.0 / 9.0) * 4.0f + 150.0f, hi = 50.0f * 4.0f + 150.0f;
    EXPECT_EQ(std::vector<std::string>(DrawLog::log().begin() + 1, DrawLog::log().begin() + 4),
              (std::vector<std::string>{"F 0.65", Kez::format("F %g", double(hi - lo)), "F 2"}));
    const auto presents = WaveWorld::ofClass<Present>(w.client(), first);
    ASSERT_EQ(presents.size(), 60u);
    for (Present* p : presents) {
      EXPECT_TRUE(std::fabs(p->position.x) >= 449.5f || std::fabs(p->position.y) >= 349.5f);
      EXPECT_GE(speedOf(p->velocity), lo - 0.5f);
      EXPECT_LE(speedOf(p->velocity), hi + 0.5f);
      EXPECT_LT(p->velocity.y, 0.0f);
    }
  }
}

TEST(WaveBuild, AFieldLineWhollyOutsideTheExtendedFieldKeepsItsStarts) {
  // The shared generator's seed comes from the C generator when the player
  // joins: from this one, some of the line's starts lie beyond the sides.
  kezSrand(2);
  WaveWorld w;
  ASSERT_TRUE(w.started);
  // Travelling up (pi / 2), the start line is horizontal through the middle:
  // its starts within the extended field move down to its edge 50 below the
  // field; those beyond its sides already lie outside and stay where they are.
  const int32_t first =
      w.buildScript([](GameController* gc) { return WaveScripts(*gc).createAsteroidField(0, 30, 1.5707964f, 100.0f, 200.0f, 15.0f); });
  for (Asteroid* a : WaveWorld::ofClass<Asteroid>(w.client(), first)) {
    if (std::fabs(a->position.x) < 450.0f) {
      EXPECT_NEAR(a->position.y, -350.0f, 0.5f);
    } else {
      // Beyond the sides: left on the line itself.
      EXPECT_NEAR(a->position.y, 0.0f, 0.5f);
    }
  }
  // The line's points are -500 .. 500 along it: some of the 30 lie beyond
  // the side edges.
  size_t beyond = 0;
  for (Asteroid* a : WaveWorld::ofClass<Asteroid>(w.client(), first))
    if (std::fabs(a->position.x) >= 450.0f) ++beyond;
  EXPECT_GT(beyond, 0u);
}

TEST(WaveBuild, RocketAndBalloonStagesBuildAlikeWithTheirDrawsInOrder) {
  struct Row {
    int32_t stage;
    std::string line1;
    int32_t line2;
    std::vector<std::string> line3;
    size_t rockets, balloons;
    std::vector<std::string> draws;
    int itemCount;
  };
  const std::vector<Row> rows = {
      {3, waveText(3), 708, {}, 0, 20, {"I 2", "I 2", "F 1", "F 25"}, 20},
      {55, waveText(55), 708, {}, 0, 30, {"I 2", "I 4", "F 1", "F 50"}, 30},
      {108, waveText(108), 708, {}, 0, 50, {"I 2", "I 2", "F 1", "F 100"}, 50},
      {5, "", 704, {text(705)}, 12, 0, {}, 0},
      {73, "", 704, {text(705)}, 16, 0, {}, 0},
  };
  WaveWorld w;
  ASSERT_TRUE(w.started);
  for (const Row& row : rows) {
    SCOPED_TRACE("stage " + std::to_string(row.stage));
    shownOnClient().clear();
    const int32_t planet = (row.stage - 1) / 10 + 1, wave = (row.stage - 1) % 10;
    DrawLog draws(&w.server()->netRandom);
    const int32_t first = w.buildWave(planet, wave, row.stage);
    EXPECT_EQ(DrawLog::log(), DrawLog::repeated(row.draws, row.itemCount));
    expectSameDraws(w);
    w.expectSameEverywhere(first);
    EXPECT_EQ(WaveWorld::ofClass<RocketVariant>(w.client(), first).size(), row.rockets);
    EXPECT_EQ(WaveWorld::ofClass<ZorbletBalloon>(w.client(), first).size(), row.balloons);
    EXPECT_EQ(WaveWorld::texts(1), row.line1.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line1});
    EXPECT_EQ(WaveWorld::texts(2), std::vector<std::string>{text(row.line2)});
    EXPECT_EQ(WaveWorld::texts(3), row.line3);
    for (ZorbletBalloon* b : WaveWorld::ofClass<ZorbletBalloon>(w.client(), first)) {
      EXPECT_GE(b->stage, 0);
      EXPECT_LE(b->stage, 4);
    }
  }
}

TEST(WaveBuild, MissilesStandAboveAndBesideTheFieldAimedAsTheirScriptSays) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const int32_t strike = w.buildScript([](GameController* gc) { return WaveScripts(*gc).createMissileStrike(12, 0.5f, 250.0f); });
  const auto rockets = WaveWorld::ofClass<RocketVariant>(w.client(), strike);
  ASSERT_EQ(rockets.size(), 12u);
  for (size_t i = 0; i < rockets.size(); ++i) {
    MovementDriver* d = rockets[i]->getMovementDriver();
    ASSERT_NE(d, nullptr);
    // Evenly from -0.9 W to 0.9 W, left to right, above the field, pointing down.
    EXPECT_NEAR(d->localPosition.x, (1.8f * float(i) / 11.0f - 0.9f) * 400.0f, 0.5f);
    EXPECT_NEAR(d->localPosition.y, 390.0f, 0.5f);
    EXPECT_NEAR(d->angle, 4.712389f, 1e-3f);
    EXPECT_NEAR(rockets[i]->speed, 250.0f, 0.5f);
  }
  const int32_t storm = w.buildScript([](GameController* gc) { return WaveScripts(*gc).createMissileStorm(16, 0.25f, 300.0f); });
  const auto stormRockets = WaveWorld::ofClass<RocketVariant>(w.client(), storm);
  ASSERT_EQ(stormRockets.size(), 16u);
  for (size_t i = 0; i < stormRockets.size(); ++i) {
    MovementDriver* d = stormRockets[i]->getMovementDriver();
    const float s = i % 2 == 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(d->localPosition.x, 520.0f * s, 0.5f);
    EXPECT_NEAR(d->localPosition.y, (0.75f - 0.1f * float(i)) * 300.0f, 0.5f);
    EXPECT_NEAR(d->angle, 1.5707964f + s * (0.7853982f + float(i) * 0.10471976f), 1e-3f);
  }
}

TEST(WaveBuild, RocketBalloonAndFieldBuildersOfOneOrNoItemKeepEveryPositionANumber) {
  WaveWorld w;
  ASSERT_TRUE(w.started);
  const std::vector<std::function<Enemy*(GameController*)>> scripts = {
      [](GameController* gc) { return WaveScripts(*gc).createMissileStrike(1, 0.5f, 250.0f); },
      [](GameController* gc) { return WaveScripts(*gc).createMissileStrike(0, 0.5f, 250.0f); },
      [](GameController* gc) { return WaveScripts(*gc).createMissileStorm(1, 0.5f, 250.0f); },
      [](GameController* gc) { return WaveScripts(*gc).createAsteroidField(0, 0, 1.0f, 100.0f, 200.0f, 15.0f); },
      [](GameController* gc) { return WaveScripts(*gc).createCometShower(0, 1.0f, 150.0f, 0.4f, 1.0f, 12.0f); },
      [](GameController* gc) { return WaveScripts(*gc).createPresentShower(0, 4.0f, 150.0f, 200.0f, 15.0f); },
      [](GameController* gc) { return WaveScripts(*gc).createPresentShower(1, 4.0f, 150.0f, 200.0f, 15.0f); },
      // A stage range the wrong way round draws nothing for the stage.
      [](GameController* gc) { return WaveScripts(*gc).createBalloonPop(1, 1.0f, 50.0f, 75.0f, 4, 3); },
  };
  std::vector<int32_t> firsts;
  for (const auto& s : scripts) firsts.push_back(w.buildScript(s));
  expectSameDraws(w);
  // One rocket of a strike stands at the first place, -0.9 W.
  const auto one = WaveWorld::ofClass<RocketVariant>(w.client(), firsts[0]);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_NEAR(one[0]->getMovementDriver()->localPosition.x, -360.0f, 0.5f);
  // The empty fields keep queues with a number for their interval.
  for (WaveEnemyA* q : WaveWorld::ofClass<WaveEnemyA>(w.server(), firsts[0])) {
    EXPECT_TRUE(std::isfinite(q->minReleaseDelay));
    EXPECT_TRUE(std::isfinite(q->maxReleaseDelay));
  }
  const auto balloons = WaveWorld::ofClass<ZorbletBalloon>(w.client(), firsts[7]);
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0]->stage, 4);
  for (int f = 0; f < 200; ++f) {
    w.game.frame();
    for (NetRole* r : w.game.roles())
      for (Enemy* e : WaveWorld::ofClass<Enemy>(r, firsts[0])) {
        ASSERT_TRUE(finite(e->position)) << "frame " << f;
        MovementDriver* d = e->getMovementDriver();
        ASSERT_TRUE(!d || finite(d->worldPosition)) << "frame " << f;
      }
  }
}
