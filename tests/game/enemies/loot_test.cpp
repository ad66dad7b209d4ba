// Enemy loot: the coin kinds' odds, the exclusive first kinds, the limits of
// power-ups and gifts by the number of players, the gifts' weapon types by
// planet, carried items, and the drop into the pickup layer on every machine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/KezRand.h"
#include "game/core/Global.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "support/EnemyWorld.h"

namespace {

// What one roll made, by class, with the types in order.
struct Made {
  // Each count comes from its own dynamic_cast, so an item is counted under every one of the four
  // classes it derives from; types gets the lootType of every Collectible in carrying order.
  int powerups = 0, gifts = 0, coins = 0, food = 0;
  std::vector<int32_t> types;
};

// Rolls on the server, then walks whatever the enemy carries; items carried before the roll are
// counted too, so each case uses a fresh enemy from w.plain.
Made roll(EnemyWorld& w, Enemy* e) {
  w.as(w.server(), [&] {
    // bExecutesOnClient is held at 0 for the roll, so rollLoot runs as the server.
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    e->rollLoot();
  });
  Made m;
  for (KezBase* c = e->getCarriedItems()->firstKezChild(); c; c = c->nextKezSibling()) {
    if (dynamic_cast<CollectiblePowerup*>(c)) ++m.powerups;
    if (dynamic_cast<CollectibleGift*>(c)) ++m.gifts;
    if (dynamic_cast<CollectibleCoin*>(c)) ++m.coins;
    if (dynamic_cast<CollectibleFood*>(c)) ++m.food;
    if (auto* item = dynamic_cast<Collectible*>(c)) m.types.push_back(item->lootType());
  }
  return m;
}

}  // namespace

TEST(LootRoll, CoinKindOdds) {
  kezSrand(12345);
  int counts[3] = {};
  const int n = 100000;
  // rollCoinType's result indexes counts directly, so the test expects it to be 0, 1 or 2.
  for (int i = 0; i < n; ++i) counts[Enemy::rollCoinType()] += 1;
  // The three odds are 45/64, 15/64 and 4/64, which sum to 1; with 100000 draws the sampling
  // spread is about 0.0015, well inside 0.01.
  EXPECT_NEAR(counts[0] / double(n), 0.703125, 0.01);
  EXPECT_NEAR(counts[1] / double(n), 0.234375, 0.01);
  EXPECT_NEAR(counts[2] / double(n), 0.0625, 0.01);
}

// Read from the table: with one player, one power-up already released stops both a power-up and a
// gift, a gift is still made with one released and refused with two; with two players, a power-up
// needs fewer than two released and a gift is still made with three.
TEST(LootRoll, LimitsByPlayers) {
  struct Case {
    const char* what;
    int players;
    int32_t released;  // gifts and power-ups released in the wave before
    int kind;          // rolled with chance 1, count `count`
    int32_t count;
    bool alsoGift;  // kind 1 with chance 1 as well
    int powerups, gifts;
  } cases[] = {
      {"one player, nothing released", 1, 0, 0, 1, true, 1, 0},
      {"one player, a power-up released: none, and no gift either", 1, 1, 0, 1, true, 0, 0},
      {"one player, two power-ups asked: the second held back", 1, 0, 0, 2, false, 1, 0},
      {"one player, a gift with one released", 1, 1, 1, 1, false, 0, 1},
      {"one player, gifts with two released", 1, 2, 1, 1, false, 0, 0},
      {"two players, three released: one more gift", 2, 3, 1, 2, false, 0, 1},
      {"two players, one released: a power-up", 2, 1, 0, 1, false, 1, 0},
      {"two players, two released: no power-up", 2, 2, 0, 1, false, 0, 0},
  };
  // One world per player count; the cases are filtered to it, so every case with that count runs
  // in the same world.
  for (int players : {1, 2}) {
    EnemyWorld w(players);
    ASSERT_TRUE(w.started);
    for (const Case& k : cases) {
      if (k.players != players) continue;
      Enemy* e = w.plain(100);
      // powerupsSpawned stands for the gifts and power-ups released in the wave before, and is set
      // before each roll.
      w.controller(w.server())->waveStats.powerupsSpawned = k.released;
      e->setLoot(k.kind, 1.0f, k.count);
      // With alsoGift, a power-up and a gift both have chance 1, yet the first case expects one
      // power-up and no gift.
      if (k.alsoGift) e->setLoot(1, 1.0f, 1);
      Made m = roll(w, e);
      EXPECT_EQ(m.powerups, k.powerups) << k.what;
      EXPECT_EQ(m.gifts, k.gifts) << k.what;
      // A frame between cases lets the world process the previous roll.
      w.game.runFrames(1);
    }
  }
}

