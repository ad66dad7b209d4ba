// The mother zorblet: the cracks' alpha, the rings' angles and draws, eight
// cracks and the ninth death alike on every machine, its glides, and stages
// a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/enemies/BossMotherZorblet.h"
#include "game/net/NetRandom.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {


// Builds the boss through the world's make, which calls construct on it; tests then run a couple
// of frames before checking other machines' copies.
BossMotherZorblet* mother(EnemyWorld& w) {
  return w.make<BossMotherZorblet>([](BossMotherZorblet* b) { b->construct(); });
}
}  // namespace

// Alpha climbs by 32 per stage from 0, but stage 8 gives 255 rather than 256, which a uint8_t
// cannot hold; stages outside 0..8, such as -1 and 9, give 0.
TEST(BossMotherZorbletTable, CrackAlphaByStage) {
  const uint8_t alpha[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  for (int32_t s = 0; s <= 8; ++s) EXPECT_EQ(BossMotherZorblet::crackAlpha(s), alpha[s]) << s;
  EXPECT_EQ(BossMotherZorblet::crackAlpha(-1), 0);
  EXPECT_EQ(BossMotherZorblet::crackAlpha(9), 0);
}

// stage + 1 bolts, evenly spread from the drawn start.
TEST(BossMotherZorbletTable, RingAngles) {
  // Bolt i lies at start + i * 2π/n and is never wrapped: with start 0.5 and n 4 the step is
  // 1.5707963, giving 0.5, 2.0707963 and so on, and start 6.0 with n 9 reaches 11.585.
  const struct {
    float start;
    int32_t n;
    std::vector<float> angles;
  } cases[] = {
      {0.0f, 1, {0.0f}},
      {1.0f, 2, {1.0f, 4.1415927f}},
      {0.5f, 4, {0.5f, 2.0707963f, 3.6415927f, 5.2123890f}},
      {6.0f, 9,
       {6.0f, 6.6981317f, 7.3962634f, 8.0943951f, 8.7925268f, 9.4906585f, 10.1887902f, 10.8869219f, 11.5850536f}},
  };
  for (const auto& k : cases) {
    ASSERT_EQ(k.angles.size(), size_t(k.n));
    for (int32_t i = 0; i < k.n; ++i)
      EXPECT_NEAR(BossMotherZorblet::boltAngle(k.start, i, k.n), k.angles[size_t(i)], 1e-5) << k.n << " " << i;
  }
}

TEST(BossMotherZorbletSetUp, ValuesAndEntry) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossMotherZorblet* b = mother(w);
  w.game.runFrames(2);
  EXPECT_EQ(b->hitPoints, 500);
  EXPECT_EQ(b->basePoints, 50000);
  EXPECT_EQ(b->minFireDelay, 2.0);
  EXPECT_EQ(b->maxFireDelay, 2.0);
  EXPECT_EQ(b->firstFireDelay, 0.0);
  EXPECT_EQ(b->resistantMask, 4);
  EXPECT_EQ(b->vulnerableMask, 8 | 16);
  EXPECT_EQ(b->lootChance[1], 1.0f);
  EXPECT_EQ(b->lootCount[1], 1);
  // The cracks begin fully transparent, matching crackAlpha(0).
  EXPECT_EQ(b->cracks.colour >> 24, 0u);
  BossMotherZorblet* c = w.on(w.client(), b);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->firstShape(), nullptr);
  // The hit shape shares its id across machines, so a client's copy is the server's shape.
  EXPECT_EQ(c->firstShape()->objectUID, b->firstShape()->objectUID);
  EXPECT_EQ(c->firstShape()->radius, 90.0f);
  // Four seconds from y = 450 to y = 150.
  w.game.runSeconds(2.0);
  // Halfway through the four-second entry: 450 - 150 = 300 over 4 s, so 2 s lands near 300; the
  // tolerance allows for easing.
  EXPECT_NEAR(b->position.y, 300.0f, 20.0f);
  EXPECT_EQ(c->position.y, b->position.y);
}

