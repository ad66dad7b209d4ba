// Pickups: who touches what (the server's list order, reservations, exempt
// ships, the strict margin), what coins, food, gifts and power-ups give, the
// shared start draws, the bounces, the animation's frames, the weapon levels
// and the removal of falling pickups below the view.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "game/core/GameField.h"
#include "game/core/Global.h"
#include "game/net/Packet.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/HitSphere.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "support/ShotGame.h"

namespace {

// Adds helpers to the shot game that make each kind of pickup on the server and find where a
// ship's sphere is.
struct PickupGame : ShotGame {
  explicit PickupGame(const HeadlessGame::Options& o = options()) : ShotGame(o) {}

  // A pickup made by the server as the loot roll makes it, in the pickup
  // layer; `spawnIt` runs its spawn call.
  template <class T>
  T* make(const std::function<void(T*)>& spawnIt) {
    // Runs as the server with bExecutesOnClient held at 0 for the scope; the spawn call comes
    // before netActivate and before the pickup joins the pickup layer. The server's object is
    // returned, so a client's copy must be found by objectUID.
    T* item = nullptr;
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      item = new T();
      server()->registerObject(item, 0);
      spawnIt(item);
      item->netActivate();
      layer(server(), GameController::PICKUP_LAYER)->netAddChild(item);
    });
    return item;
  }
  CollectibleCoin* coin(int32_t type, const Vector3& at) {
    return make<CollectibleCoin>([&](CollectibleCoin* c) { c->spawn(type, at); });
  }
  CollectibleFood* food(int32_t type, const Vector3& at) {
    return make<CollectibleFood>([&](CollectibleFood* c) { c->spawn(type, at); });
  }
  CollectibleGift* gift(int32_t type, const Vector3& at) {
    return make<CollectibleGift>([&](CollectibleGift* c) { c->spawn(type, at); });
  }
  CollectiblePowerup* powerup(const Vector3& at) {
    return make<CollectiblePowerup>([&](CollectiblePowerup* c) { c->spawn(at); });
  }
  // Where client i's ship's sphere is on the server.
  Vector3 shipAt(int i = 0) { return ship(server(), i)->firstShape()->position; }
  // Ids, not pointers: the server's object may be deleted by then.
  bool alive(NetRole* r, int32_t id) { return r->lookupObject(id) != nullptr; }
};

// The same on the stand-in data, so pickups have their pictures and bounds.
struct EnginePickupGame : DataSandbox, PickupGame {
  // DataSandbox is listed first, so as a base it is built before PickupGame and its engine
  // options.
  EnginePickupGame() : PickupGame(EngineShotGame::engineOptions()) {}
};

}  // namespace

// Each case puts the pickup on ship 0's sphere; two frames later every role must have lost it and
// show the table's gains, e.g. food 1 adds 1000 points and 10 food, while a coin adds 1 to
// coinsCollected and no food.
TEST(Pickups, CoinsAndFoodGiveTheirKindsPointsAndFoodOnEveryMachine) {
  struct Case {
    const char* what;
    bool isFood;
    int32_t type;
    int32_t points, food;
  } cases[] = {
      {"coin 0", false, 0, 100, 0},     {"coin 1", false, 1, 1000, 0},    {"coin 2", false, 2, 10000, 0},
      {"food 0", true, 0, 100, 1},      {"food 1", true, 1, 1000, 10},    {"food 4", true, 4, 800, 1},
      {"food 5", true, 5, 1600, 2},     {"food 8", true, 8, 12800, 5},
  };
  PickupGame w;
  ASSERT_TRUE(w.flying);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Baselines come from the server before each case, since earlier cases already raised them, so
    // every role must agree with the server when a case starts.
    const int32_t score = w.player(w.server())->score, food = w.player(w.server())->food;
    const int32_t coins = w.stats(w.server()).coinsCollected, eaten = w.stats(w.server()).foodCollected;
    Collectible* item = c.isFood ? static_cast<Collectible*>(w.food(c.type, w.shipAt()))
                                 : static_cast<Collectible*>(w.coin(c.type, w.shipAt()));
    const int32_t id = item->objectUID;
    w.game.frame();
    w.game.frame();
    for (NetRole* r : w.game.roles()) {
      SCOPED_TRACE(w.game.label(r));
      EXPECT_FALSE(w.alive(r, id));
      EXPECT_EQ(w.player(r)->score, score + c.points);
      EXPECT_EQ(w.player(r)->food, food + c.food);
      EXPECT_EQ(w.stats(r).coinsCollected, coins + (c.isFood ? 0 : 1));
      EXPECT_EQ(w.stats(r).foodCollected, eaten + c.food);
    }
  }
}

