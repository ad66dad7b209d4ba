// The enemies' zig-zag and purple bolts: made alike on every machine without
// an owner, their straight flight, the server's swept hit on the players'
// shapes and the removal that follows everywhere, the bolt that stays at
// speed 0, and the launches and copies a client refuses from a peer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/net/NetConnection.h"
#include "game/net/Packet.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletZigZag.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {

// A bolt of class T made as an enemy's fire makes it, by the server (the
// clients get it through the network), in the enemy shot layer.
template <class T>
T* bolt(ShotGame& w, float x, float y, float angle, float speed) {
  T* b = nullptr;
  w.as(w.server(), [&] {
    b = new T();
    w.server()->registerObject(b, 0);
    b->launch(x, y, 0.0f, angle, speed);
    b->netActivate();
    w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->netAddChild(b);
  });
  return b;
}

struct Impact {
  NetRole* role;
  Bullet* shot;
  HitSphere* shape;
};
std::vector<Impact> impacts;

// Records every impact while it lives.
struct ImpactLog {
  ImpactLog() {
    impacts.clear();
    Bullet::shotImpact = [](Bullet* b, HitSphere* s, float, float, float) {
      impacts.push_back({global->netRole, b, s});
    };
  }
  ~ImpactLog() { Bullet::shotImpact = nullptr; }
};

// Both bolt classes through one set of cases.
struct Kind {
  const char* key;
  const char* sprite;
  std::function<Bullet*(ShotGame&, float, float, float, float)> make;
};
const Kind kinds[] = {
    {"_5c04b094", "bulletZigZag:0",
     [](ShotGame& w, float x, float y, float a, float s) { return bolt<BulletZigZag>(w, x, y, a, s); }},
    {"_64be7f11", "bulletPurpleBolt:0",
     [](ShotGame& w, float x, float y, float a, float s) { return bolt<BulletPurpleBolt>(w, x, y, a, s); }},
};

float speedOf(Bullet* b) { return b ? static_cast<EnemyBolt*>(b)->speed : -1.0f; }
}  // namespace

TEST(EnemyBolts, AlikeEverywhereWithoutOwnerAndFlyingStraight) {
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.key);
    EngineShotGame w;
    ASSERT_TRUE(w.flying);
    const int32_t firedBefore = w.stats(w.server()).shotsFired;
    // Far from the ship, going right at 200 units a second.
    Bullet* b = k.make(w, -300.0f, 250.0f, 0.0f, 200.0f);
    EXPECT_EQ(b->getClassInfo()->name, k.key);
    EXPECT_EQ(b->kind, 0);
    EXPECT_EQ(b->damage, 1);
    EXPECT_EQ(b->diesOnImpact, 1);
    EXPECT_EQ(b->owner.get(), nullptr);
    ASSERT_NE(b->image, nullptr);
    EXPECT_EQ(b->image, GameObject::findSkin(k.sprite));
    w.game.frame();
    Bullet* c = w.on(w.client(), b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getClassInfo(), b->getClassInfo());
    EXPECT_EQ(c->owner.get(), nullptr);
    EXPECT_EQ(speedOf(c), 200.0f);
    EXPECT_EQ(c->heading, 0.0f);
    const float x0 = b->position.x;
    w.game.runSeconds(1.0);
    EXPECT_NEAR(b->position.x - x0, 200.0f, 8.0f);
    EXPECT_FLOAT_EQ(b->position.y, 250.0f);
    EXPECT_NEAR(c->position.x, b->position.x, 8.0f);
    // Enemy shots count nothing.
    EXPECT_EQ(w.stats(w.server()).shotsFired, firedBefore);
    EXPECT_EQ(w.stats(w.client()).shotsFired, w.stats(w.server()).shotsFired);
    // Out of the field it goes, on every machine.
    const int32_t id = b->objectUID;
    w.game.runSeconds(3.0);
    EXPECT_EQ(w.server()->lookupObject(id), nullptr);
    EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  }
}

