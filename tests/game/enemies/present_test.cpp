// Presents: 100 hit points everywhere, coins by size, the drift and the turn,
// the lid over the box, removal once out of view moving outwards, the coins
// a shot present drops, and the recipes a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/KezRand.h"
#include "game/core/GameMath.h"
#include "game/enemies/Present.h"
#include "game/weapons/CollectibleCoin.h"
#include "support/EngineEnemyWorld.h"
#include "support/Angles.h"

namespace {

Present* present(EnemyWorld& w, float x, float y, float speed, float heading, float size) {
  return w.make<Present>([&](Present* p) { p->construct(x, y, 0.0f, speed, heading, size); });
}

int coinsIn(EnemyWorld& w, NetRole* r) {
  int n = 0;
  for (KezBase* c = w.layer(r, GameController::PICKUP_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
    n += dynamic_cast<CollectibleCoin*>(c) != nullptr;
  return n;
}
}  // namespace

TEST(PresentSetUp, CoinsBySizeAndTheSameHitPointsEverywhere) {
  const struct {
    float size;
    int32_t coins;
  } table[] = {{1.0f, 5}, {0.25f, 1}, {0.625f, 3}, {0.1f, 1}, {1.5f, 5}, {0.35f, 1}, {0.8f, 3}};
  for (auto k : table) EXPECT_EQ(Present::coinsForScale(k.size), k.coins) << k.size;
  for (int players : {1, 3}) {
    EnemyWorld w(players);
    ASSERT_TRUE(w.started);
    for (int32_t planet : {1, 7}) {
      w.onPlanet(planet);
      for (float size : {1.0f, 0.25f}) {
        Present* p = present(w, 0.0f, 0.0f, 0.0f, 0.0f, size);
        w.game.runFrames(1);
        for (NetRole* r : w.game.roles()) {
          Present* c = w.on(r, p);
          ASSERT_NE(c, nullptr);
          EXPECT_EQ(c->hitPoints, 100);
          EXPECT_EQ(c->basePoints, 1000);
          EXPECT_FLOAT_EQ(c->lootChance[5], 1.0f);
          EXPECT_EQ(c->lootCount[5], size == 1.0f ? 5 : 1);
          EXPECT_FLOAT_EQ(c->lootChance[0], 1.0f / 60.0f);
          EXPECT_FLOAT_EQ(c->lootChance[1], 1.0f / 30.0f);
          EXPECT_FLOAT_EQ(c->firstShape()->radius, 48.0f * size);
          EXPECT_FLOAT_EQ(c->scale.x, size);
        }
      }
    }
  }
}

// The constructor's local draws come in a fixed order: the spin's size, its
// sign, the angle, the box colour, the lid colour.
TEST(PresentSetUp, LocalDrawsInOrder) {
  kezSrand(77);
  const float r = float(kezRand()) / 32768.0f;
  const int sign = kezRand() % 2;
  const float tilt = float(kezRand()) / 32768.0f;
  const uint32_t box = randomBrightColor();
  const uint32_t top = randomBrightColor();
  kezSrand(77);
  Present p;
  EXPECT_FLOAT_EQ(p.spin, (sign ? 1.0f : -1.0f) * (r + 1.0f) * 0.25f);
  EXPECT_FLOAT_EQ(p.rotation.z, tilt * HALF_PI - HALF_PI / 2.0f);
  EXPECT_EQ(p.colour, box);
  EXPECT_EQ(p.lid.colour, top);
  EXPECT_GE(std::fabs(p.spin), 0.25f);
  EXPECT_LT(std::fabs(p.spin), 0.5f);
}

TEST(PresentFlight, DriftsTurnsAndLaysTheLidOverTheBox) {
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  Present* p = present(w, -100.0f, 0.0f, 50.0f, 0.0f, 0.5f);
  w.game.runFrames(1);
  Present* c = w.on(w.client(), p);
  ASSERT_NE(c, nullptr);
  const float x0 = p->position.x, angle0 = c->rotation.z, serverAngle = p->rotation.z;
  w.game.runSeconds(2.0);
  EXPECT_NEAR(p->position.x - x0, 100.0f, 1.0f);
  EXPECT_NEAR(c->position.x, p->position.x, 1.0f);
  EXPECT_NEAR(std::fabs(c->rotation.z - angle0), 2.0f * std::fabs(c->spin), 0.05f);
  EXPECT_EQ(p->rotation.z, serverAngle);  // the turn is the clients' look
  EXPECT_EQ(c->lid.position.x, c->position.x);
  EXPECT_EQ(c->lid.rotation.z, c->rotation.z);
  EXPECT_FLOAT_EQ(c->lid.scale.x, 0.5f);
  ASSERT_NE(c->lid.image, nullptr);
  EXPECT_NE(c->lid.image, c->image);
}

TEST(PresentFlight, RemovedOnlyWhenLeavingTheField) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  w.expectFlightsEnd(
      {
          {-550.0f, 0.0f, 100.0f, 0.0f, false},    {0.0f, 450.0f, 100.0f, -HALF_PI, false},
          {0.0f, -450.0f, 100.0f, -HALF_PI, true}, {550.0f, 0.0f, 0.0f, 0.0f, true},
          {550.0f, 100.0f, 100.0f, HALF_PI, true}, {0.0f, 0.0f, 100.0f, 0.0f, false},
      },
      [&](const EnemyWorld::Flight& k) { return present(w, k.x, k.y, k.speed, k.heading, 0.5f); });
}

// Shot down, a present of size 1 drops five coins and one of 0.25 one, on
// every machine.
TEST(PresentLoot, ShotPresentsSpillTheirCoins) {
  const struct {
    float size;
    int coins;
  } cases[] = {{1.0f, 5}, {0.25f, 1}};
  for (auto k : cases) {
    EnemyWorld w(2);
    ASSERT_TRUE(w.started);
    Present* p = present(w, 0.0f, 100.0f, 0.0f, 0.0f, k.size);
    w.game.runFrames(2);
    // The other kinds' chances are small: make the coins the only loot.
    for (NetRole* r : w.game.roles())
      if (Present* c = w.on(r, p)) c->lootChance[0] = c->lootChance[1] = 0.0f;
    w.serverHit(p, 1000);
    w.game.runFrames(3);
    for (NetRole* r : w.game.roles()) EXPECT_EQ(coinsIn(w, r), k.coins) << k.size << " " << w.game.label(r);
  }
}

// A size of 0 or less would make a present with no sphere and no coins: the
// call is dropped on every machine.
TEST(PresentHostile, SizesOfZeroOrLessAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  for (float size : {0.0f, -0.5f, -1e-9f, -std::numeric_limits<float>::infinity()}) {
    // Unbuilt, it stays where a new enemy starts, above the field, and the
    // server soon removes it: each machine is asked at once.
    Present* p = present(w, 0.0f, 0.0f, 10.0f, 0.0f, size);
    EXPECT_EQ(p->motion.get(), nullptr) << size;
    EXPECT_EQ(p->hitPoints, 0);
    const int32_t id = p->objectUID;
    w.game.runFrames(1);
    if (auto* c = dynamic_cast<Present*>(w.client()->lookupObject(id))) {
      EXPECT_EQ(c->motion.get(), nullptr) << size;
      EXPECT_EQ(c->hitPoints, 0);
    }
  }
}
