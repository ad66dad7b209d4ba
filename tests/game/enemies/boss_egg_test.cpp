// The egg boss: its set-up (counted, stays when empty, its slide, its disc
// and four guns in order, under the same ids on every machine), the five
// breaks (80000 hit points each whatever the players, 2n hunting zorblets,
// two gifts and two power-ups per crack with their draws in order), the
// burst (four power-ups, the Vesk, the points and thirty coins), the stages
// a peer may not set, and planet 12's boss wave.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Skin.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/enemies/BossEgg.h"
#include "game/enemies/BossVesk.h"
#include "game/enemies/RaygunEnemy.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/net/NetRandom.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/waves/WaveScripts.h"
#include "support/EnemyWorld.h"
#include "support/ShotGame.h"

namespace {
BossEgg* egg(EnemyWorld& w) {
  return w.make<BossEgg>([](BossEgg* e) { e->construct(); });
}

template <class T>
int countOf(NetRole* r) {
  int n = 0;
  for (int32_t id : r->sortedIds())
    if (dynamic_cast<T*>(r->lookupObject(id))) ++n;
  return n;
}

// The shared draws each role makes, as "F max" or "I n".
struct Draws {
  static inline std::vector<std::pair<NetRole*, std::string>> seen;
  Draws() {
    seen.clear();
    NetRandom::drawnF = [](NetRandom*, float max, float) {
      char text[32];
      std::snprintf(text, sizeof text, "F %.2f", max);
      seen.emplace_back(global->netRole, text);
    };
    NetRandom::drawnI = [](NetRandom*, uint32_t n, uint32_t) { seen.emplace_back(global->netRole, "I " + std::to_string(n)); };
  }
  ~Draws() {
    NetRandom::drawnF = nullptr;
    NetRandom::drawnI = nullptr;
  }
  // Those of the pickups: the places' two draws and the gifts' types.
  static std::vector<std::string> pickupDraws(NetRole* r) {
    std::vector<std::string> d;
    for (auto& [role, text] : seen)
      if (role == r && (text == "F 0.25" || text == "F 1.80" || text == "I 7")) d.push_back(text);
    return d;
  }
};

// A kill of the egg by client 0's ship, on the server.
void kill(EnemyWorld& w, BossEgg* e) { w.serverHit(e, 1 << 30, 2, w.ship(w.server())); }
}  // namespace

// Set-up, alike on every machine: counted, stays when it has no member,
// 1000000 points, thirty coins, 80000 hit points at stage 0; its disc of 750
// whose lowest point is its place; four guns in order; it starts 1.5 picture
// heights above the top edge and slides down to it in 10 s.
TEST(BossEggSetUp, GroupDiscGunsAndSlide) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  BossEgg* e = egg(w);
  w.game.runFrames(2);
  const BossEgg::Stretch expected[4] = {{-360, -200}, {-180, -20}, {20, 180}, {180, 360}};
  std::vector<int32_t> gunIds;
  for (NetRole* r : w.game.roles()) {
    BossEgg* mine = w.on(r, e);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->counted, 1);
    EXPECT_EQ(mine->removeWhenEmpty, 0);
    EXPECT_EQ(mine->hitPoints, 80000);
    EXPECT_EQ(mine->stage, 0);
    EXPECT_EQ(mine->basePoints, 1000000);
    EXPECT_FLOAT_EQ(mine->lootChance[5], 1.0f);
    EXPECT_EQ(mine->lootCount[5], 30);
    HitSphere* s = mine->firstShape();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->radius, 750.0f);
    EXPECT_NEAR(s->position.y - mine->position.y, 750.0f, 1e-2);
    std::vector<int32_t> ids;
    int i = 0;
    for (KezBase* c = mine->firstKezChild(); c; c = c->nextKezSibling()) {
      auto* gun = dynamic_cast<RaygunEnemy*>(c);
      if (!gun) continue;
      ASSERT_LT(i, 4);
      EXPECT_FLOAT_EQ(gun->xMin, expected[i].xMin) << i;
      EXPECT_FLOAT_EQ(gun->xMax, expected[i].xMax) << i;
      EXPECT_EQ(gun->getMovementDriver()->parent.get(), mine);
      ids.push_back(gun->objectUID);
      ++i;
    }
    EXPECT_EQ(i, 4);
    if (gunIds.empty()) gunIds = ids;
    else EXPECT_EQ(ids, gunIds);
  }
  // Without a picture (no engine here) the data's height of 256 counts.
  EXPECT_NEAR(e->position.y, 300.0f + 1.5f * 256.0f, 40.0f);
  w.game.runSeconds(5.0);
  EXPECT_NEAR(e->position.y, 300.0f + 0.5f * 384.0f, 5.0f);
  w.game.runSeconds(5.5);
  for (NetRole* r : w.game.roles()) {
    EXPECT_NEAR(w.on(r, e)->position.x, 0.0f, 1e-3);
    EXPECT_NEAR(w.on(r, e)->position.y, 300.0f, 0.1f);
  }
  // The guns hang in the egg's frame.
  RaygunEnemy* gun = dynamic_cast<RaygunEnemy*>(w.server()->lookupObject(gunIds[0]));
  ASSERT_NE(gun, nullptr);
  const float x = gun->position.x;
  EXPECT_NEAR(gun->position.y, 300.0f + RaygunEnemy::ROAM_Y + RaygunEnemy::sway(x), 0.5f);
}

