// The zorblet and its egg: hit points and skins by planet, the rare kind,
// the fire times, points and loot of its activation, the lean of the upright
// style, the bob and the hit sound, the egg made alike on every machine, its
// flight, break and hit, a late joiner, and what a peer may not send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EggBreak.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/Feather.h"
#include "support/Angles.h"
#include "support/EnemyWorld.h"


TEST(ZorbletSetUp, HitPointsAndSkinByPlanet) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const int32_t skins[GameController::PLANET_COUNT] = {0, 0, 3, 6, 9, 12, 12, 15, 18, 21, 0, 0, 24};
  for (int32_t planet = 0; planet < GameController::PLANET_COUNT; ++planet) {
    w.onPlanet(planet);
    Zorblet* z = w.constructed<Zorblet>();
    w.game.runFrames(1);
    EXPECT_EQ(z->hitPoints, 100 + 100 * std::max(0, planet - 1)) << planet;
    if (z->skin != Zorblet::RARE_SKIN) {
      EXPECT_EQ(z->skin, skins[planet]) << planet;
    }
    EXPECT_EQ(z->basePoints, 1000 + 100 * std::max(0, planet - 1)) << planet;
    EXPECT_EQ(z->minFireDelay, 3.0);
    EXPECT_EQ(z->maxFireDelay, 30.0);
    Zorblet* c = w.on(w.client(), z);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hitPoints, z->hitPoints);
    EXPECT_EQ(c->skin, z->skin);
    EXPECT_EQ(c->flapPhase, z->flapPhase);
    ASSERT_NE(c->firstShape(), nullptr);
    EXPECT_EQ(c->firstShape()->objectUID, z->firstShape()->objectUID);
    EXPECT_FLOAT_EQ(z->firstShape()->radius, 16.0f);
  }
}

TEST(ZorbletSetUp, TheRareKindKeepsItsSkinAndCarriesCoins) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  // Zorblets until one is rare (one in 200 on average).
  Zorblet* rare = nullptr;
  for (int i = 0; i < 3000 && !rare; ++i) {
    Zorblet* z = w.constructed<Zorblet>();
    if (z->skin == Zorblet::RARE_SKIN) rare = z;
    else w.as(w.server(), [&] { w.root(w.server())->destroyObject(z); });
  }
  ASSERT_NE(rare, nullptr);
  EXPECT_EQ(rare->lootChance[4], 1.0f);
  EXPECT_EQ(rare->lootCount[4], 3);
  w.as(w.server(), [&] { rare->setSkin(3); });
  w.game.runFrames(1);
  EXPECT_EQ(rare->skin, Zorblet::RARE_SKIN);
  EXPECT_EQ(w.on(w.client(), rare)->skin, Zorblet::RARE_SKIN);
}

TEST(ZorbletSetUp, LootByProgress) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    float progress, powerup, gift;
  } cases[] = {{0.0f, 1.0f / 45.0f, 1.0f / 50.0f}, {1.0f, 1.0f / 30.0f, 1.0f / 30.0f}};
  for (auto k : cases) {
    w.controller(w.server())->stageProgress = k.progress;
    Zorblet* z = w.constructed<Zorblet>();
    EXPECT_FLOAT_EQ(z->lootChance[0], k.powerup);
    EXPECT_FLOAT_EQ(z->lootChance[1], k.gift);
    EXPECT_FLOAT_EQ(z->lootChance[2], 1.0f / 70.0f);
    EXPECT_FLOAT_EQ(z->lootChance[9], 0.05f);
    EXPECT_FLOAT_EQ(z->lootChance[10], 0.8f);
  }
}

TEST(ZorbletLook, TheUprightStyleLeans) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    bool upright;
    float heading, rotation;
  } cases[] = {{true, 0.0f, -0.5f}, {true, -HALF_PI, 0.0f}, {false, 0.0f, -HALF_PI}, {false, HALF_PI, 0.0f}};
  for (auto k : cases) {
    Zorblet* z = w.constructed<Zorblet>();
    w.as(w.server(), [&] {
      z->setStyleFlag(k.upright);
      z->getMovementDriver()->setPlacement(Vector3(0, 100, 0), k.heading, 0.0f);
    });
    w.game.runFrames(1);
    // The heading reaches the driver as a 16-bit float.
    EXPECT_NEAR(z->rotation.z, k.rotation, 1e-3) << k.upright << " " << k.heading;
    EXPECT_NEAR(w.on(w.client(), z)->rotation.z, k.rotation, 1e-3) << k.upright << " " << k.heading;
  }
}

TEST(ZorbletLook, BobsWhenHitAndPlucksOnceIn300ms) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Zorblet* z = w.constructed<Zorblet>();
  w.game.runFrames(2);
  Zorblet* c = w.on(w.client(), z);
  ASSERT_NE(c, nullptr);
  // The pluck sound's clock: the time of the last hit that played one.
  w.expectSoundPause(z, c, &Zorblet::lastPluckTime, [&] { EXPECT_GT(c->hitBounce.value, 0.0f); });
  // A killing hit on a client: no bob and no pluck (the death sound instead).
  w.game.runSeconds(1.0);
  const double last = c->lastPluckTime;
  const float before = c->hitBounce.value;
  w.clientKillingHit(c);
  EXPECT_EQ(c->lastPluckTime, last);
  EXPECT_EQ(c->hitBounce.value, before);
}

