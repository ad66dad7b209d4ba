// The balloon zorblet: each emptying pops a balloon and refills the hit
// points until the last is gone; then it falls out of the field and only then
// dies for its points; an overkill ends it at any stage; the sway and spin;
// and the stages a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/GameServices.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/ZorbletBalloon.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/Feather.h"
#include "support/EnemyWorld.h"
#include "support/PeerPackets.h"

namespace {
ZorbletBalloon* balloon(EnemyWorld& w, int32_t stage, float x = 0.0f, float y = 200.0f) {
  ZorbletBalloon* b = w.make<ZorbletBalloon>([&](ZorbletBalloon* e) { e->construct(stage); });
  w.as(w.server(), [&] { b->getMovementDriver()->setPlacement(Vector3(x, y, 0.0f), 0.0f, 0.0f); });
  return b;
}

// A hit as the game deals one: inside a call that every machine runs.
void hitEverywhere(EnemyWorld& w, Enemy* e, int32_t damage) {
  for (NetRole* r : w.game.roles())
    w.as(r, [&] {
      RoleFlagScope onServer(r->bExecutesOnServer, 1), onClient(r->bExecutesOnClient, 1);
      if (Enemy* mine = w.on(r, e)) mine->takeDamage(nullptr, damage, 2, mine->position.x, mine->position.y, 0, nullptr);
    });
}

int32_t killed(EnemyWorld& w, NetRole* r) { return w.controller(r)->waveStats.enemiesKilled; }
}  // namespace

// Started at stage s, it takes 6 - s emptyings; each but the last pops a
// balloon and refills; the last (falling) one kills it.
TEST(ZorbletBalloonStages, EveryEmptyingPopsABalloonUntilTheFall) {
  for (int32_t start = 0; start < ZorbletBalloon::MAXSTAGE; ++start) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    w.onPlanet(5);
    ZorbletBalloon* b = balloon(w, start);
    w.game.runFrames(2);
    ZorbletBalloon* c = w.on(w.client(), b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->stage, start);
    EXPECT_EQ(c->basePoints, 9000);
    const int32_t full = 100 + 25 * 4;
    for (int32_t emptied = 1; start + emptied <= ZorbletBalloon::MAXSTAGE; ++emptied) {
      EXPECT_EQ(b->hitPoints, full);
      hitEverywhere(w, b, full);
      w.game.runFrames(1);
      EXPECT_EQ(b->stage, start + emptied) << start;
      EXPECT_EQ(c->stage, start + emptied) << start;
      EXPECT_EQ(c->hitPoints, full);
      EXPECT_EQ(killed(w, w.server()), 0);
    }
    const int32_t id = b->objectUID;
    hitEverywhere(w, b, full);
    w.game.runFrames(2);
    EXPECT_EQ(killed(w, w.server()), 1) << start;
    EXPECT_EQ(killed(w, w.client()), 1) << start;
    EXPECT_EQ(w.server()->lookupObject(id), nullptr);
    EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  }
}

// A hit that leaves -1000 hit points or fewer ends it at once, whatever its
// stage; one that leaves -999 only pops a balloon.
TEST(ZorbletBalloonStages, AnOverkillEndsItAtAnyStage) {
  const struct {
    int32_t stage, below;
    bool dies;
  } cases[] = {{0, 1000, true}, {3, 5000, true}, {4, 1000, true}, {0, 999, false}, {4, 999, false}};
  for (auto k : cases) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    ZorbletBalloon* b = balloon(w, k.stage);
    w.game.runFrames(2);
    const int32_t id = b->objectUID;
    hitEverywhere(w, b, 100 + k.below);
    w.game.runFrames(2);
    EXPECT_EQ(killed(w, w.client()), k.dies ? 1 : 0) << k.stage << " " << k.below;
    EXPECT_EQ(w.client()->lookupObject(id) == nullptr, k.dies) << k.stage << " " << k.below;
    if (!k.dies) {
      EXPECT_EQ(w.on(w.client(), b)->stage, k.stage + 1);
    }
  }
}

// With the last balloon gone it drops straight down at 100 a second to 0.6
// of the field's height below the centre, spinning, and goes there.
TEST(ZorbletBalloonStages, TheLastStageFallsOutOfTheField) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ZorbletBalloon* b = balloon(w, 4, 120.0f, 200.0f);
  w.game.runFrames(2);
  ZorbletBalloon* c = w.on(w.client(), b);
  const float sway = c->rotation.z;
  EXPECT_LE(std::fabs(sway), 0.1f + 1e-6f);
  hitEverywhere(w, b, b->hitPoints);
  w.game.runFrames(2);
  ASSERT_EQ(c->stage, ZorbletBalloon::MAXSTAGE);
  // (The body's place holds the hit's bob as well: the driver's does not.)
  const float y0 = b->getMovementDriver()->worldPosition.y;
  w.game.runSeconds(1.0);
  EXPECT_NEAR(y0 - b->getMovementDriver()->worldPosition.y, 100.0f, 2.0f);
  EXPECT_NEAR(b->position.x, 120.0f, 0.5f);
  EXPECT_NEAR(c->position.y, b->position.y, 2.0f);
  const int32_t id = b->objectUID;
  // 200 - 100 now; another 460 to -360.
  w.game.runSeconds(4.5);
  EXPECT_NE(w.server()->lookupObject(id), nullptr);
  w.game.runSeconds(0.3);
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  EXPECT_EQ(killed(w, w.server()), 0);  // fallen, not shot
}