// Each crack n = 1..4 on every machine: stage n, 80000 hit points again
// (damage beyond the rest is lost), 2n hunting zorblets, two gifts and two
// power-ups; the pickups' draws come as a, b, type per gift, then a, b per
// power-up. The egg stays and scores nothing.
TEST(BossEggStages, EachCrackSendsItsFormationAndPickups) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying(0));
  BossEgg* e = egg(w);
  w.game.runFrames(2);
  const int32_t scoreBefore = w.player(w.server())->score;
  const std::vector<std::string> drawOrder = {"F 0.25", "F 1.80", "I 7", "F 0.25", "F 1.80", "I 7",
                                              "F 0.25", "F 1.80", "F 0.25", "F 1.80"};
  int zorblets = 0;
  for (int32_t n = 1; n <= 4; ++n) {
    Draws draws;
    EXPECT_EQ(w.serverHit(e, 100000, 2, w.ship(w.server())), 100000 * 2 / 3) << n;
    if (e->hitPoints > 0) kill(w, e);
    w.game.runFrames(3);
    zorblets += 2 * n;
    for (NetRole* r : w.game.roles()) {
      BossEgg* mine = w.on(r, e);
      ASSERT_NE(mine, nullptr) << n;
      EXPECT_EQ(mine->stage, n);
      EXPECT_EQ(mine->hitPoints, 80000) << n;
      EXPECT_EQ(countOf<ZorbletVariant>(r), zorblets) << n;
      EXPECT_EQ(countOf<CollectibleGift>(r), 2 * n) << n;
      EXPECT_EQ(countOf<CollectiblePowerup>(r), 2 * n) << n;
      EXPECT_EQ(countOf<BossVesk>(r), 0);
      EXPECT_EQ(Draws::pickupDraws(r), drawOrder) << n;
    }
  }
  EXPECT_EQ(w.player(w.server())->score, scoreBefore);
}

// The fifth break: four power-ups more, the Vesk with 200000 hit points in
// the enemy layer, 1000000 points to the shooter at difficulty 0, thirty
// coins; the egg goes, its guns with it.
TEST(BossEggStages, TheFifthBreakBringsTheVesk) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying(0));
  BossEgg* e = egg(w);
  w.game.runFrames(2);
  const int32_t id = e->objectUID;
  // Not the wave's first kill: no early-bird bonus with the points.
  w.controller(w.server())->countedKills = 1;
  const int32_t scoreBefore = w.player(w.server())->score;
  for (int i = 0; i < 4; ++i) {
    kill(w, e);
    w.game.runFrames(2);
  }
  // Bonuses the kill brings on the server (passing a million gives a life
  // and its points) count apart.
  static int64_t bonusPoints = 0;
  static NetRole* serverRole = nullptr;
  bonusPoints = 0;
  serverRole = w.server();
  PlayerInfo::bonusGiven = [](PlayerInfo*, int32_t code, int32_t value) {
    if (global->netRole == serverRole) bonusPoints += PlayerInfo::describeBonus(code, value, 12).points;
  };
  kill(w, e);
  w.game.runFrames(5);
  PlayerInfo::bonusGiven = nullptr;
  EXPECT_EQ(w.player(w.server())->score - scoreBefore - bonusPoints, 1000000);
  std::vector<int32_t> veskIds;
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(r->lookupObject(id), nullptr);
    EXPECT_EQ(countOf<RaygunEnemy>(r), 0);
    EXPECT_EQ(countOf<CollectiblePowerup>(r), 12);
    EXPECT_EQ(countOf<CollectibleGift>(r), 8);
    EXPECT_EQ(countOf<CollectibleCoin>(r), 30);
    BossVesk* vesk = nullptr;
    for (KezBase* c = w.layer(r, GameController::WAVE_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* v = dynamic_cast<BossVesk*>(c)) vesk = v;
    ASSERT_NE(vesk, nullptr);
    EXPECT_EQ(vesk->hitPoints, 200000);
    veskIds.push_back(vesk->objectUID);
  }
  EXPECT_EQ(veskIds[0], veskIds[1]);
  EXPECT_EQ(veskIds[0], veskIds[2]);
}