TEST(Pickups, TheKindTablesSetLookAndCounters) {
  PickupGame w;
  ASSERT_TRUE(w.flying);
  // Every pickup in this test is placed here, so what changes is the counters and looks, not a
  // ship's score.
  const Vector3 away(0.0f, 250.0f, 0.0f);
  struct CoinCase {
    int32_t type;
    uint32_t colour;
    float scale;
  } coins[] = {{0, 0xFFCE6504, 0.6f}, {1, 0xFFC0C0C0, 0.8f}, {2, 0xFFFAD156, 1.0f}};
  for (const CoinCase& c : coins) {
    CollectibleCoin* coin = w.coin(c.type, away);
    EXPECT_EQ(coin->colour, c.colour) << c.type;
    EXPECT_FLOAT_EQ(coin->scale.x, c.scale) << c.type;
  }
  // Three coins make coinsSpawned 3, so the count starts at 0 here; foodSpawned instead rises by
  // each kind's food value, 10 for kind 1 and 5 for kind 8, as in the table above.
  EXPECT_EQ(w.stats(w.server()).coinsSpawned, 3);
  const int32_t released = w.stats(w.server()).foodSpawned;
  w.food(1, away);
  w.food(8, away);
  EXPECT_EQ(w.stats(w.server()).foodSpawned, released + 10 + 5);
  static const uint32_t BOX[] = {0xFFC00000, 0xFF00C000, 0xFFFF8000, 0xFF0040FF, 0xFF00C0C0, 0xFFC000C0, 0xFF808080};
  static const uint32_t BOW[] = {0xFFFF4000, 0xFF80FF00, 0xFFFFFF00, 0xFF0080FF, 0xFFC0FFFF, 0xFFFF80FF, 0xFF404040};
  for (int32_t t = 0; t <= 6; ++t) {
    CollectibleGift* gift = w.gift(t, away);
    EXPECT_EQ(gift->colour, BOX[t]) << t;
    EXPECT_EQ(gift->bow.colour, BOW[t]) << t;
  }
  w.powerup(away);
  // Seven gifts and one power-up give 8, so gifts are counted as power-ups too.
  EXPECT_EQ(w.stats(w.server()).powerupsSpawned, 8);
  // One frame replicates the spawns; the client's counters must then equal the server's.
  w.game.frame();
  EXPECT_EQ(w.stats(w.client()).coinsSpawned, 3);
  EXPECT_EQ(w.stats(w.client()).foodSpawned, w.stats(w.server()).foodSpawned);
  EXPECT_EQ(w.stats(w.client()).powerupsSpawned, 8);
}

