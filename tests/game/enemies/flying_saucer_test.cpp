// The flying saucer: scale, hit points and points by size and planet, burst
// lengths by planet, the hum's pitch per size and the hum played once when
// it first comes into the field, its bolts alike on every machine, and what
// a peer may not send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/core/MovementDriver.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletZigZag.h"
#include "support/EnemyWorld.h"
#include "support/PeerPackets.h"

namespace {
FlyingSaucer* saucer(EnemyWorld& w, int32_t size) {
  return w.make<FlyingSaucer>([size](FlyingSaucer* e) { e->construct(size); });
}
}  // namespace

TEST(FlyingSaucerSetUp, SizeAndPlanetGiveHitPointsPointsAndBursts) {
  const struct {
    int32_t size, planet;
    float scale;
    int32_t hitPoints, points, burst;
  } cases[] = {
      {0, 1, 0.5f, 100, 3000, 1},  {1, 4, 0.75f, 500, 4000, 1}, {2, 5, 1.0f, 700, 5000, 2},
      {3, 9, 1.5f, 1200, 6000, 2}, {3, 10, 1.5f, 1300, 6000, 3}, {3, 12, 1.5f, 1500, 6000, 3},
      {0, 0, 0.5f, 100, 3000, 1},
  };
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  for (auto k : cases) {
    w.onPlanet(k.planet);
    FlyingSaucer* s = saucer(w, k.size);
    w.game.runFrames(1);
    for (NetRole* r : w.game.roles()) {
      FlyingSaucer* mine = w.on(r, s);
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(mine->sizeIndex, k.size);
      EXPECT_EQ(mine->hitPoints, k.hitPoints) << k.size << " " << k.planet;
      EXPECT_EQ(mine->basePoints, k.points) << k.size;
      EXPECT_EQ(mine->burstCount, k.burst) << k.planet;
      EXPECT_FLOAT_EQ(mine->scale.x, k.scale);
      ASSERT_NE(mine->firstShape(), nullptr);
      EXPECT_FLOAT_EQ(mine->firstShape()->radius, 18.0f * k.scale);
    }
    EXPECT_EQ(s->minFireDelay, 1.0);
    EXPECT_EQ(s->burstGap, 0.25);
  }
}

TEST(FlyingSaucerLook, TheHumIsLowerForTheSmallOnes) {
  const float expected[FlyingSaucer::SIZE_COUNT] = {-0.5f, -0.25f, 0.0f, 0.0f};
  for (int32_t size = 0; size < FlyingSaucer::SIZE_COUNT; ++size)
    EXPECT_FLOAT_EQ(FlyingSaucer::humPitch(FlyingSaucer::SIZES[size].scale), expected[size]) << size;
}

// Outside the field it waits with its hum; inside it hums once, on the
// clients only.
TEST(FlyingSaucerLook, HumsOnceWhenItComesIntoTheField) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  FlyingSaucer* s = saucer(w, 1);
  w.as(w.server(), [&] { s->getMovementDriver()->setPlacement(Vector3(0.0f, 600.0f, 0.0f), 0.0f, 0.0f); });
  w.game.runSeconds(0.5);
  FlyingSaucer* c = w.on(w.client(), s);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->engineSoundPending, 1);
  w.as(w.server(), [&] { s->getMovementDriver()->setPlacement(Vector3(0.0f, 100.0f, 0.0f), 0.0f, 0.0f); });
  w.game.runSeconds(0.5);
  EXPECT_EQ(c->engineSoundPending, 0);
  EXPECT_EQ(s->engineSoundPending, 1);  // the server plays nothing
}

// The server's own code asking for a size outside the table is a fault of
// the program: the game stops with the fatal assertion, before sending it.
TEST(FlyingSaucerHostile, AServerMadeSizeOutsideTheTableIsFatal) {
  for (int32_t bad : {-1, 4, 1 << 30}) {
    EXPECT_EXIT(
        {
          EnemyWorld w;
          if (!w.started) std::exit(3);
          saucer(w, bad);
          std::exit(4);
        },
        ::testing::ExitedWithCode(255),
        "Statement: size>=0 && size<SIZE_COUNT\n Function: FlyingSaucer::local_construct\\(\\)")
        << bad;
  }
}

// A peer's construct with a size outside the table is dropped: the copy stays
// unbuilt.
TEST(FlyingSaucerHostile, APeersSizeOutsideTheTableIsDropped) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  FlyingSaucer* bare = w.make<FlyingSaucer>([](FlyingSaucer*) {});
  w.game.runFrames(1);
  FlyingSaucer* mine = w.on(w.client(), bare);
  ASSERT_NE(mine, nullptr);
  for (int32_t bad : {-1, 4, 1 << 30}) {
    FlyingSaucerConstructRPC m(bare, bad);
    EXPECT_FALSE(deliverToClient(w, w.client(), [&](Packet* p) { w.server()->sendRPC(&m, p); })) << bad;
    EXPECT_EQ(mine->getMovementDriver(), nullptr) << bad;
    EXPECT_EQ(mine->sizeIndex, 0);
    EXPECT_EQ(mine->hitPoints, 0);
  }
  EXPECT_EQ(w.client()->quitReason, 0);
}

// A fire event makes one zig-zag bolt under one id on every machine, from the
// place the wire carries, straight down at the saucer's shot speed.
TEST(FlyingSaucerBolts, OneBoltAlikeEverywhere) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  FlyingSaucer* s = saucer(w, 2);
  w.game.runFrames(2);
  w.serverFire(s, 10.3f, 100.7f);
  w.game.runFrames(1);
  std::vector<BulletZigZag*> seen;
  for (NetRole* r : w.game.roles()) {
    int n = 0;
    for (KezBase* c = w.layer(r, GameController::ENEMY_SHOT_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* b = dynamic_cast<BulletZigZag*>(c)) {
        ++n;
        seen.push_back(b);
      }
    EXPECT_EQ(n, 1);
  }
  ASSERT_EQ(seen.size(), 3u);
  for (BulletZigZag* b : seen) {
    EXPECT_EQ(b->objectUID, seen[0]->objectUID);
    EXPECT_NEAR(b->heading, 4.712389f, 2e-3);
    EXPECT_FLOAT_EQ(b->speed, 256.0f);
    EXPECT_NEAR(b->position.x, 10.3f, 0.02f);
  }
}