// Eight kills crack it with 1000 more hit points each time and no points; the
// ninth kills it on every machine and clears the shots.
TEST(BossMotherZorbletCracks, EightCracksThenTheDeath) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  BossMotherZorblet* b = mother(w);
  w.game.runFrames(2);
  // After each of the eight kills the callback checks that the cracks' alpha matches that kill's
  // count, so it steps by 32 per crack.
  ASSERT_NO_FATAL_FAILURE(w.expectKilledByStages(b, 8, 500, 1000, 50000, [](int32_t kill, BossMotherZorblet* c) {
    EXPECT_EQ(c->cracks.colour >> 24, BossMotherZorblet::crackAlpha(kill));
  }));
}

// stage + 1 purple bolts per ring, evenly spread from one shared start angle,
// under the same ids on every machine.
TEST(BossMotherZorbletRing, StagePlusOneBoltsFromOneSharedDraw) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  BossMotherZorblet* b = mother(w);
  w.game.runFrames(2);
  for (int32_t stage : {0, 3, 8}) {
    w.as(w.server(), [&] {
      RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
      // The shot layer is emptied first, so the bolts counted below come only from this ring.
      w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->netDeleteChildren();
      b->setStage(stage);
    });
    w.game.runFrames(1);
    // The hook takes a lambda without captures, so the record must be static to be reachable from
    // it.
    static std::vector<std::pair<float, float>> draws;
    draws.clear();
    NetRandom::drawnF = [](NetRandom*, float max, float v) { draws.push_back({max, v}); };
    w.serverFire(b, 0.0f, 100.0f);
    w.game.runFrames(1);
    NetRandom::drawnF = nullptr;
    // One fire yields three draws with equal maximum and value, so every machine starts the ring
    // at the same angle.
    ASSERT_EQ(draws.size(), 3u) << stage;
    EXPECT_EQ(draws[0].first, TWO_PI);
    EXPECT_EQ(draws[1], draws[0]);
    EXPECT_EQ(draws[2], draws[0]);
    std::vector<BulletPurpleBolt*> s = w.inLayer<BulletPurpleBolt>(w.server());
    ASSERT_EQ(s.size(), size_t(stage + 1)) << stage;
    for (int32_t i = 0; i <= stage; ++i) {
      EXPECT_NEAR(s[size_t(i)]->heading, BossMotherZorblet::boltAngle(draws[0].second, i, stage + 1), 2e-3) << i;
      EXPECT_EQ(s[size_t(i)]->speed, 256.0f);
    }
    // Each client holds the server's bolts under the same ids and in the same order.
    for (int c = 0; c < 2; ++c) {
      std::vector<BulletPurpleBolt*> mine = w.inLayer<BulletPurpleBolt>(w.client(c));
      ASSERT_EQ(mine.size(), s.size());
      for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(mine[i]->objectUID, s[i]->objectUID);
    }
  }
}

// r1 spreads x over -300..300 and r2 spreads y over 0..200, so 0.5, 0.5 gives the point 0, 100.
TEST(BossMotherZorbletRoam, GlidesStayInTheUpperField) {
  const struct {
    float r1, r2, x, y;
  } cases[] = {{0.0f, 0.0f, -300.0f, 0.0f}, {0.5f, 0.5f, 0.0f, 100.0f}, {0.99997f, 0.99997f, 299.98f, 199.99f}};
  for (auto k : cases) {
    const Vector3 t = BossMotherZorblet::glideTarget(k.r1, k.r2);
    EXPECT_NEAR(t.x, k.x, 0.01f);
    EXPECT_NEAR(t.y, k.y, 0.01f);
  }
}

TEST(BossMotherZorbletHostile, StagesOutsideTheTableAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossMotherZorblet* b = mother(w);
  w.game.runFrames(2);
  // Each bad stage, whether sent as the call or otherwise, must leave the boss at its 500 hit
  // points.
  ASSERT_NO_FATAL_FAILURE(w.expectStagesRefused<BossMotherZorbletSetStageRPC>(b, {-1, 9, 1 << 30}, 500));
  // A quit reason of 0 shows the refused stages did not make the client leave.
  EXPECT_EQ(w.client()->quitReason, 0);
}