// A sway phase that is no number, or very large, comes back into one turn.
TEST(ZorbletBalloonStages, TheSwayStaysWithinOneTurn) {
  for (float phase : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                      7.0f, -0.5f}) {
    ZorbletBalloon b;
    b.swayPhase = phase;
    b.tick(1.0, 0.015);
    EXPECT_GE(b.swayPhase, 0.0f) << phase;
    EXPECT_LT(b.swayPhase, 6.2831855f) << phase;
    EXPECT_TRUE(std::isfinite(b.rotation.z)) << phase;
  }
}

// The server's own code asking for a start without a balloon, or before the
// first stage, is a fault of the program: the game stops with the fatal
// assertion, before sending it.
TEST(ZorbletBalloonHostile, AServerMadeStartOutsideTheStagesIsFatal) {
  const struct {
    int32_t stage;
    const char* statement;
  } cases[] = {{5, "startingStage<MAXSTAGE"},
               {1 << 30, "startingStage<MAXSTAGE"},
               {-1, "startingStage>=0"},
               {-6, "startingStage>=0"}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          EnemyWorld w;
          if (!w.started) std::exit(3);
          w.make<ZorbletBalloon>([&](ZorbletBalloon* e) { e->construct(c.stage); });
          std::exit(4);
        },
        ::testing::ExitedWithCode(255),
        std::string("Statement: ") + c.statement + "\n Function: ZorbletBalloon::local_construct\\(\\)")
        << c.stage;
  }
}

// A peer's start below stage 0 or without a balloon, or a stage outside
// 0..5, is dropped; a copy with such a stage is refused.
TEST(ZorbletBalloonHostile, StagesOutsideTheirRangeAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ZorbletBalloon* bare = w.make<ZorbletBalloon>([](ZorbletBalloon*) {});
  w.game.runFrames(1);
  ZorbletBalloon* bareCopy = w.on(w.client(), bare);
  ASSERT_NE(bareCopy, nullptr);
  for (int32_t bad : {-1, -6, 5, 1 << 30}) {
    ZorbletBalloonConstructRPC m(bare, bad);
    EXPECT_FALSE(deliverToClient(w, w.client(), [&](Packet* p) { w.server()->sendRPC(&m, p); })) << bad;
    EXPECT_EQ(bareCopy->motion.get(), nullptr) << bad;
  }
  ZorbletBalloon* b = balloon(w, 2);
  w.game.runFrames(2);
  ZorbletBalloon* c = w.on(w.client(), b);
  for (int32_t bad : {6, -1, 1 << 30}) {
    w.as(w.server(), [&] { b->setStage(bad); });
    w.game.runFrames(1);
    EXPECT_EQ(b->stage, 2) << bad;
    EXPECT_EQ(c->stage, 2) << bad;
    ZorbletBalloonSetStageRPC m(b, bad);
    EXPECT_FALSE(deliverToClient(w, w.client(), [&](Packet* p) { w.server()->sendRPC(&m, p); })) << bad;
    EXPECT_FALSE(deliverCopy<ZorbletBalloon>(
        w, w.client(), b, [bad](ZorbletBalloon* e) { e->stage = bad; }, [](ZorbletBalloon* e) { e->stage = 2; }));
    EXPECT_EQ(c->stage, 2) << bad;
  }
  EXPECT_EQ(w.client()->quitReason, 0);
}

// Its real death sheds a feather on clients at the richer detail (none at
// detail 0, none on the server); a pop sheds none.
TEST(ZorbletBalloonStages, ItsDeathShedsAFeatherOnClients) {
  const int32_t saved = getDetailLevelOption();
  for (int detail : {0, 1}) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    setDetailLevelOption(detail);
    ZorbletBalloon* b = balloon(w, 4);
    w.game.runFrames(2);
    auto feathers = [&](NetRole* r) {
      int n = 0;
      for (KezBase* c = w.layer(r, GameController::EFFECT_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
        n += dynamic_cast<Feather*>(c) != nullptr;
      return n;
    };
    hitEverywhere(w, b, b->hitPoints);  // the last balloon pops
    w.game.runFrames(1);
    EXPECT_EQ(feathers(w.client()), 0);
    hitEverywhere(w, b, b->hitPoints);  // falling: the real death
    EXPECT_EQ(feathers(w.client()), detail >= 1 ? 1 : 0) << detail;
    EXPECT_EQ(feathers(w.server()), 0);
  }
  setDetailLevelOption(saved);
}
