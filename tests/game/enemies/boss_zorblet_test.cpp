// The giant zorblet and its three variants: their tables, the set-up alike
// on every machine, the head's picture, the roaming legs, the eggs and their
// shared draws, the death that clears the shots, and what a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/BezierSegment.h"
#include "game/core/GameField.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/enemies/BossZorblet.h"
#include "game/enemies/Egg.h"
#include "game/net/NetRandom.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {

template <class T>
T* boss(EnemyWorld& w, float x = 0.0f) {
  return w.make<T>([x](T* b) { b->construct(x); });
}


// The shared draws of the roles, as (max, value) in order.
struct ZorbletDraws {
  ZorbletDraws() {
    NetRandom::drawnF = [](NetRandom*, float max, float v) { seen->push_back({max, v}); };
    seen = &list;
  }
  ~ZorbletDraws() {
    NetRandom::drawnF = nullptr;
    seen = nullptr;
  }
  std::vector<std::pair<float, float>> list;
  static inline std::vector<std::pair<float, float>>* seen = nullptr;
};

// The one segment of a two-point path.
const BezierSegment* segmentOf(const MovementBezier* m) {
  return m ? static_cast<const BezierSegment*>(m->path.segments.firstChild) : nullptr;
}

struct Loot {
  int kind;
  float chance;
  int32_t count;
};
}  // namespace

TEST(BossZorbletTable, EachVariantSetsItsValues) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    std::function<BossZorblet*()> make;
    const char* key;
    int32_t hp, points;
    float legSpeed, eggMin, eggMax, size, bottom;
    double first, min, max;
    std::vector<Loot> loot;
  } cases[] = {
      {[&] { return boss<BossZorbletVariant1>(w); }, "_ada3914d", 50000, 10000, 60, 50, 150, 1.0f, 0, 6.0, 3.0, 10.0,
       {{6, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 5}, {10, 1, 10}}},
      {[&] { return boss<BossZorbletVariant2>(w); }, "_ada3914e", 60000, 100000, 80, 50, 200, 1.0f, -100, 3.0, 0.25, 1.5,
       {{1, 1, 1}, {6, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 1}, {10, 1, 5}}},
      {[&] { return boss<BossZorbletVariant3>(w); }, "_ada3914f", 40000, 100000, 100, 50, 250, 0.7f, -100, 3.0, 0.5, 2.0,
       {{0, 0.5f, 1}, {1, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 1}, {10, 1, 3}}},
  };
  for (const auto& k : cases) {
    BossZorblet* b = k.make();
    w.game.runFrames(2);
    EXPECT_EQ(b->getClassInfo()->name, k.key);
    EXPECT_EQ(b->hitPoints, k.hp) << k.key;
    EXPECT_EQ(b->basePoints, k.points) << k.key;
    EXPECT_EQ(b->legSpeed, k.legSpeed) << k.key;
    EXPECT_EQ(b->eggSpeedMin, k.eggMin) << k.key;
    EXPECT_EQ(b->eggSpeedMax, k.eggMax) << k.key;
    EXPECT_EQ(b->size, k.size) << k.key;
    EXPECT_EQ(b->roam[BossZorblet::BOTTOM], k.bottom) << k.key;
    EXPECT_EQ(b->roam[BossZorblet::TOP], 300.0f) << k.key;
    EXPECT_EQ(b->firstFireDelay, k.first) << k.key;
    EXPECT_EQ(b->minFireDelay, k.min) << k.key;
    EXPECT_EQ(b->maxFireDelay, k.max) << k.key;
    EXPECT_EQ(b->resistantMask, 8) << k.key;
    EXPECT_EQ(b->vulnerableMask, 2 | 16) << k.key;
    EXPECT_EQ(b->immuneMask, 0) << k.key;
    float chance[Enemy::LOOT_KINDS] = {};
    int32_t count[Enemy::LOOT_KINDS] = {};
    for (const Loot& l : k.loot) {
      chance[l.kind] = l.chance;
      count[l.kind] = l.count;
    }
    for (int i = 0; i < Enemy::LOOT_KINDS; ++i) {
      EXPECT_EQ(b->lootChance[i], chance[i]) << k.key << " kind " << i;
      EXPECT_EQ(b->lootCount[i], count[i]) << k.key << " kind " << i;
    }
    // The spheres scale with the size; the copy holds the same.
    BossZorblet* c = w.on(w.client(), b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hitPoints, k.hp);
    EXPECT_EQ(c->bobPhase, b->bobPhase);
    std::vector<float> radii;
    for (KezBase* s = b->shapes.firstKezChild(); s; s = s->nextKezSibling())
      radii.push_back(static_cast<HitSphere*>(s)->radius);
    ASSERT_EQ(radii.size(), 3u);
    EXPECT_FLOAT_EQ(radii[0], 50.0f * k.size);
    EXPECT_FLOAT_EQ(radii[1], 32.0f * k.size);
    EXPECT_FLOAT_EQ(radii[2], 32.0f * k.size);
    HitSphere* mine = c->firstShape();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->objectUID, b->firstShape()->objectUID);
  }
}

