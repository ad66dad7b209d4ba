// The sphere ship: 100000 hit points whatever the players, its entry and
// legs (each new leg starts with one fire event, targets inside the field's
// box), its cross of four green beams that end with it, the spin's rate per
// frame, lightning's extra damage, and its place in planet 5's boss wave.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/BossSphereShip.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletTaperBeamGreen.h"
#include "game/weapons/BulletZigZag.h"
#include "game/waves/WaveScripts.h"
#include "support/EnemyFires.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {

BossSphereShip* sphereShip(EnemyWorld& w) {
  return w.make<BossSphereShip>([](BossSphereShip* e) { e->construct(); });
}

}  // namespace

// The hit points stay 100000 with any number of players; a hit of 100 of
// the lightning kind deals a quarter more, divided among two players.
TEST(BossSphereShipSetUp, HitPointsAndLightning) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  BossSphereShip* b = sphereShip(w);
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) EXPECT_EQ(w.on(r, b)->hitPoints, 100000);
  EXPECT_EQ(b->basePoints, 75000);
  EXPECT_EQ(b->lootChance[0], 1.0f);
  EXPECT_EQ(b->minFireDelay, 0.0);
  EXPECT_EQ(w.serverHit(b, 100, 4), 83);
  EXPECT_EQ(w.serverHit(b, 100, 2), 66);
  EXPECT_EQ(b->hitPoints, 100000 - 83 - 66);
}

// The entry takes 4 s; then each leg of 4 s begins with one fire event at
// the boss's place, on every machine alike.
TEST(BossSphereShipLegs, OneCrossPerLegAfterTheEntry) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EnemyFires fires(w.game);
  const double start = w.game.time();
  BossSphereShip* b = sphereShip(w);
  w.game.runSeconds(0.5);
  EXPECT_NEAR(b->position.x, 0.0f, 1e-3);
  EXPECT_GT(b->position.y, 150.0f);
  w.game.runSeconds(12.0);
  for (NetRole* r : w.game.roles()) {
    std::vector<double> t = EnemyFires::on(r, start);
    ASSERT_EQ(t.size(), 3u) << (r == w.server() ? "S" : "C");
    EXPECT_NEAR(t[0], 4.0, 0.1);
    EXPECT_NEAR(t[1] - t[0], 4.0, 0.1);
    EXPECT_NEAR(t[2] - t[1], 4.0, 0.1);
  }
}

// Four green beams at right angles, anchored to the boss, alike on every
// machine; when the boss dies they end with it, while other enemy shots fly
// on.
TEST(BossSphereShipBeams, ACrossThatEndsWithTheBoss) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossSphereShip* b = sphereShip(w);
  w.game.runSeconds(4.2);
  std::vector<BulletTaperBeamGreen*> s = w.inLayer<BulletTaperBeamGreen>(w.server());
  std::vector<BulletTaperBeamGreen*> c = w.inLayer<BulletTaperBeamGreen>(w.client());
  ASSERT_EQ(s.size(), 4u);
  ASSERT_EQ(c.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[size_t(i)]->objectUID, s[size_t(i)]->objectUID);
    EXPECT_NEAR(s[size_t(i)]->heading, float(i) * 1.5707964f, 2e-3) << i;
    EXPECT_NEAR(s[size_t(i)]->maxAngle, PI / 8.0f, 1e-3);
    EXPECT_EQ(s[size_t(i)]->anchor.get(), b);
    EXPECT_EQ(c[size_t(i)]->anchor.get(), w.on(w.client(), b));
  }
  // Another shot in flight, then the kill.
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    auto* bolt = new BulletZigZag();
    w.server()->registerObject(bolt, 0);
    bolt->launch(300.0f, 250.0f, 0.0f, 0.0f, 0.0f);
    bolt->netActivate();
    w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->netAddChild(bolt);
  });
  w.serverHit(b, 1 << 30);
  w.game.runFrames(3);
  EXPECT_TRUE(w.inLayer<BulletTaperBeamGreen>(w.server()).empty());
  EXPECT_TRUE(w.inLayer<BulletTaperBeamGreen>(w.client()).empty());
  int bolts = 0;
  for (KezBase* k = w.layer(w.client(), GameController::ENEMY_SHOT_LAYER)->firstKezChild(); k; k = k->nextKezSibling())
    if (dynamic_cast<BulletZigZag*>(k)) ++bolts;
  EXPECT_EQ(bolts, 1);
}

TEST(BossSphereShipLegs, TargetsLieInTheirBox) {
  const struct {
    float r1, r2, x, y;
  } cases[] = {{0.0f, 0.0f, -300.0f, -150.0f}, {0.5f, 0.5f, 0.0f, 25.0f}, {32767.0f / 32768.0f, 32767.0f / 32768.0f, 299.98f, 199.99f}};
  for (auto k : cases) {
    const Vector3 t = BossSphereShip::legTarget(k.r1, k.r2);
    EXPECT_NEAR(t.x, k.x, 0.02f);
    EXPECT_NEAR(t.y, k.y, 0.02f);
  }
  // The legs the server draws stay inside.
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossSphereShip* b = sphereShip(w);
  w.game.runSeconds(4.5);
  for (int i = 0; i < 6; ++i) {
    w.game.runSeconds(4.0);
    EXPECT_GE(b->position.x, BossSphereShip::LEG_MIN_X - 0.5f);
    EXPECT_LE(b->position.x, BossSphereShip::LEG_MAX_X + 0.5f);
    EXPECT_GE(b->position.y, BossSphereShip::LEG_MIN_Y - 0.5f);
    EXPECT_LE(b->position.y, BossSphereShip::LEG_MAX_Y + 0.5f);
  }
}

// The spin changes by 0.05 cos(heading) a frame, not a second: moving right
// it winds down to -2 pi, straight up or down it keeps its rate.
TEST(BossSphereShipLook, SpinsPerFrameWithinTwoPi) {
  const struct {
    float rate, heading, expected;
  } cases[] = {{0.0f, 0.0f, -0.05f}, {0.0f, PI, 0.05f}, {1.0f, PI / 2.0f, 1.0f}, {-6.26f, 0.0f, -6.2831855f},
               {6.27f, PI, 6.2831855f}};
  for (auto k : cases) EXPECT_NEAR(BossSphereShip::nextSpin(k.rate, k.heading), k.expected, 1e-5) << k.rate;
  float rate = 0.0f;
  for (int f = 0; f < 1000; ++f) rate = BossSphereShip::nextSpin(rate, 0.0f);
  EXPECT_FLOAT_EQ(rate, -BossSphereShip::MAX_SPIN);
}

// Planet 5's boss wave holds the sphere ship, on every machine.
TEST(BossSphereShipWave, PlanetFiveBringsIt) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  w.buildBoss(5);
  std::vector<int32_t> ids;
  for (NetRole* r : w.game.roles()) {
    int found = 0;
    for (int32_t id : r->sortedIds())
      if (auto* b = dynamic_cast<BossSphereShip*>(r->lookupObject(id))) {
        ++found;
        ids.push_back(id);
        EXPECT_EQ(b->hitPoints, 100000);
      }
    EXPECT_EQ(found, 1);
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
}
