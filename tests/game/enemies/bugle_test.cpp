// The bugle: hit points by planet, its mirrored muzzle and picture, the
// rhythm of beep and shot on every machine, the laser that hits only the
// first ship on its line, and what a peer may not send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Bugle.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "support/EnemyFires.h"
#include "support/EnemyWorld.h"

namespace {
Bugle* bugle(EnemyWorld& w, double firstDelay, double interval, int32_t side, const Vector3& at = Vector3(0, 100, 0)) {
  Bugle* b = w.make<Bugle>([&](Bugle* e) { e->construct(firstDelay, interval, side); });
  w.as(w.server(), [&] {
    if (MovementDriver* d = b->getMovementDriver()) d->setPlacement(at, 0.0f, 0.0f);
  });
  return b;
}

// The laser hits each role saw, as (role, sphere id).
struct LaserHits {
  static inline std::vector<std::pair<NetRole*, int32_t>> seen;
  LaserHits() {
    seen.clear();
    Bugle::laserHitRaised = [](Bugle*, HitSphere* s) { seen.emplace_back(global->netRole, s->objectUID); };
  }
  ~LaserHits() { Bugle::laserHitRaised = nullptr; }
  static std::vector<int32_t> on(NetRole* r) {
    std::vector<int32_t> ids;
    for (auto& [role, id] : seen)
      if (role == r) ids.push_back(id);
    return ids;
  }
};

// Places client i's ship at (x, y) on the server.
void placeShip(EnemyWorld& w, int i, float x, float y) {
  w.as(w.server(), [&] {
    PlayerObject* ship = w.ship(w.server(), i);
    ship->serverPos = Vector3(x, y, 0.0f);
    ship->clampToArea();
  });
}
}  // namespace

TEST(BugleSetUp, HitPointsByPlanetAndTheLaserSpansTheField) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  for (int32_t planet : {0, 1, 2, 12}) {
    w.onPlanet(planet);
    Bugle* b = bugle(w, 5.0, 5.0, 1);
    w.game.runFrames(1);
    const int32_t hp = 500 + 150 * std::max(0, planet - 1);
    EXPECT_EQ(b->hitPoints, hp) << planet;
    Bugle* c = w.on(w.client(), b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hitPoints, hp);
    EXPECT_EQ(b->basePoints, 15000);
    EXPECT_FLOAT_EQ(b->lootChance[0], 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(c->laserLength, 800.0f);
    ASSERT_NE(c->firstShape(), nullptr);
    EXPECT_FLOAT_EQ(c->firstShape()->radius, 25.0f);
  }
}

// Side -1 faces left with its picture mirrored: the muzzle (48, -15) goes
// through the world matrix, so it lies left of the bugle.
TEST(BugleSetUp, TheMuzzleIsMirroredWithTheSide) {
  const struct {
    int32_t side;
    float heading, muzzleX;
  } cases[] = {{1, 0.0f, 148.0f}, {-1, 3.1415927f, 52.0f}};
  for (auto k : cases) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    Bugle* b = bugle(w, 5.0, 5.0, k.side, Vector3(100, 50, 0));
    w.game.runFrames(2);
    for (NetRole* r : w.game.roles()) {
      Bugle* mine = w.on(r, b);
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(mine->side, k.side);
      EXPECT_FLOAT_EQ(mine->scale.x, float(k.side));
      EXPECT_FLOAT_EQ(mine->heading, k.heading);
      EXPECT_FLOAT_EQ(mine->rotation.z, 0.0f);
      const Vector3 m = mine->muzzleInWorld();
      EXPECT_NEAR(m.x, k.muzzleX, 1e-3) << k.side;
      EXPECT_NEAR(m.y, 35.0f, 1e-3) << k.side;
    }
  }
}

// First delay 1, interval 2: beeps at 1, 3.5, 6; shots half a second later,
// alike on every machine; the sounds only on the clients.
TEST(BugleRhythm, BeepThenShotOnEveryMachine) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  EnemyFires fires(w.game);
  const double start = w.game.time();
  bugle(w, 1.0, 2.0, 1);
  w.game.runSeconds(7.0);
  const double expected[] = {1.5, 4.0, 6.5};
  for (NetRole* r : w.game.roles()) {
    std::vector<double> t = EnemyFires::on(r, start);
    ASSERT_EQ(t.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(t[i], expected[i], 0.1) << i;
  }
}