TEST(LootRoll, KindsTypesAndTheExclusiveFirstThree) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  struct Case {
    const char* what;
    // Maps kind to (chance, count); std::map iterates by ascending kind, so setLoot is called in
    // kind order.
    std::map<int, std::pair<float, int32_t>> loot;
    std::vector<int32_t> types;  // in making order; -1 untyped
  } cases[] = {
      {"food kind 2", {{2, {1.0f, 1}}}, {1}},
      {"coins of kind 4", {{4, {1.0f, 3}}}, {2, 2, 2}},
      {"foods 6, 7, 8, 10", {{6, {1.0f, 1}}, {7, {1.0f, 1}}, {8, {1.0f, 1}}, {10, {1.0f, 1}}}, {8, 7, 6, 0}},
      {"food then a coin: kind 2 stops kinds 0 and 1 only", {{2, {1.0f, 1}}, {4, {1.0f, 1}}}, {1, 2}},
      {"kind 0 with count 0 still ends the first three", {{0, {1.0f, 0}}, {1, {1.0f, 1}}, {2, {1.0f, 1}}}, {}},
      {"kind 3 makes nothing and ends them", {{3, {1.0f, 2}}, {4, {1.0f, 1}}}, {2}},
      {"a chance of 0 is never rolled", {{4, {0.0f, 1}}}, {}},
  };
  for (const Case& k : cases) {
    Enemy* e = w.plain(100);
    for (const auto& [kind, v] : k.loot) e->setLoot(kind, v.first, v.second);
    // Reset so the release limits never block these rolls.
    w.controller(w.server())->waveStats.powerupsSpawned = 0;
    Made m = roll(w, e);
    EXPECT_EQ(m.types, k.types) << k.what;
  }
  // Kind 9 with count 5: five foods of types 2 to 5, each drawn.
  Enemy* e = w.plain(100);
  // Kind 9 with count 5 gives five foods, each with a type drawn between 2 and 5 inclusive.
  e->setLoot(9, 1.0f, 5);
  Made m = roll(w, e);
  ASSERT_EQ(m.food, 5);
  for (int32_t t : m.types) {
    EXPECT_GE(t, 2);
    EXPECT_LE(t, 5);
  }
}

TEST(LootRoll, PowerupOrGiftNeverBoth) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  kezSrand(7);
  int powerups = 0, gifts = 0;
  for (int i = 0; i < 200; ++i) {
    Enemy* e = w.plain(100);
    // Power-up at 0.3 and gift at 1.0, yet exactly one appears per roll, so about 70% of rolls
    // give the gift.
    e->setLoot(0, 0.3f, 1);
    e->setLoot(1, 1.0f, 1);
    w.controller(w.server())->waveStats.powerupsSpawned = 0;
    Made m = roll(w, e);
    EXPECT_EQ(m.powerups + m.gifts, 1);
    powerups += m.powerups;
    gifts += m.gifts;
    // Destroyed on the server so the world does not fill with 200 enemies.
    w.as(w.server(), [&] { w.root(w.server())->destroyObject(e); });
  }
  // Over 200 rolls the spread of the share is about 0.03, so 0.1 is roughly three spreads.
  EXPECT_NEAR(powerups / 200.0, 0.3, 0.1);
  EXPECT_NEAR(gifts / 200.0, 0.7, 0.1);
}

