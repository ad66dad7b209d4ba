// Groups and release queues: members that follow the group, the "Pecking
// order" bonus, the timed and counted release of the reserve, the wandering
// legs, and the members a peer may not add.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/enemies/Reserve.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/net/Packet.h"
#include "support/EnemyWorld.h"

namespace {

// Sends the group's driver along one leg to (x, y) and ends the group's path there.
void pathTo(EnemyWorld& w, Enemy* g, float x, float y) {
  w.as(w.server(), [&] {
    MovementDriver* d = g->getMovementDriver();
    auto* m = new MovementToTarget();
    w.server()->registerObject(m, 0);
    m->start(2000.0f, false, x, y, 0.0f);
    m->netActivate();
    d->netAddChild(m);
    d->setRemoveWhenDone(true);
  });
}

}  // namespace

// Members shot in the given order (indices into the group at its making);
// the bonus goes to every player when the group ends.
TEST(EnemyGroupBonus, PeckingOrder) {
  struct Case {
    const char* what;
    int members;
    std::vector<int> order;  // members destroyed, by index
    bool endByPath;
    bool queueB;  // the group is a WaveEnemyB
    int32_t bonus;
  } cases[] = {
      {"five in order", 5, {0, 1, 2, 3, 4}, false, false, 5},
      {"four in order", 4, {0, 1, 2, 3}, false, false, 4},
      {"three in order, then the path ends", 5, {0, 1, 2}, true, false, 0},
      {"four, the second first", 4, {1, 0, 2, 3}, false, false, 0},
      {"five in order in a counted queue", 5, {0, 1, 2, 3, 4}, false, true, 0},
  };
  for (const Case& k : cases) {
    EnemyWorld w(2);
    ASSERT_TRUE(w.started);
    EnemyGroup* g = nullptr;
    if (k.queueB) g = w.group<WaveEnemyB>([](WaveEnemyB* b) { b->construct(10); });
    else g = w.group();
    std::vector<Enemy*> members;
    for (int i = 0; i < k.members; ++i) members.push_back(w.plain(100, g));
    w.game.runFrames(2);
    std::vector<int32_t> before;
    for (int p = 0; p < 2; ++p) before.push_back(w.player(w.server(), p)->score);
    for (int i : k.order) {
      w.serverHit(members[size_t(i)], 100000);
      w.game.runFrames(1);
    }
    if (k.endByPath) pathTo(w, g, 10, 10);
    const int32_t id = g->objectUID;
    w.game.runSeconds(1.0);
    EXPECT_EQ(w.server()->lookupObject(id), nullptr) << k.what;
    for (int p = 0; p < 2; ++p)
      for (NetRole* r : w.game.roles())
        EXPECT_EQ(w.player(r, p)->score - before[size_t(p)], k.bonus * 500) << k.what << " player " << p;
  }
}

TEST(EnemyGroupLife, StaysWithoutMembersWhenAskedAndFollowsItsDriver) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EnemyGroup* g = w.group();
  g->removeWhenEmpty = 0;
  Enemy* m = w.plain(100, g);
  w.game.runFrames(2);
  w.serverHit(m, 1000);
  w.game.runFrames(5);
  EXPECT_NE(w.server()->lookupObject(g->objectUID), nullptr);
  // Mode 4: the group follows the position and keeps its own angle.
  w.as(w.server(), [&] {
    g->getMovementDriver()->setMode(MovementDriver::MODE_GROUP);
    g->setAngle(0.25f);
  });
  pathTo(w, g, 100, 50);
  const int32_t id = g->objectUID;
  w.game.runFrames(2);
  ASSERT_NE(w.server()->lookupObject(id), nullptr);
  EXPECT_FLOAT_EQ(g->rotation.z, 0.25f);
  EXPECT_GT(g->position.x, 20.0f);
  EXPECT_NEAR(g->position.y * 2.0f, g->position.x, 0.5f);
  w.game.runSeconds(0.5);
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
}