// The fire event makes one egg under one id at one place on every machine,
// from the position the wire carries.
TEST(ZorbletEggs, OneEggAlikeEverywhere) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  Zorblet* z = w.constructed<Zorblet>();
  w.game.runFrames(2);
  w.serverFire(z, 10.3f, 100.7f);
  w.game.runFrames(1);
  std::vector<Egg*> s = w.inLayer<Egg>(w.server());
  ASSERT_EQ(s.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    std::vector<Egg*> c = w.inLayer<Egg>(w.client(i));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->objectUID, s[0]->objectUID);
    EXPECT_EQ(c[0]->velocity.y, s[0]->velocity.y);
    EXPECT_EQ(c[0]->heading, s[0]->heading);
  }
  EXPECT_FLOAT_EQ(s[0]->heading, -HALF_PI);
  EXPECT_LE(s[0]->velocity.y, -50.0f);
  EXPECT_GE(s[0]->velocity.y, -100.0f);
  // Every machine started it where the wire put the zorblet, 10 below.
  const float x0 = s[0]->position.x;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(w.inLayer<Egg>(w.client(i))[0]->position.x, x0);
  EXPECT_NE(x0, 10.3f);
  EXPECT_NEAR(x0, 10.3f, 0.01f);
}

TEST(ZorbletEggs, ABurstOfEggsFromTheFireSchedule) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Zorblet* z = w.constructed<Zorblet>();
  w.as(w.server(), [&] {
    z->firstFireDelay = 0.5;
    z->minFireDelay = z->maxFireDelay = 100.0;
  });
  w.game.runSeconds(0.6);
  EXPECT_EQ(w.inLayer<Egg>(w.server()).size(), 1u);
  EXPECT_EQ(w.inLayer<Egg>(w.client()).size(), 1u);
}

// An egg launched straight down at 100 from y = 0 breaks between -266 and
// -250, about 2.5 s later; the clients show the splash.
TEST(EggFlight, BreaksNearTheBottom) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  // The ship is out of the way.
  Egg* egg = w.launchedEgg(350.0f, 0.0f, -HALF_PI, 100.0f);
  const int32_t id = egg->objectUID;
  const float breakAt = egg->breakHeight - 250.0f;
  EXPECT_GE(breakAt, -266.0f);
  EXPECT_LT(breakAt, -250.0f);
  const double start = w.game.time();
  double gone = 0.0;
  for (int f = 0; f < 300 && gone == 0.0; ++f) {
    w.game.runFrames(1);
    if (!w.server()->lookupObject(id)) gone = w.game.time() - start;
  }
  EXPECT_NEAR(gone, (0.0f - breakAt) / 100.0f, 0.05);
  w.game.runFrames(1);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  int splashes = 0;
  for (KezBase* c = w.layer(w.client(), GameController::BANNER_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
    if (dynamic_cast<EggBreak*>(c)) ++splashes;
  EXPECT_EQ(splashes, 1);
  EXPECT_EQ(w.layer(w.server(), GameController::BANNER_LAYER)->firstChild, nullptr);
}

TEST(EggFlight, HitsTheShipUnlessItIsExempt) {
  for (bool exempt : {false, true}) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    ASSERT_TRUE(w.untilFlying());
    w.game.runSeconds(1.5);
    PlayerObject* ship = w.ship(w.server());
    if (exempt) w.as(w.server(), [&] { ship->netSetFlag(1); });
    const Vector3 at = ship->position;
    Egg* egg = w.launchedEgg(at.x, at.y + 30.0f, -HALF_PI, 100.0f);
    const int32_t id = egg->objectUID;
    w.game.runSeconds(0.6);
    EXPECT_EQ(w.server()->lookupObject(id) == nullptr, !exempt) << exempt;
  }
}

// A client that joins later holds every zorblet with its hit points, skin and
// fire fields.
TEST(ZorbletLateJoin, TheCopyIsWhole) {
  EnemyWorld w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  // Planet 9 (on planet 12 every zorblet has the rare skin, which stays).
  w.onPlanet(9);
  std::vector<Zorblet*> all;
  for (int i = 0; i < 4; ++i) all.push_back(w.constructed<Zorblet>());
  w.as(w.server(), [&] { all[1]->setSkin(7); });
  w.serverHit(all[2], 100);
  w.game.runFrames(5);
  w.server()->maxNodes = 2;
  Client& late = w.game.addClient();
  for (int i = 0; i < 200 && !(late.root && w.on(&late, all[3])); ++i) w.game.frame();
  for (Zorblet* z : all) {
    Zorblet* c = w.on(&late, z);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hitPoints, z->hitPoints);
    EXPECT_EQ(c->skin, z->skin);
    EXPECT_EQ(c->minFireDelay, 3.0);
    EXPECT_EQ(c->maxFireDelay, 30.0);
    EXPECT_EQ(c->basePoints, z->basePoints);
    ASSERT_NE(c->getMovementDriver(), nullptr);
    EXPECT_EQ(c->firstShape()->objectUID, z->firstShape()->objectUID);
  }
  EXPECT_EQ(w.on(&late, all[2])->hitPoints, 900 - 100);
  EXPECT_EQ(w.on(&late, all[1])->skin, 7);
}