TEST(Pickups, StartDrawsAreTheSameOnEveryMachine) {
  PickupGame w;
  ASSERT_TRUE(w.flying);
  const Vector3 at(0.0f, 200.0f, 0.0f);
  std::vector<Collectible*> made = {w.coin(0, at), w.food(3, at), w.gift(1, at), w.powerup(at), w.coin(2, at)};
  w.game.frame();
  auto velocityOf = [](KezBase* o) {
    if (auto* c = dynamic_cast<CollectibleCoin*>(o)) return c->velocity;
    if (auto* c = dynamic_cast<CollectibleFood*>(o)) return c->velocity;
    if (auto* c = dynamic_cast<CollectibleGift*>(o)) return c->velocity;
    return dynamic_cast<CollectiblePowerup*>(o)->velocity;
  };
  for (Collectible* item : made) {
    KezBase* copy = w.client()->lookupObject(item->objectUID);
    ASSERT_NE(copy, nullptr);
    // The client ran the same spawn with the same draws: its start velocity
    // is the server's, exactly (not the 16-bit copy).
    const Vector3 s = velocityOf(item), c = velocityOf(copy);
    EXPECT_EQ(s.x, c.x) << item->getClassInfo()->name;
    EXPECT_EQ(s.y, c.y) << item->getClassInfo()->name;
  }
  // Burst speeds lie in [100, 300), falls in [50, 100).
  const Vector3 v = velocityOf(made[0]);
  const float speed = std::sqrt(v.x * v.x + v.y * v.y);
  // The lower bound sits a little under 100 to allow for rounding in the square root.
  EXPECT_GE(speed, 99.99f);
  EXPECT_LT(speed, 300.0f);
  // made[2] is the gift; only its downward speed is checked.
  EXPECT_LE(velocityOf(made[2]).y, -50.0f);
  EXPECT_GT(velocityOf(made[2]).y, -100.0f);
}

TEST(Pickups, BurstPickupsBounceOffTheFloorAndTheSides) {
  PickupGame w;
  ASSERT_TRUE(w.flying);
  // One tick at dt 0.015 adds 256 × 0.015 = 3.84 of fall, so 300 down becomes 303.84 and rebounds
  // at half, 151.92; starting at -95.16 it reaches -99 and rebounds at 49.5, slow enough that the
  // coin is removed.
  const double dt = 0.015;
  struct Case {
    const char* what;
    Vector3 from, velocity;
    bool removed;
    float afterX, afterY;  // velocity right after the bounce (NaN: none expected)
  } cases[] = {
      {"300 down comes back at 150 and stays", Vector3(300.0f, -249.0f, 0.0f), Vector3(0.0f, -300.0f, 0.0f), false,
       0.0f, 0.5f * (300.0f + 256.0f * float(dt))},
      {"99 down comes back at 49.5 and is removed", Vector3(300.0f, -249.9f, 0.0f),
       Vector3(0.0f, -99.0f + 256.0f * float(dt), 0.0f), true, 0.0f, 49.5f},
      {"right past the left edge is not reflected", Vector3(-401.0f, 200.0f, 0.0f), Vector3(50.0f, 0.0f, 0.0f), false,
       NAN, NAN},
      {"left past the left edge is reflected", Vector3(-399.5f, 200.0f, 0.0f), Vector3(-50.0f, 0.0f, 0.0f), false,
       50.0f, NAN},
      {"right past the right edge is reflected", Vector3(399.5f, 200.0f, 0.0f), Vector3(50.0f, 0.0f, 0.0f), false,
       -50.0f, NAN},
  };
  // At the sides only outward motion is reflected: a coin already past the left edge but moving
  // right keeps its velocity.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CollectibleCoin* coin = w.coin(0, c.from);
    w.as(w.server(), [&] {
      coin->setPosition(c.from.x, c.from.y, 0.0f);
      coin->velocity = c.velocity;
    });
    const Vector3 before = coin->velocity;
    bool gone = false;
    w.as(w.server(), [&] {
      // A single server tick does both the move and the bounce, and sets deleteMe when the coin is
      // removed.
      coin->tick(0.0, dt);
      gone = coin->deleteMe != 0;
    });
    EXPECT_EQ(gone, c.removed);
    // The server keeps the values its sync carries (16-bit floats).
    if (!std::isnan(c.afterX)) {
      EXPECT_NEAR(coin->velocity.x, c.afterX, 0.1);
    }
    if (!std::isnan(c.afterY)) {
      EXPECT_NEAR(coin->velocity.y, c.afterY, 0.1);
    }
    // With no bounce expected, the x velocity must be exactly what it was before the tick.
    if (std::isnan(c.afterX) && std::isnan(c.afterY)) {
      EXPECT_EQ(coin->velocity.x, before.x);
    }
    // Clearing the layer and running a frame leaves no coin behind for the next case.
    w.as(w.server(), [&] { w.layer(w.server(), GameController::PICKUP_LAYER)->netDeleteChildren(); });
    w.game.frame();
  }
}