// A stage outside 0..4 is dropped everywhere with a log line: no formation,
// the stage and hit points stay.
TEST(BossEggHostile, StagesOutsideTheRangeAreDropped) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossEgg* e = egg(w);
  w.game.runFrames(2);
  w.serverHit(e, 300);
  w.game.runFrames(2);
  for (int32_t bad : {-1, 5, 1 << 20}) {
    w.as(w.server(), [&] {
      RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
      e->setStage(bad);
    });
    w.game.runFrames(2);
    EXPECT_EQ(e->hitPoints, 79700) << bad;
    for (NetRole* r : w.game.roles()) {
      EXPECT_EQ(w.on(r, e)->stage, 0) << bad;
      EXPECT_EQ(countOf<ZorbletVariant>(r), 0) << bad;
    }
  }
  // From a peer, the call and a copy with such a stage.
  Client* cl = w.client();
  auto deliver = [&](const std::function<void(Packet*)>& write) { return w.deliverFromServer(cl, write); };
  BossEggSetStageRPC m(e, 7);
  deliver([&](Packet* p) { w.server()->sendRPC(&m, p); });
  EXPECT_FALSE(deliver([&](Packet* p) {
    uint8_t code = NetRole::COPYOBJ;
    p->doBits(&code, 2);
    int32_t id = e->objectUID;
    p->doUInt(&id);
    e->stage = 9;
    e->serialize(*p);
    e->stage = 0;
  }));
  EXPECT_EQ(w.on(cl, e)->stage, 0);
  EXPECT_EQ(countOf<ZorbletVariant>(cl), 0);
}

// Planet 12's boss wave holds the egg, under the same id on every machine.
TEST(BossEggWave, PlanetTwelveBringsIt) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  w.buildBoss(12);
  std::vector<int32_t> ids;
  for (NetRole* r : w.game.roles()) {
    int found = 0;
    for (int32_t id : r->sortedIds())
      if (auto* b = dynamic_cast<BossEgg*>(r->lookupObject(id))) {
        ++found;
        ids.push_back(id);
        EXPECT_EQ(b->hitPoints, 80000);
      }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(countOf<RaygunEnemy>(r), 4);
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
}

namespace {
// The egg with the engine started on the stand-in data: its pictures and
// sounds are found.
struct EngineEggWorld : DataSandbox, EnemyWorld {
  EngineEggWorld() : EnemyWorld(EngineShotGame::engineOptions()) {}
};

// Sounds each role starts.
struct Sounds {
  static inline std::vector<std::pair<NetRole*, Sound*>> seen;
  Sounds() {
    seen.clear();
    GameObject::soundStarted = [](Sound* s, float, float) { seen.emplace_back(global->netRole, s); };
  }
  ~Sounds() { GameObject::soundStarted = nullptr; }
  static int count(NetRole* r, std::initializer_list<const char*> names) {
    int n = 0;
    for (auto& [role, s] : seen)
      for (const char* name : names)
        if (role == r && s == GameObject::findSound(name)) ++n;
    return n;
  }
};
}  // namespace

// After a normal start-up the four pictures are there (the loader appends
// them to its listed steps); the egg's underside hangs from its top centre.
// With it the egg starts 1.5 picture heights above the top edge, and its
// frame (disc and guns) starts at the picture's middle, 128 below its place.
TEST(BossEggPictures, LoadedAfterStartUpAndTheShellHangsBelowItsPlace) {
  EngineEggWorld w;
  ASSERT_TRUE(w.started);
  for (const char* name : {"veskRaygun:0", "veskSurface:0", "veskWhite:0", "veskVesk:0"})
    EXPECT_NE(GameObject::findSkin(name), nullptr) << name;
  Skin* shell = GameObject::findSkin("veskSurface:0");
  ASSERT_NE(shell, nullptr);
  EXPECT_FLOAT_EQ(shell->height, 256.0f);
  EXPECT_FLOAT_EQ(shell->origin.y, 128.0f);
  BossEgg* e = egg(w);
  w.game.runFrames(1);
  EXPECT_NEAR(e->position.y, 300.0f + 384.0f, 3.0f);
  w.game.runSeconds(10.5);
  EXPECT_NEAR(e->position.y, 300.0f, 0.1f);
  HitSphere* disc = e->firstShape();
  ASSERT_NE(disc, nullptr);
  EXPECT_NEAR(disc->position.y - disc->radius, 300.0f - 128.0f, 0.1f);
}

// Crack sounds on the clients only, at most one each half second however
// fast the hits come, none for the hit that breaks the egg (that one plays
// the shell's crack instead).
TEST(BossEggSounds, CracksAtMostTwiceASecond) {
  EngineEggWorld w;
  ASSERT_TRUE(w.started);
  BossEgg* e = egg(w);
  w.game.runSeconds(1.0);
  Sounds sounds;
  const std::initializer_list<const char*> cracks = {"veskCrack1", "veskCrack2", "veskCrack3", "veskCrack4"};
  for (int i = 0; i < 10; ++i) {
    w.serverHit(e, 10);
    w.game.runSeconds(0.1);
  }
  EXPECT_EQ(Sounds::count(w.server(), cracks), 0);
  EXPECT_EQ(Sounds::count(w.client(), cracks), 2);
  w.game.runSeconds(1.0);
  w.serverHit(e, 1 << 30);
  w.game.runFrames(3);
  EXPECT_EQ(Sounds::count(w.client(), cracks), 2);
  EXPECT_EQ(Sounds::count(w.client(), {"eggShellCrack"}), 1);
  EXPECT_EQ(Sounds::count(w.server(), {"eggShellCrack"}), 0);
}