TEST(EnemyBolts, SpeedZeroStaysWhereItWasLaunched) {
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.key);
    ShotGame w;
    ASSERT_TRUE(w.flying);
    Bullet* b = k.make(w, 250.0f, 200.0f, PI, 0.0f);
    const int32_t id = b->objectUID;
    w.game.runSeconds(5.0);
    ASSERT_EQ(w.server()->lookupObject(id), b);
    EXPECT_EQ(b->position.x, 250.0f);
    EXPECT_EQ(b->position.y, 200.0f);
    Bullet* c = w.on(w.client(), b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->position.x, 250.0f);
    EXPECT_EQ(c->position.y, 200.0f);
  }
}

// A bolt standing still beside the ship hits it within 10 beyond the ship's
// shape (radius 18): half a unit inside that reach it hits, half a unit
// outside it never does.
TEST(EnemyBolts, ABoltBesideTheShipHitsWithinTenBeyondItsShape) {
  const struct {
    const char* what;
    float distance;
    size_t impacts;
  } cases[] = {{"just inside the reach", 27.5f, 1}, {"just outside the reach", 28.5f, 0}};
  for (const Kind& k : kinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.key) + " " + c.what);
      ShotGame w;
      ASSERT_TRUE(w.flying);
      const Vector3 at = w.ship(w.server())->position;
      ImpactLog log;
      k.make(w, at.x + c.distance, at.y, PI, 0.0f);
      w.game.runFrames(3);
      EXPECT_EQ(w.ship(w.server())->position, at);
      size_t onServer = 0;
      for (const Impact& i : impacts) onServer += i.role == w.server();
      EXPECT_EQ(onServer, c.impacts);
    }
}

// A bolt dropped onto the ship hits its shape once, with 1 of kind 0, on the
// server and then on the client, and is removed everywhere; a ship exempt
// from collisions is not hit.
TEST(EnemyBolts, AHitOnTheShipRemovesTheBoltEverywhere) {
  for (const Kind& k : kinds) {
    for (bool exempt : {false, true}) {
      SCOPED_TRACE(std::string(k.key) + (exempt ? " exempt" : ""));
      ShotGame w;
      ASSERT_TRUE(w.flying);
      PlayerObject* ship = w.ship(w.server());
      if (exempt) w.as(w.server(), [&] { ship->netSetFlag(1); });
      ImpactLog log;
      Bullet* b = k.make(w, ship->position.x, ship->position.y + 60.0f, -HALF_PI, 200.0f);
      const int32_t id = b->objectUID;
      w.game.frame();
      Bullet* c = w.on(w.client(), b);
      ASSERT_NE(c, nullptr);
      w.game.runSeconds(0.6);
      if (exempt) {
        EXPECT_TRUE(impacts.empty());
        continue;
      }
      ASSERT_EQ(impacts.size(), 2u);
      EXPECT_EQ(impacts[0].role, w.server());
      EXPECT_EQ(impacts[0].shot, b);
      ASSERT_NE(impacts[0].shape, nullptr);
      EXPECT_EQ(impacts[0].shape->getOwnerObject(), ship);
      EXPECT_EQ(impacts[1].role, w.client());
      EXPECT_EQ(impacts[1].shot, c);
      ASSERT_NE(impacts[1].shape, nullptr);
      EXPECT_EQ(impacts[1].shape->getOwnerObject(), w.ship(w.client()));
      EXPECT_EQ(w.server()->lookupObject(id), nullptr);
      EXPECT_EQ(w.client()->lookupObject(id), nullptr);
      EXPECT_EQ(w.ship(w.server())->state, PlayerObject::STATE_DYING);
      EXPECT_EQ(w.stats(w.server()).shotsImpacted, 0);
    }
  }
}