// Two ships on the laser's line: only the first of the players' shapes is
// hit; the laser's hit runs on every machine.
TEST(BugleLaser, OnlyTheFirstShipOnTheLineIsHit) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilUnshielded(0));
  ASSERT_TRUE(w.untilUnshielded(1));
  PlayerObject* s0 = w.ship(w.server(), 0);
  const float y = s0->areaMinY;
  placeShip(w, 0, -300.0f, y);
  placeShip(w, 1, -100.0f, y);
  w.game.runSeconds(0.5);
  LaserHits hits;
  // The line at the muzzle's height goes through both ships' centres.
  bugle(w, 0.2, 100.0, -1, Vector3(200.0f, y + 15.0f, 0.0f));
  w.game.runSeconds(1.0);
  // The first player shape in the layer.
  HitSphere* first = nullptr;
  for (KezBase* c = w.controller(w.server())->playerTargets.firstKezChild(); c && !first; c = c->nextKezSibling())
    if (auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c)) first = proxy->getShape();
  ASSERT_NE(first, nullptr);
  std::vector<int32_t> s = LaserHits::on(w.server());
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], first->objectUID);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(LaserHits::on(w.client(i)), s);
  int dying = 0;
  for (int i = 0; i < 2; ++i) dying += w.ship(w.server(), i)->state != PlayerObject::STATE_FLYING ? 1 : 0;
  EXPECT_EQ(dying, 1);
}

// Facing away from the ships, the laser hits nothing.
TEST(BugleLaser, FacingAwayHitsNothing) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilUnshielded(0));
  const float y = w.ship(w.server())->areaMinY;
  placeShip(w, 0, -300.0f, y);
  w.game.runSeconds(0.5);
  LaserHits hits;
  bugle(w, 0.2, 100.0, 1, Vector3(200.0f, y + 15.0f, 0.0f));
  w.game.runSeconds(1.0);
  EXPECT_TRUE(LaserHits::on(w.server()).empty());
  EXPECT_EQ(w.ship(w.server())->state, PlayerObject::STATE_FLYING);
}

// A side other than +-1: the construct is dropped everywhere (the bugle
// stays unbuilt), never fatal. A negative first delay or interval counts as
// 0: the beep comes at once and the shots follow each other every 0.5 s.
TEST(BugleHostile, BadConstructsAreDroppedAndNegativeDelaysAreZero) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    double delay, interval;
    int32_t side;
  } bad[] = {{1.0, 1.0, 0}, {1.0, 1.0, 2}, {1.0, 1.0, -3}, {1.0, 1.0, 1 << 30}};
  for (auto k : bad) {
    Bugle* b = bugle(w, k.delay, k.interval, k.side);
    w.game.runFrames(2);
    for (NetRole* r : w.game.roles()) {
      Bugle* mine = w.on(r, b);
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(mine->getMovementDriver(), nullptr) << k.side;
      EXPECT_EQ(mine->hitPoints, 0);
      EXPECT_EQ(mine->state, 0);
    }
  }
  EnemyFires fires(w.game);
  const double start = w.game.time();
  Bugle* b = bugle(w, -5.0, -1.0, 1);
  EXPECT_EQ(b->state, Bugle::STATE_CHARGE);
  EXPECT_EQ(b->fireInterval, 0.0);
  w.game.runSeconds(1.2);
  std::vector<double> t = EnemyFires::on(w.server(), start);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0], 0.5, 0.1);
  EXPECT_NEAR(t[1], 1.0, 0.1);
}

// A laser hit naming no sphere is dropped; from a peer one naming another
// kind of object fails its packet.
TEST(BugleHostile, LaserHitsWithoutASphereAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Bugle* b = bugle(w, 100.0, 100.0, 1);
  w.game.runFrames(2);
  LaserHits hits;
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    b->laserHit(nullptr);
  });
  w.game.runFrames(2);
  EXPECT_TRUE(LaserHits::seen.empty());
  EXPECT_FALSE(w.deliverCall(BugleLaserHitRPC::classInfo.classId, b, [&](Packet* p) {
    KezBase* notASphere = b;
    p->doPointer2(&notASphere);
  }));
  EXPECT_TRUE(LaserHits::seen.empty());
}