TEST(WaveEnemyARelease, OneEveryHalfSecond) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  auto* a = w.group<WaveEnemyA>([](WaveEnemyA* q) { q->construct(0.0, 0.5, 0.5); });
  std::vector<Enemy*> waiting;
  for (int i = 0; i < 4; ++i)
    waiting.push_back(w.plain(100));
  // Attached after they were made (they leave the wave layer for the reserve).
  w.as(w.server(), [&] {
    for (Enemy* e : waiting) a->attachObject(e);
  });
  for (Enemy* e : waiting) {
    EXPECT_EQ(e->kezParent(), a->getReserve());
    EXPECT_TRUE(e->bCollisionExempt);
  }
  std::vector<double> times;
  for (int f = 0; f < 200; ++f) {
    w.game.runFrames(1);
    if (a->count() != times.size()) times.push_back(w.game.time());
  }
  const double start = times.empty() ? 0 : times[0];
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 0.5 - 1e-9);
    EXPECT_LE(times[i] - times[i - 1], 0.5 + 0.015 + 1e-9);
  }
  EXPECT_NEAR(times[3] - start, 1.5, 0.05);
  // Released members are in play on every machine, in the group's frame.
  for (Enemy* e : waiting) {
    EXPECT_EQ(e->kezParent(), a);
    EXPECT_FALSE(e->bCollisionExempt);
    Enemy* c = w.on(w.client(), e);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kezParent(), w.on(w.client(), a));
    EXPECT_FALSE(c->bCollisionExempt);
    ASSERT_NE(c->getMovementDriver(), nullptr);
    EXPECT_EQ(c->getMovementDriver()->parent.get(), w.on(w.client(), a));
  }
  // The group lasts until the last member is gone.
  const int32_t id = a->objectUID;
  for (Enemy* e : waiting) {
    EXPECT_NE(w.server()->lookupObject(id), nullptr);
    w.serverHit(e, 1000);
    w.game.runFrames(2);
  }
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
}

TEST(WaveEnemyBRelease, KeepsThreeInPlay) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  auto* b = w.group<WaveEnemyB>([](WaveEnemyB* q) { q->construct(3); });
  std::vector<Enemy*> all;
  for (int i = 0; i < 10; ++i) {
    all.push_back(w.plain(100));
    w.as(w.server(), [&] { b->attachObject(all.back()); });
  }
  w.game.runFrames(1);
  EXPECT_EQ(b->count(), 3u);
  for (int i = 0; i < 7; ++i) {
    w.serverHit(static_cast<Enemy*>(b->firstKezChild()), 1000);
    w.game.runFrames(1);  // the dead member goes
    w.game.runFrames(1);  // the next one enters
    EXPECT_EQ(b->count(), 3u) << i;
    EXPECT_EQ(w.on(w.client(), b)->count(), 3u) << i;
  }
  EXPECT_FALSE(Reserve::waiting(b->reserve));
}

TEST(WaveEnemyCLegs, WandersInItsRectangle) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  auto* c = w.group<WaveEnemyC>([](WaveEnemyC* g) { g->construct(200.0f, false, 200.0f, -320, 320, -30, 225); });
  Enemy* m = w.plain(100, c);
  int legs = 0;
  int32_t lastLeg = 0;
  float minX = 0, maxX = 0;
  for (int f = 0; f < 1000; ++f) {
    w.game.runFrames(1);
    KezBase* leg = c->getMovementDriver()->firstKezChild();
    if (leg && leg->objectUID != lastLeg) ++legs;
    lastLeg = leg ? leg->objectUID : 0;
    minX = std::min(minX, c->position.x);
    maxX = std::max(maxX, c->position.x);
    // The curves may swing out a little beyond the rectangle, never far.
    EXPECT_GE(c->position.x, -420.0f);
    EXPECT_LE(c->position.x, 420.0f);
    EXPECT_GE(c->position.y, -130.0f);
    EXPECT_LE(c->position.y, 325.0f);
  }
  EXPECT_GE(legs, 3);
  EXPECT_LT(minX, -50.0f);
  EXPECT_GT(maxX, 50.0f);
  // Client and server agree on where the group and its member are, within
  // the frame's step by which a leg starts earlier on the client (it runs
  // the leg as soon as its copy arrives; the server made it after its tick).
  w.game.runFrames(1);
  const float step = 200.0f * 0.015f;
  EXPECT_NEAR(w.on(w.client(), c)->position.x, c->position.x, 2.0f * step);
  EXPECT_NEAR(w.on(w.client(), m)->position.y, m->position.y, 2.0f * step);
}