// The ship's shape swept across a bolt between two updates is hit, though
// neither of its places is within reach; the previous place alone is not.
TEST(EnemyBolts, TheSweptTestCatchesAShipThatJumpedOverTheBolt) {
  struct Case {
    const char* what;
    float nowX, previousX;
    bool hit;
  } cases[] = {
      {"jumped from the left, over the bolt", 200.0f, -200.0f, true},
      {"only the previous place within reach", 200.0f, 5.0f, false},
      {"in reach now", 20.0f, 110.0f, true},
      {"standing just out of reach (radius 16 + margin 10)", 26.0f, 26.0f, false},
      {"standing just within reach", 25.9f, 25.9f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HitSphere s;
    s.radius = 16.0f;
    s.position = Vector3(k.nowX, 0, 0);
    s.previousPosition = Vector3(k.previousX, 0, 0);
    EXPECT_EQ(s.containsPointSwept(Vector3(0, 0, 0), 10.0f), k.hit);
  }
  // The margin the bolts test the ships' shapes with.
  EXPECT_EQ(EnemyBolt::HIT_MARGIN, 10.0f);
}

TEST(EnemyBoltsHostile, LaunchesWithValuesThatAreNoNumbersAreRefused) {
  const float nan = std::nanf(""), inf = INFINITY;
  BulletZigZag z;
  BulletPurpleBolt p;
  struct Case {
    const char* what;
    Vector3 at;
    float angle, speed;
  } cases[] = {
      {"x", Vector3(nan, 0, 0), 0, 100},   {"y", Vector3(0, inf, 0), 0, 100},
      {"z", Vector3(0, 0, -inf), 0, 100},  {"angle", Vector3(), nan, 100},
      {"speed", Vector3(), 0, inf},        {"speed no number", Vector3(), 0, nan},
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(BulletZigZagLaunchRPC(&z, k.at, k.angle, k.speed).isValid()) << k.what;
    EXPECT_FALSE(BulletPurpleBoltLaunchRPC(&p, k.at, k.angle, k.speed).isValid()) << k.what;
  }
  EXPECT_TRUE(BulletZigZagLaunchRPC(&z, Vector3(1, 2, 0), 3, 0).isValid());
  EXPECT_FALSE(BulletZigZagLaunchRPC(nullptr, Vector3(1, 2, 0), 3, 0).isValid());
}

// From a peer: a launch aimed at a bolt of the other class, at the ship, or
// cut short fails the packet (counted as dropped); the client runs on and
// its bolts stay as they were.
TEST(EnemyBoltsHostile, MessagesAClientRefuses) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  BulletZigZag* zig = bolt<BulletZigZag>(w, -100.0f, 250.0f, 0.0f, 0.0f);
  BulletPurpleBolt* purple = bolt<BulletPurpleBolt>(w, 100.0f, 250.0f, 0.0f, 0.0f);
  w.game.runFrames(2);
  Client* c = w.client();
  KezBase* ship = w.ship(w.server());
  // A launch's arguments: where, the angle and (unless cut short) the speed.
  auto launchArgs = [](bool cut) {
    return [=](Packet* p) {
      Vector3 at(5, 5, 0);
      p->doVector2(&at);
      float angle = 1, speed = 100;
      p->doFloat16(&angle);
      if (!cut) p->doFloat16(&speed);
    };
  };
  struct Case {
    const char* what;
    int32_t classId;
    KezBase* target;
    bool cut;
  } cases[] = {
      {"a zig-zag launch of a purple bolt", BulletZigZagLaunchRPC::classInfo.classId, purple, false},
      {"a purple launch of a zig-zag bolt", BulletPurpleBoltLaunchRPC::classInfo.classId, zig, false},
      {"a zig-zag launch of the ship", BulletZigZagLaunchRPC::classInfo.classId, ship, false},
      {"a launch without its speed", BulletZigZagLaunchRPC::classInfo.classId, zig, true},
  };
  auto state = [&] {
    std::string s;
    for (Bullet* b : {static_cast<Bullet*>(w.on(c, zig)), static_cast<Bullet*>(w.on(c, purple))})
      s += b ? std::to_string(b->position.x) + "," + std::to_string(b->position.y) + "," +
                   std::to_string(b->heading) + "," + std::to_string(speedOf(b)) + " "
             : "gone ";
    return s;
  };
  for (const Case& k : cases) {
    const std::string before = state();
    ASSERT_NE(c->connection, nullptr);
    const auto dropped = c->connection->currentStats()->dropped;
    EXPECT_FALSE(w.deliverCall(k.classId, k.target, launchArgs(k.cut))) << k.what;
    EXPECT_EQ(c->connection->currentStats()->dropped, dropped + 1) << k.what;
    EXPECT_EQ(state(), before) << k.what;
  }
  w.game.runSeconds(1.0);
  EXPECT_EQ(c->quitReason, 0);
  ASSERT_NE(w.on(c, zig), nullptr);
  EXPECT_EQ(w.on(c, zig)->position.x, -100.0f);
}