// The entry path is measured on the game field (600 high): from y = 450 down
// to y = 150 at the given x, on every machine.
TEST(BossZorbletEntry, FromAboveTheFieldIntoItsUpperHalf) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossZorblet* b = boss<BossZorbletVariant2>(w, -200.0f);
  auto* entry = dynamic_cast<MovementBezier*>(b->getMovementDriver()->getActiveMovement());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->path.segmentCount(), 1);
  const BezierSegment* s = segmentOf(entry);
  EXPECT_EQ(s->p0.y, 0.75f * float(GameField::HEIGHT));
  EXPECT_EQ(s->p1.y, 0.25f * float(GameField::HEIGHT));
  EXPECT_EQ(s->p0.x, -200.0f);
  EXPECT_EQ(s->p1.x, -200.0f);
  EXPECT_EQ(s->t0.y, -200.0f);
  EXPECT_EQ(s->t1.y, -200.0f);
  // On its way down, alike on every machine.
  w.game.runSeconds(2.0);
  for (NetRole* r : w.game.roles()) {
    BossZorblet* mine = w.on(r, b);
    EXPECT_NEAR(mine->basePosition.x, -200.0f, 1.0f);
    EXPECT_GT(mine->basePosition.y, 150.0f);
    EXPECT_LT(mine->basePosition.y, 450.0f);
  }
}

TEST(BossZorbletLook, HeadFrameByHurtLevel) {
  const struct {
    float w;
    int32_t frames, frame;
  } cases[] = {{0.0f, 4, 0}, {0.26f, 4, 0}, {0.27f, 4, 1}, {0.5f, 4, 1}, {0.6f, 4, 2}, {0.79f, 4, 2},
               {0.8f, 4, 3}, {1.0f, 4, 3},  {5.0f, 4, 3},  {-1.0f, 4, 0}, {1.0f, 1, 0}, {1.0f, 0, 0}};
  for (auto k : cases) EXPECT_EQ(BossZorblet::headFrame(k.w, k.frames), k.frame) << k.w << " of " << k.frames;
}

// A hit on a client shows the most hurt head at once; about half a second
// later the head is whole again. The server keeps no hurt level.
TEST(BossZorbletLook, HurtHeadFadesAfterAHit) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossZorblet* b = boss<BossZorbletVariant1>(w);
  w.game.runSeconds(1.0);
  w.serverHit(b, 100, 0);
  w.game.runFrames(1);
  BossZorblet* c = w.on(w.client(), b);
  EXPECT_GT(c->hurt, 0.9f);
  EXPECT_EQ(b->hurt, 0.0f);
  w.game.runSeconds(0.6);
  EXPECT_EQ(c->hurt, 0.0f);
}

TEST(BossZorbletRoam, LegTargetsCoverTheRectangle) {
  BossZorbletVariant1 first;
  BossZorbletVariant2 second;
  const struct {
    const BossZorblet* b;
    float r1, r2, x, y;
  } cases[] = {{&first, 0.0f, 0.0f, -300.0f, 0.0f},    {&first, 0.5f, 0.5f, 0.0f, 150.0f},
               {&second, 0.0f, 0.0f, -300.0f, -100.0f}, {&second, 0.999f, 0.999f, 299.4f, 299.6f},
               {&second, 0.25f, 0.75f, 150.0f, 0.0f}};
  for (auto k : cases) {
    const Vector3 t = k.b->roamTarget(k.r1, k.r2);
    EXPECT_NEAR(t.x, k.x, 1e-3) << k.r1 << " " << k.r2;
    EXPECT_NEAR(t.y, k.y, 1e-3) << k.r1 << " " << k.r2;
  }
}