TEST(Pickups, AClientSeesABounceThroughTheSync) {
  PickupGame w;
  ASSERT_TRUE(w.flying);
  CollectibleCoin* coin = w.coin(1, Vector3(-300.0f, 0.0f, 0.0f));
  // The sync puts the server's coin near the floor moving down at 300; frames then run, at most
  // 20, until its y velocity turns upward.
  w.as(w.server(), [&] { coin->sync(Vector3(-300.0f, -240.0f, 0.0f), Vector3(0.0f, -300.0f, 0.0f)); });
  w.game.frame();
  auto* copy = dynamic_cast<CollectibleCoin*>(w.client()->lookupObject(coin->objectUID));
  ASSERT_NE(copy, nullptr);
  for (int i = 0; i < 20 && coin->velocity.y < 0.0f; ++i) w.game.frame();
  ASSERT_GT(coin->velocity.y, 0.0f);
  // The client takes the sync and moves on by the same rule: it runs one
  // step of its own after the server's, never a bounce of its own.
  const float step = 256.0f * 0.015f;
  // 3.84 is one fall step of 256 over 0.015, and the client's position is one step of its own
  // velocity past the server's.
  EXPECT_NEAR(copy->velocity.y, coin->velocity.y - step, 0.2f);
  EXPECT_NEAR(copy->position.y, coin->position.y + 0.015f * copy->velocity.y, 0.2f);
}

TEST(Pickups, TheAnimationNeverShowsTheLastFrame) {
  // Probe only makes the coin's frameAt callable from the test.
  struct Probe : CollectibleCoin {
    static int32_t at(float phase, int32_t count) { return frameAt(phase, count); }
  };
  struct Case {
    float phase;
    int32_t count, frame;
  } cases[] = {{0.0f, 12, 0},  {0.5f, 12, 5}, {0.9999f, 12, 10}, {0.99999994f, 12, 10},
               {0.9f, 8, 6},   {0.0f, 1, 0},  {0.7f, 0, 0},       {NAN, 8, 0}};
  // The frame is phase × (count - 1) rounded down: 0.5 of 12 gives 5.5, so 5, and 0.9 of 8 gives
  // 6.3, so 6; a count of 0 or 1 and a NaN phase give frame 0.
  for (const Case& c : cases) EXPECT_EQ(Probe::at(c.phase, c.count), c.frame) << c.phase << " of " << c.count;
}