// The server's own code asking for an unknown skin is a fault of the
// program: the game stops with the fatal error, before sending it.
TEST(ZorbletHostile, AServerMadeUnknownSkinIsFatal) {
  for (int32_t bad : {25, -1}) {
    EXPECT_EXIT(
        {
          EnemyWorld w;
          if (!w.started) std::exit(3);
          Zorblet* z = w.constructed<Zorblet>();
          w.as(w.server(), [&] { z->setSkin(bad); });
          std::exit(4);
        },
        ::testing::ExitedWithCode(255), "Unknown skin\\.\n Function: Zorblet::updateSkinEnum\\(\\)")
        << bad;
  }
}

TEST(ZorbletHostile, SkinsAndLaunchesARefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Zorblet* z = w.constructed<Zorblet>();
  w.game.runFrames(2);
  Client* cl = w.client();
  Zorblet* mine = w.on(cl, z);
  ASSERT_NE(mine, nullptr);
  const int32_t skin = mine->skin;
  ASSERT_NO_FATAL_FAILURE(w.expectRefused<ZorbletSetSkinRPC>(z, &Zorblet::skin, {-1, 25, 1 << 30},
                                                             [skin](Zorblet* c) { EXPECT_EQ(c->skin, skin); }));
  auto deliver = [&](const std::function<void(Packet*)>& write) { return w.deliverFromServer(cl, write); };
  // The egg's launch on an enemy, the zorblet's construct twice.
  EXPECT_FALSE(w.deliverCall(EggLaunchRPC::classInfo.classId, z));
  const size_t objects = cl->objectCount();
  ZorbletConstructRPC again(z);
  EXPECT_FALSE(deliver([&](Packet* p) { w.server()->sendRPC(&again, p); }));
  EXPECT_EQ(cl->objectCount(), objects);
  EXPECT_EQ(cl->quitReason, 0);
}

// With its path run out, the variant flies at a player's ship by itself.
TEST(ZorbletVariantFlight, FliesAtTheShip) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  auto* z = w.make<ZorbletVariant>([](ZorbletVariant* v) { v->construct(); });
  w.as(w.server(), [&] { z->getMovementDriver()->setPlacement(Vector3(200, 250, 0), 0.0f, 0.0f); });
  w.game.runFrames(2);
  const Vector3 ship = w.ship(w.server())->position;
  auto distance = [&](const Vector3& p) { return std::hypot(p.x - ship.x, p.y - ship.y); };
  const float before = distance(z->getMovementDriver()->worldPosition);
  ASSERT_NE(z->getMovementDriver()->firstChild, nullptr);
  w.game.runSeconds(2.0);
  EXPECT_LT(distance(z->getMovementDriver()->worldPosition), before - 150.0f);
  auto* c = w.on(w.client(), z);
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->getMovementDriver()->worldPosition.x, z->getMovementDriver()->worldPosition.x, 3.0f);
}

// A zorblet that dies sheds one feather on each client at the richer
// detail: none at detail 0, none ever on the server.
TEST(ZorbletDeath, ShedsAFeatherOnClientsAtTheRicherDetail) {
  auto feathers = [](EnemyWorld& w, NetRole* r) {
    int n = 0;
    for (KezBase* c = w.layer(r, GameController::EFFECT_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      n += dynamic_cast<Feather*>(c) != nullptr;
    return n;
  };
  for (int detail : {1, 0}) {
    SCOPED_TRACE(detail);
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    setDetailLevelOption(detail);
    Zorblet* z = w.constructed<Zorblet>();
    w.game.runFrames(2);
    Zorblet* c = w.on(w.client(), z);
    ASSERT_NE(c, nullptr);
    const Vector3 at = c->position;
    w.serverHit(z, 100000);
    w.game.runFrames(1);
    EXPECT_EQ(feathers(w, w.server()), 0);
    ASSERT_EQ(feathers(w, w.client()), detail >= 1 ? 1 : 0);
    if (detail < 1) continue;
    for (KezBase* e = w.layer(w.client(), GameController::EFFECT_LAYER)->firstKezChild(); e; e = e->nextKezSibling())
      if (auto* f = dynamic_cast<Feather*>(e)) {
        EXPECT_NEAR(f->start.x, at.x, 1.0f);
        EXPECT_NEAR(f->start.y, at.y, 1.0f);
        // It drifts 25 to 50 units away.
        const float d = std::hypot(f->end.x - f->start.x, f->end.y - f->start.y);
        EXPECT_GE(d, 25.0f - 1e-3f);
        EXPECT_LT(d, 50.0f);
      }
  }
  setDetailLevelOption(1);
}