// Once the entry is over the server plans legs one after the other, and the
// clients follow the same movers. A leg that ends where it starts keeps the
// boss's heading instead of a direction that is no number.
TEST(BossZorbletRoam, LegsOnTheServerAndAZeroLegKeepsTheHeading) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossZorblet* b = boss<BossZorbletVariant3>(w);
  w.game.runSeconds(3.5);
  MovementDriver* d = b->getMovementDriver();
  auto* leg = dynamic_cast<MovementBezier*>(d->getActiveMovement());
  ASSERT_NE(leg, nullptr);
  ASSERT_NE(segmentOf(leg), nullptr);
  EXPECT_NE(segmentOf(leg)->p1.y, 150.0f);
  auto* copy = dynamic_cast<MovementBezier*>(w.on(w.client(), b)->getMovementDriver()->getActiveMovement());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->objectUID, leg->objectUID);
  // A rectangle of one point where the boss stands.
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    d->clear();
    const Vector3 here = d->localPosition;
    for (float* e : {&b->roam[0], &b->roam[2]}) *e = here.x;
    for (float* e : {&b->roam[1], &b->roam[3]}) *e = here.y;
  });
  w.game.runFrames(1);
  leg = dynamic_cast<MovementBezier*>(d->getActiveMovement());
  ASSERT_NE(leg, nullptr);
  ASSERT_NE(segmentOf(leg), nullptr);
  const Vector3 end = segmentOf(leg)->t1;
  EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y));
  EXPECT_NEAR(std::hypot(end.x, end.y), 200.0f, 0.5f);
  EXPECT_NEAR(end.x, segmentOf(leg)->t0.x, 0.5f);
  EXPECT_NEAR(end.y, segmentOf(leg)->t0.y, 0.5f);
}

// One egg per fire event, under one id on every machine: dx, then dy, then
// the speed are the shared draws, in that order.
TEST(BossZorbletEggs, OneEggFromThreeSharedDraws) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  BossZorblet* b = boss<BossZorbletVariant3>(w);
  w.game.runFrames(2);
  ZorbletDraws draws;
  w.serverFire(b, 20.0f, 100.0f);
  ASSERT_EQ(draws.list.size(), 3u);
  EXPECT_EQ(draws.list[0].first, 100.0f);
  EXPECT_EQ(draws.list[1].first, 50.0f);
  EXPECT_EQ(draws.list[2].first, 200.0f);
  // Where the wire put the boss, dx and dy times the size away.
  std::vector<Egg*> s = w.inLayer<Egg>(w.server());
  ASSERT_EQ(s.size(), 1u);
  const float dx = draws.list[0].second - 50.0f, dy = draws.list[1].second - 50.0f;
  EXPECT_NEAR(s[0]->position.x, 20.0f + 0.7f * dx, 0.1f);
  EXPECT_NEAR(s[0]->position.y, 100.0f + 0.7f * dy, 0.1f);
  EXPECT_FLOAT_EQ(s[0]->heading, -HALF_PI);
  EXPECT_NEAR(s[0]->velocity.y, -(50.0f + draws.list[2].second), 0.1f);
  w.game.runFrames(1);
  // Each client drew the same three and holds the same egg.
  ASSERT_EQ(draws.list.size(), 9u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draws.list[3 + i], draws.list[i]);
    EXPECT_EQ(draws.list[6 + i], draws.list[i]);
  }
  for (int i = 0; i < 2; ++i) {
    std::vector<Egg*> c = w.inLayer<Egg>(w.client(i));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->objectUID, s[0]->objectUID);
    EXPECT_EQ(c[0]->velocity.y, s[0]->velocity.y);
    EXPECT_EQ(c[0]->position.x, s[0]->position.x);
  }
}

// The death: points for the killer, every egg in flight gone on every machine.
TEST(BossZorbletDeath, ClearsTheShotsAndScores) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  BossZorblet* b = boss<BossZorbletVariant1>(w);
  w.game.runFrames(2);
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    b->fire(0.0f, 100.0f, 0.0f, 0);
    b->fire(10.0f, 100.0f, 0.0f, 0);
  });
  w.game.runFrames(1);
  ASSERT_EQ(w.inLayer<Egg>(w.client()).size(), 2u);
  const int32_t id = b->objectUID;
  const int32_t before = w.player(w.server())->score;
  w.killAsServerShip(b);
  EXPECT_TRUE(w.goneEverywhere(id));
  for (NetRole* r : w.game.roles()) EXPECT_EQ(w.inLayer<Egg>(r).size(), 0u);
  for (int32_t score : w.scores()) EXPECT_GT(score, before);
}

TEST(BossZorbletHostile, ASecondSetUpIsRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossZorblet* b = boss<BossZorbletVariant2>(w);
  w.game.runFrames(2);
  Client* cl = w.client();
  BossZorblet* mine = w.on(cl, b);
  ASSERT_NE(mine, nullptr);
  auto deliver = [&](const std::function<void(Packet*)>& write) { return w.deliverFromServer(cl, write); };
  const size_t objects = cl->objectCount();
  BossZorbletConstructRPC again(b, 10.0f);
  EXPECT_FALSE(deliver([&](Packet* p) { w.server()->sendRPC(&again, p); }));
  EXPECT_EQ(cl->objectCount(), objects);
  EXPECT_EQ(cl->quitReason, 0);
}