// A gift of the ship's own type raises the level by one, staying at INT_MAX at the top, and a gift
// of another type switches to that type at the same level; the power-up cases keep the type and
// raise the level by one. Going from 19 to 20 adds the bonus (3, 0).
TEST(Pickups, GiftsAndPowerupsRaiseTheWeaponWithTheirBonuses) {
  struct Case {
    const char* what;
    bool gift;
    int32_t giftType;
    int32_t shipType, shipLevel;
    int32_t type, level;
    std::vector<std::pair<int32_t, int32_t>> bonuses;  // code, value in order
  } cases[] = {
      {"gift of the own type 19 to 20", true, 0, 0, 19, 0, 20, {{3, 0}, {4, 0}}},
      {"gift of the own type 20 to 21", true, 0, 0, 20, 0, 21, {{4, 0}}},
      {"gift of another type keeps the level", true, 6, 1, 7, 6, 7, {{4, 6}}},
      {"gift of the own type at the top of the range", true, 3, 3, INT_MAX, 3, INT_MAX, {{4, 3}}},
      {"power-up 19 to 20", false, 0, 1, 19, 1, 20, {{5, 20}, {3, 0}}},
      {"power-up 20 to 21", false, 0, 1, 20, 1, 21, {{5, 21}}},
      {"power-up 3 to 4", false, 0, 6, 3, 6, 4, {{5, 4}}},
  };
  PickupGame w;
  ASSERT_TRUE(w.flying);
  // The hook lambda captures nothing, so it reaches the case's list through this static pointer.
  static std::vector<std::pair<int32_t, int32_t>>* given = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ship's weapon is set on the server, and one frame lets the clients see it before the
    // pickup comes.
    w.as(w.server(), [&] { w.ship(w.server())->setWeapon(c.shipType, c.shipLevel); });
    w.game.frame();
    const int32_t collected = w.stats(w.server()).powerupsCollected;
    std::vector<std::pair<int32_t, int32_t>> seen;
    given = &seen;
    PlayerInfo::bonusGiven = [](PlayerInfo*, int32_t code, int32_t value) {
      if (given) given->push_back({code, value});
    };
    if (c.gift) w.gift(c.giftType, w.shipAt());
    else w.powerup(w.shipAt());
    w.game.frame();
    w.game.frame();
    // The hook is unset after the two frames so later cases and tests record nothing.
    PlayerInfo::bonusGiven = nullptr;
    given = nullptr;
    for (NetRole* r : w.game.roles()) {
      SCOPED_TRACE(w.game.label(r));
      EXPECT_EQ(w.ship(r)->getWeaponType(), c.type);
      EXPECT_EQ(w.ship(r)->getWeaponLevel(), c.level);
      EXPECT_EQ(w.stats(r).powerupsCollected, collected + 1);
    }
    // Each machine gives the bonuses in the same order: the server's list
    // is the first half of what every role saw.
    ASSERT_EQ(seen.size(), 2 * c.bonuses.size());
    for (size_t i = 0; i < c.bonuses.size(); ++i) {
      EXPECT_EQ(seen[i], c.bonuses[i]) << i;
      EXPECT_EQ(seen[i + c.bonuses.size()], c.bonuses[i]) << i;
    }
  }
}

TEST(Pickups, AFallingGiftIsRemovedOnlyOnceOffTheView) {
  EnginePickupGame w;
  ASSERT_TRUE(w.flying);
  CollectibleGift* gift = w.gift(0, Vector3(-300.0f, -280.0f, 0.0f));
  w.game.frame();
  // Below the bottom edge while its picture still reaches into the view.
  bool removed = false;
  w.as(w.server(), [&] {
    gift->setPosition(-300.0f, -GameField::HALF_HEIGHT - 1.0f, 0.0f);
    // A tick of 0 leaves the gift where it was put, so only the position decides removal.
    gift->tick(0.0, 0.0);
    removed = gift->deleteMe != 0;
  });
  const float reach = gift->radius;
  // The radius must exceed 1 for the first position to still overlap the view.
  ASSERT_GT(reach, 1.0f);
  EXPECT_FALSE(removed);
  w.as(w.server(), [&] {
    // Two units further below the edge than the radius, no part of the picture is in view.
    gift->setPosition(-300.0f, -GameField::HALF_HEIGHT - reach - 2.0f, 0.0f);
    gift->tick(0.0, 0.0);
    removed = gift->deleteMe != 0;
  });
  EXPECT_TRUE(removed);
}