TEST(WaveEnemyCLegs, APointRectangleHoldsTheGroup) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  auto* c = w.group<WaveEnemyC>([](WaveEnemyC* g) { g->construct(100.0f, false, 50.0f, 40, 40, 60, 60); });
  w.plain(100, c);
  const int32_t before = w.server()->objectCount();
  w.game.runSeconds(3.0);
  // One leg to the point, then the group rests there: no mover every tick.
  EXPECT_NEAR(c->position.x, 40.0f, 0.5f);
  EXPECT_NEAR(c->position.y, 60.0f, 0.5f);
  EXPECT_EQ(c->getMovementDriver()->firstChild, nullptr);
  EXPECT_LE(w.server()->objectCount(), before + 1);
  for (float v : {c->position.x, c->position.y, c->rotation.z}) EXPECT_TRUE(std::isfinite(v));
}

// A construct call with values that are no numbers runs with what the wire
// carries, alike everywhere.
TEST(WaveEnemyCLegs, ConstructValuesAsTheWireCarriesThem) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  auto* c = w.group<WaveEnemyC>([](WaveEnemyC* g) { g->construct(100.3f, true, NAN, 40.01f, 40.02f, 60, 60); });
  w.plain(100, c);
  w.game.runFrames(2);
  auto* cc = w.on(w.client(), c);
  ASSERT_NE(cc, nullptr);
  // The wire's 16-bit floats: 100.3 arrives as 100.25, 40.01 as 40, and a
  // value that is no number as 0, on the server as on the client.
  EXPECT_EQ(c->legSpeed, 100.25f);
  EXPECT_EQ(cc->legSpeed, 100.25f);
  EXPECT_EQ(c->xMin, 40.0f);
  EXPECT_EQ(cc->xMin, 40.0f);
  EXPECT_EQ(c->tangentLength, 0.0f);
  EXPECT_EQ(cc->tangentLength, 0.0f);
}

// Members a peer may not add: the group itself, its holder, another group's
// member, something that is no enemy.
TEST(EnemyGroupHostile, MembersThatAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  auto* outer = w.group<WaveEnemyA>([](WaveEnemyA* q) { q->construct(100.0, 1.0, 1.0); });
  EnemyGroup* g = w.group();
  EnemyGroup* other = w.group();
  w.as(w.server(), [&] { outer->addMember(g); });
  w.plain(100, g);
  Enemy* theirs = w.plain(100, other);
  Enemy* loose = w.plain(100);
  w.game.runFrames(2);
  Client* cl = w.client();
  auto deliver = [&](RPC* m) {
    Packet out(8192);
    w.as(w.server(), [&] { w.server()->sendRPC(m, &out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(cl, [&] { cl->processPacket(in.get()); });
    return !in->failed();
  };
  auto state = [&] {
    std::string s = std::to_string(cl->objectCount());
    for (Enemy* e : {static_cast<Enemy*>(outer), static_cast<Enemy*>(g), static_cast<Enemy*>(other), theirs, loose}) {
      Enemy* c = w.on(cl, e);
      s += Kez::format(" %d:%d", c->objectUID, c->kezParent() ? c->kezParent()->objectUID : 0);
    }
    return s;
  };
  const std::string before = state();
  EnemyGroupAddMemberRPC self(g, g), holder(g, outer), stolen(g, theirs), none(g, nullptr);
  WaveEnemyAAttachObjectRPC attachSelf(outer, outer), attachHolder(outer, nullptr);
  for (RPC* m : std::initializer_list<RPC*>{&self, &holder, &stolen, &none, &attachSelf, &attachHolder}) {
    EXPECT_FALSE(deliver(m)) << m->getClassInfo()->name;
    EXPECT_EQ(state(), before) << m->getClassInfo()->name;
  }
  // A fair member is taken.
  EnemyGroupAddMemberRPC fair(g, loose);
  EXPECT_TRUE(deliver(&fair));
  EXPECT_EQ(w.on(cl, loose)->kezParent(), w.on(cl, g));
  EXPECT_EQ(cl->quitReason, 0);
}