TEST(LootRoll, GiftTypesByPlanet) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    int32_t planet;
    bool unlocked;
    int32_t highest;
  } cases[] = {{0, false, 2}, {1, false, 2}, {2, false, 3}, {3, false, 4}, {4, false, 5},
               {6, false, 5}, {4, true, 5},  {5, true, 6},  {6, true, 6}};
  ProfileData& profile = global->profiles.getCurrentProfile();
  // enabled[4] is changed by the cases and restored at the end so later tests see the profile as
  // it was.
  const int32_t keptEnabled = profile.enabled[4];
  for (auto k : cases) {
    w.controller(w.server())->planet = k.planet;
    profile.enabled[4] = k.unlocked ? 1 : 0;
    int32_t got = -1;
    // highestGiftType is read as the server, whose controller holds the planet just set.
    w.as(w.server(), [&] { got = Enemy::highestGiftType(); });
    EXPECT_EQ(got, k.highest) << k.planet << " " << k.unlocked;
  }
  profile.enabled[4] = keptEnabled;
  // Every gift type is drawn, none above the highest.
  w.controller(w.server())->planet = 3;
  std::map<int32_t, int> seen;
  for (int i = 0; i < 60; ++i) {
    Enemy* e = w.plain(100);
    e->setLoot(1, 1.0f, 1);
    w.controller(w.server())->waveStats.powerupsSpawned = 0;
    for (int32_t t : roll(w, e).types) seen[t] += 1;
    w.as(w.server(), [&] { w.root(w.server())->destroyObject(e); });
  }
  // On planet 3 the highest type is 4; 60 rolls must show five distinct types, the largest being
  // 4.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.rbegin()->first, 4);
}

// The dying enemy's items reach the pickup layer on every machine; one that
// already carries an item rolls nothing.
TEST(LootDrop, CarriedItemsGoToThePickups) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Enemy* e = w.plain(100);
  e->setLoot(4, 1.0f, 3);
  CollectibleFood* food = nullptr;
  w.as(w.server(), [&] {
    food = new CollectibleFood();
    // The food is registered, spawned and activated on the server before being carried, so clients
    // get a copy.
    w.server()->registerObject(food, 0);
    food->spawn(5, Vector3(0, 100, 0));
    food->netActivate();
    e->carryItem(food);
  });
  w.game.runFrames(2);
  // After two frames the client's copy of the food sits under the client enemy's carried-items
  // node.
  EXPECT_EQ(w.on(w.client(), food)->kezParent(), w.on(w.client(), e)->getCarriedItems());
  // A snapshot, so coinsSpawned can be compared after each death.
  const CareerStats before = w.controller(w.server())->waveStats;
  w.serverHit(e, 1000);
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) {
    KezBase* pickups = w.layer(r, GameController::PICKUP_LAYER);
    // Only the food is there: the three coins of kind 4 were never rolled.
    ASSERT_EQ(pickups->count(), 1u);
    EXPECT_EQ(pickups->firstKezChild()->objectUID, food->objectUID);
  }
  EXPECT_EQ(w.controller(w.server())->waveStats.coinsSpawned, before.coinsSpawned);

  // Without carried items the roll makes the coins, on the server's word.
  Enemy* f = w.plain(100);
  f->setLoot(4, 1.0f, 3);
  w.serverHit(f, 1000);
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) {
    // 4 is the three new coins plus the food still lying from the first enemy.
    EXPECT_EQ(w.layer(r, GameController::PICKUP_LAYER)->count(), 4u);
    EXPECT_EQ(w.controller(r)->waveStats.coinsSpawned, before.coinsSpawned + 3);
  }
}

TEST(LootHostile, CarryingWhatIsNoCollectible) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Enemy* e = w.plain(100);
  Enemy* other = w.plain(100);
  w.game.runFrames(2);
  Client* cl = w.client();
  // Another enemy, nullptr and the carried-items node itself are each sent as the item to carry.
  for (KezBase* item : {static_cast<KezBase*>(other), static_cast<KezBase*>(nullptr), e->getCarriedItems()}) {
    EnemyCarryItemRPC m(e, item);
    Packet out(8192);
    w.as(w.server(), [&] { w.server()->sendRPC(&m, &out); });
    // Rebuilt from the raw bytes, so the client reads the packet as it would come off the wire.
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(cl, [&] { cl->processPacket(in.get()); });
    EXPECT_TRUE(in->failed());
    // Each refused packet must leave the client's carried items empty.
    EXPECT_EQ(w.on(cl, e)->getCarriedItems()->firstChild, nullptr);
  }
  // A quitReason of 0 means that even after three refused packets the client is not disconnected.
  EXPECT_EQ(cl->quitReason, 0);
}