TEST(Pickups, TheServerDecidesWhoTouchesWhat) {
  // Two clients on LAN; both ships must be flying, then 1.5 seconds pass before the checks.
  PickupGame w(WorldGame::options(2, NetRole::GAME_LAN));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying(0));
  ASSERT_TRUE(w.untilFlying(1));
  w.game.runSeconds(1.5);
  auto score = [&](NetRole* r, int i) { return w.player(r, i)->score; };
  // Both ships at one place: the first sphere in the server's list collects.
  w.as(w.server(), [&] {
    // Ship 1 is warped onto ship 0, and half a second later their spheres must be within 0.5 in x.
    w.ship(w.server(), 1)->warpTo(w.ship(w.server(), 0)->serverPos);
  });
  w.game.runSeconds(0.5);
  const Vector3 both = w.shipAt(0);
  ASSERT_NEAR(w.shipAt(1).x, both.x, 0.5f);
  const int32_t s0 = score(w.server(), 0), s1 = score(w.server(), 1);
  w.coin(1, both);
  w.game.frame();
  w.game.frame();
  for (NetRole* r : w.game.roles()) {
    SCOPED_TRACE(w.game.label(r));
    // The sum rises by exactly 1000, the value of coin 1, so only one ship collected it.
    EXPECT_EQ(score(r, 0) + score(r, 1), s0 + s1 + 1000);
  }
  GameController* gc = w.controller(w.server());
  HitSphere* firstInList = nullptr;
  // The first GameObjectShapeProxy among playerTargets' children gives the sphere checked first;
  // its owner must be the one that scored.
  for (KezBase* c = gc->playerTargets.firstKezChild(); c && !firstInList; c = c->nextKezSibling())
    if (auto* p = dynamic_cast<GameObjectShapeProxy*>(c)) firstInList = p->getShape();
  ASSERT_NE(firstInList, nullptr);
  const int first = firstInList->getOwnerObject() == w.ship(w.server(), 0) ? 0 : 1;
  EXPECT_EQ(score(w.server(), first), (first ? s1 : s0) + 1000);

  // A power-up reserved for the second player passes the first one's ship,
  // shows that player's halo, and is collected only by the second.
  CollectiblePowerup* atom = nullptr;
  w.as(w.server(), [&] {
    // Ship 1 moves to x 200 at its own height, away from the power-up made at ship 0.
    w.ship(w.server(), 1)->warpTo(Vector3(200.0f, w.ship(w.server(), 1)->serverPos.y, 0.0f));
  });
  w.game.runSeconds(0.5);
  atom = w.powerup(w.shipAt(0));
  w.as(w.server(), [&] {
    // The reservation is set with the server-side flag held, as in make.
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    atom->setTarget(w.player(w.server(), 1));
  });
  w.game.frame();
  w.game.frame();
  auto* copy = dynamic_cast<CollectiblePowerup*>(w.client(0)->lookupObject(atom->objectUID));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getTarget(), w.player(w.client(0), 1));
  EXPECT_EQ(copy->halo.colour, w.player(w.client(0), 1)->playerID2color());
  // Nothing is collected though the power-up sits on ship 0, because it is reserved for player 1.
  EXPECT_EQ(w.stats(w.server()).powerupsCollected, 0);
  w.as(w.server(), [&] { atom->setPosition(w.shipAt(1).x, w.shipAt(1).y, 0.0f); });
  w.game.frame();
  w.game.frame();
  EXPECT_EQ(w.stats(w.server()).powerupsCollected, 1);
  EXPECT_EQ(w.stats(w.client(1)).powerupsCollected, 1);

  // An exempt ship collects nothing; the strict margin: a pickup exactly at
  // the reach is not collected.
  w.as(w.server(), [&] { w.ship(w.server(), 0)->setFlag(1); });
  CollectibleCoin* coin = w.coin(0, w.shipAt(0));
  w.game.frame();
  EXPECT_TRUE(w.alive(w.server(), coin->objectUID));
  w.as(w.server(), [&] {
    w.ship(w.server(), 0)->setFlag(0);
    HitSphere* s = w.ship(w.server(), 0)->firstShape();
    // The reach is the ship sphere's radius plus the coin's radius scaled by radiusFactor;
    // velocity and acceleration are zeroed so the tick of 0 cannot move the coin off that point.
    const float reach = s->radius + coin->radius * coin->radiusFactor;
    coin->velocity = Vector3();
    coin->acceleration = Vector3();
    coin->setPosition(s->position.x + reach, s->position.y, 0.0f);
    coin->tick(0.0, 0.0);
  });
  EXPECT_FALSE(coin->deleteMe);
  w.as(w.server(), [&] {
    HitSphere* s = w.ship(w.server(), 0)->firstShape();
    // At 0.01 inside the reach, the same kind of tick collects the coin and marks it for deletion.
    coin->setPosition(s->position.x + s->radius + coin->radius * coin->radiusFactor - 0.01f, s->position.y, 0.0f);
    coin->tick(0.0, 0.0);
  });
  EXPECT_TRUE(coin->deleteMe);
}

