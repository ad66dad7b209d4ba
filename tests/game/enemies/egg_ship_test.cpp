// The egg ship: hit points by planet, its bursts of four eggs made by the
// server from the muzzle behind it and received by the clients under the
// same ids, the pop on the clients only, and the ricochet's pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EggShip.h"
#include "game/net/RoleFlagScope.h"
#include "support/Angles.h"
#include "support/EnemyWorld.h"


TEST(EggShipSetUp, HitPointsByPlanetAndItsSchedule) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  for (int32_t planet : {0, 1, 3, 12}) {
    w.onPlanet(planet);
    EggShip* e = w.constructed<EggShip>();
    w.game.runFrames(1);
    const int32_t hp = 1000 + 200 * std::max(0, planet - 1);
    EXPECT_EQ(e->hitPoints, hp) << planet;
    EggShip* c = w.on(w.client(), e);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hitPoints, hp) << planet;
    ASSERT_NE(c->firstShape(), nullptr);
    EXPECT_FLOAT_EQ(c->firstShape()->radius, 40.0f);
    EXPECT_EQ(e->basePoints, 7000);
    EXPECT_EQ(e->burstCount, 4);
    EXPECT_EQ(e->burstGap, 0.25);
    EXPECT_EQ(e->minFireDelay, 3.0);
    EXPECT_EQ(e->maxFireDelay, 3.0);
    EXPECT_FLOAT_EQ(e->lootChance[5], 0.1f);
    EXPECT_EQ(e->lootCount[5], 4);
  }
}

// Four eggs 0.25 s apart from 3 s after the spawn, then 3 s after the fourth
// the next four; each is the server's, received under its id by the client.
TEST(EggShipEggs, BurstsOfFourEveryThreeSeconds) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EggShip* e = w.constructed<EggShip>();
  const double start = w.game.time();
  std::vector<double> made;
  std::vector<int32_t> seen;
  for (int f = 0; f < 600 && w.game.time() - start < 8.0; ++f) {
    w.game.runFrames(1);
    for (Egg* egg : w.inLayer<Egg>(w.server()))
      if (std::find(seen.begin(), seen.end(), egg->objectUID) == seen.end()) {
        seen.push_back(egg->objectUID);
        made.push_back(w.game.time() - start);
      }
  }
  ASSERT_EQ(made.size(), 8u);
  EXPECT_NEAR(made[0], 3.0, 0.05);
  // Each wait starts in the frame of the last egg, so the gaps count.
  const double gaps[] = {0.25, 0.25, 0.25, 3.0, 0.25, 0.25, 0.25};
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(made[i + 1] - made[i], gaps[i], 0.03) << i;
  w.game.runFrames(2);
  for (int32_t id : seen)
    if (w.server()->lookupObject(id)) {
      KezBase* c = w.client()->lookupObject(id);
      ASSERT_NE(c, nullptr) << id;
      EXPECT_EQ(c->getClassInfo(), &Egg::classInfo);
    }
  (void)e;
}

// The egg leaves 30 units behind the ship (through its world matrix) and
// flies away from the ship's facing at 200.
TEST(EggShipEggs, FromTheMuzzleBehindTheShip) {
  const struct {
    float angle;
    Vector3 offset;
  } cases[] = {{0.0f, {-30.0f, 0.0f, 0.0f}}, {HALF_PI, {0.0f, -30.0f, 0.0f}}, {PI, {30.0f, 0.0f, 0.0f}}};
  for (auto k : cases) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    EggShip* e = w.constructed<EggShip>();
    w.as(w.server(), [&] { e->getMovementDriver()->setPlacement(Vector3(20.0f, 100.0f, 0.0f), k.angle, 0.0f); });
    w.game.runFrames(2);
    w.serverFire(e, e->position.x, e->position.y);
    std::vector<Egg*> s = w.inLayer<Egg>(w.server());
    ASSERT_EQ(s.size(), 1u);
    // Launched, then ticked once in the frame's shot layer at most.
    const float heading = k.angle + PI;
    EXPECT_NEAR(s[0]->heading, heading, 2e-3) << k.angle;
    EXPECT_NEAR(std::hypot(s[0]->velocity.x, s[0]->velocity.y), 200.0f, 0.5f);
    EXPECT_NEAR(s[0]->position.x, 20.0f + k.offset.x, 0.1f) << k.angle;
    EXPECT_NEAR(s[0]->position.y, 100.0f + k.offset.y, 0.1f) << k.angle;
    w.game.runFrames(1);
    std::vector<Egg*> c = w.inLayer<Egg>(w.client());
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->objectUID, s[0]->objectUID);
  }
}

// The ricochet's clock is the time of the last hit that played one.
TEST(EggShipLook, RicochetsOncePerHalfSecondAndNotOnTheKill) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EggShip* e = w.constructed<EggShip>();
  w.game.runFrames(2);
  EggShip* c = w.on(w.client(), e);
  ASSERT_NE(c, nullptr);
  w.expectSoundPause(e, c, &EggShip::lastRicochetTime);
  const double second = c->lastRicochetTime;
  // A killing hit on a client, well after the last: no ricochet.
  w.game.runSeconds(1.0);
  w.clientKillingHit(c);
  EXPECT_EQ(c->lastRicochetTime, second);
}