TEST(Pickups, AReservationWhosePlayerIsGoneLetsAnyoneCollect) {
  PickupGame w;
  ASSERT_TRUE(w.flying);
  CollectiblePowerup* atom = w.powerup(Vector3(0.0f, 250.0f, 0.0f));
  // A player made only for this test, outside the game's own players.
  auto* stranger = new PlayerInfo();
  w.as(w.server(), [&] { atom->local_setTarget(stranger); });
  EXPECT_EQ(atom->getTarget(), stranger);
  delete stranger;
  // Deleting the player empties the reservation, so the ship below still collects the power-up.
  EXPECT_EQ(atom->getTarget(), nullptr);
  w.as(w.server(), [&] { atom->setPosition(w.shipAt().x, w.shipAt().y, 0.0f); });
  w.game.frame();
  w.game.frame();
  EXPECT_EQ(w.stats(w.server()).powerupsCollected, 1);
}

namespace {
// A message made when the case is written (messages cannot be copied).
template <class Make>
std::function<void(Packet*)> message(Make make) {
  // Each call builds a fresh message, writes it through the current role's sendRPC, and frees it
  // when the call ends.
  return [make](Packet* p) {
    std::unique_ptr<RPC> m(make());
    global->netRole->sendRPC(m.get(), p);
  };
}
}  // namespace

TEST(Pickups, MessagesAClientRefuses) {
  PickupGame w(WorldGame::options(1, NetRole::GAME_LAN));
  ASSERT_TRUE(w.flying);
  const Vector3 away(0.0f, 250.0f, 0.0f);
  CollectibleCoin* coin = w.coin(0, away);
  CollectibleFood* food = w.food(0, away);
  CollectibleGift* gift = w.gift(0, away);
  w.game.frame();
  Client* c = w.client();
  // Writes a COPYOBJ record by hand: the 2-bit code, the id, the Collectible part of the object,
  // then a kind and a 2D vector, so the kind can be one the client must refuse.
  auto copyWithType = [&](Collectible* item, int32_t type) {
    return [item, type](Packet* p) {
      uint8_t code = NetRole::COPYOBJ;
      p->doBits(&code, 2);
      int32_t id = item->objectUID;
      p->doUInt(&id);
      item->Collectible::serialize(*p);
      int32_t t = type;
      p->doInt(&t);
      Vector3 v;
      p->doVector2(&v);
    };
  };
  // Each case is one packet the client must reject: kinds just past those used above (coin 3, food
  // 9 and 10, gift 7 and 8) or below 0, and well-formed calls aimed at the wrong kind of object.
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"a coin of kind 3", message([&] { return new CollectibleCoinSpawnRPC(coin, 3, away); })},
      {"a coin of kind -1", message([&] { return new CollectibleCoinSpawnRPC(coin, -1, away); })},
      {"food of kind 9", message([&] { return new CollectibleFoodSpawnRPC(food, 9, away); })},
      {"a gift of type 7", message([&] { return new CollectibleGiftSpawnRPC(gift, 7, away); })},
      {"a coin's copy of kind 4", copyWithType(coin, 4)},
      {"food's copy of kind 10", copyWithType(food, 10)},
      {"a gift's copy of type 8", copyWithType(gift, 8)},
      {"a gift's copy of type -1", copyWithType(gift, -1)},
      {"a coin's spawn sent to the food", [&](Packet* p) {
         // Names the coin's spawn message but aims it at the food, with a valid kind 0.
         uint8_t code = NetRole::RPCCALL;
         p->doBits(&code, 2);
         int32_t id = CollectibleCoinSpawnRPC::classInfo.classId;
         p->doUInt(&id);
         KezBase* target = food;
         p->doPointer2(&target);
         int32_t type = 0;
         p->doInt(&type);
         Vector3 at;
         p->doVector2(&at);
       }},
      {"a collect by the ship itself instead of its sphere", [&](Packet* p) {
         // The collector written is the ship object, not one of its spheres.
         uint8_t code = NetRole::RPCCALL;
         p->doBits(&code, 2);
         int32_t id = CollectibleCollectRPC::classInfo.classId;
         p->doUInt(&id);
         KezBase* target = coin;
         p->doPointer2(&target);
         KezBase* ship = w.ship(w.server());
         p->doPointer2(&ship);
       }},
      {"a reservation for a coin", [&](Packet* p) {
         // A reservation sent to a coin, naming the food as the player.
         uint8_t code = NetRole::RPCCALL;
         p->doBits(&code, 2);
         int32_t id = CollectibleSetTargetRPC::classInfo.classId;
         p->doUInt(&id);
         KezBase* target = coin;
         p->doPointer2(&target);
         KezBase* other = food;
         p->doPointer2(&other);
       }},
  };
  // A snapshot of what a refused packet could change on the client: the three kinds, the score,
  // whether the coin is reserved, and two counters.
  auto state = [&] {
    auto* cc = dynamic_cast<CollectibleCoin*>(c->lookupObject(coin->objectUID));
    auto* cf = dynamic_cast<CollectibleFood*>(c->lookupObject(food->objectUID));
    auto* cg = dynamic_cast<CollectibleGift*>(c->lookupObject(gift->objectUID));
    return Kez::format("%d %d %d %d %d | %d %d", cc->type, cf->type, cg->type, w.player(c)->score,
                       cc->getTarget() != nullptr, w.stats(c).coinsCollected, w.stats(c).powerupsCollected);
  };
  // Each case is written as the server, copied into a fresh packet from its bytes and processed as
  // the client; the packet must end failed and the snapshot unchanged.
  for (const Case& k : cases) {
    const std::string before = state();
    Packet out(8192);
    w.as(w.server(), [&] { k.write(&out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(c, [&] { c->processPacket(in.get()); });
    EXPECT_TRUE(in->failed()) << k.what;
    EXPECT_EQ(state(), before) << k.what;
  }

  // A collect without a sphere: no score, but the pickup is gone and counted.
  const int32_t score = w.player(c)->score, coinId = coin->objectUID;
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    // collect runs on the server with the server-side flag held, as make does.
    coin->collect(nullptr);
  });
  w.game.frame();
  w.game.frame();
  EXPECT_EQ(w.player(c)->score, score);
  EXPECT_EQ(w.stats(c).coinsCollected, 1);
  EXPECT_EQ(c->lookupObject(coinId), nullptr);
  EXPECT_EQ(w.server()->lookupObject(coinId), nullptr);

  // A pickup activated on a client without its kind (its spawn never came):
  // hidden and still, never a fatal error.
  CollectibleCoin* stray = nullptr;
  w.as(c, [&] {
    // Made on the client without a spawn; a 0.1 tick at velocity 50 would move it 5 in x if it
    // were not kept still.
    stray = new CollectibleCoin();
    stray->setPosition(10.0f, 20.0f, 0.0f);
    stray->velocity = Vector3(50.0f, 50.0f, 0.0f);
    stray->netPostReplicate();
    stray->tick(0.0, 0.1);
  });
  EXPECT_TRUE(stray->bInert);
  EXPECT_TRUE(stray->bHidden);
  EXPECT_EQ(stray->position.x, 10.0f);
  delete stray;
  // The client's quitReason must still be 0, and one more second of play follows.
  EXPECT_EQ(c->quitReason, 0);
  w.game.runSeconds(1.0);
}
