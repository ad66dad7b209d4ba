// The enemy base: damage arithmetic, the fire schedule, the destroyed event's
// points and statistics, removal at the end of the path, and what a peer may
// not make an enemy do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/net/Packet.h"
#include "support/EnemyWorld.h"

namespace {

// One row of the damage table: the hit's inputs (player count, difficulty, raw damage, the
// sphere's factor, damage kind and the enemy's three masks) and the enemy's starting hit points,
// with what takeDamage must return, leave and add to the wave statistics.
struct DamageCase {
  const char* what;
  int players;
  int32_t difficulty;
  int32_t damage;
  float factor;
  int32_t kind;
  int32_t immune, resistant, vulnerable;
  int32_t hp;
  int32_t dealt;    // returned
  int32_t hpAfter;  // hit points after
  // What waveStats.damageDone grows by: only the hit points the enemy still had, so "the last hit"
  // on 30 hit points returns 100 and leaves -70 but counts 30.
  int32_t statGain;
};

// Four players, hit for 100 at difficulty 2: the fewest points an
// unscaled hit deals.
const DamageCase DAMAGE_CASES[] = {
    {"plain", 1, 0, 100, 1.0f, 2, 0, 0, 0, 1000, 100, 900, 100},
    {"two players", 2, 0, 100, 1.0f, 2, 0, 0, 0, 1000, 66, 934, 66},
    {"four players at difficulty 2", 4, 2, 100, 1.0f, 2, 0, 0, 0, 1000, 13, 987, 13},
    {"difficulty beyond 2 counts as 2", 1, 7, 90, 1.0f, 2, 0, 0, 0, 1000, 30, 970, 30},
    {"immune", 1, 0, 100, 1.0f, 8, 8, 0, 0, 1000, 0, 1000, 0},
    {"immune to another kind", 1, 0, 100, 1.0f, 2, 8, 0, 0, 1000, 100, 900, 100},
    {"resistant and vulnerable", 1, 0, 100, 1.0f, 2, 0, 2, 2, 1000, 106, 894, 106},
    {"resistant", 1, 0, 100, 1.0f, 16, 0, 16, 0, 1000, 85, 915, 85},
    {"sphere factor", 1, 0, 100, 0.5f, 2, 0, 0, 0, 1000, 50, 950, 50},
    {"below one after the divisions", 4, 2, 2, 1.0f, 2, 0, 0, 0, 1000, 0, 1000, 0},
    {"the last hit", 1, 0, 100, 1.0f, 2, 0, 0, 0, 30, 100, -70, 30},
    {"no hit points left", 1, 0, 100, 1.0f, 2, 0, 0, 0, 0, 0, 0, 0},
    {"negative damage", 1, 0, -50, 1.0f, 2, 0, 0, 0, 1000, 0, 1000, 0},
    {"a factor that is no number", 1, 0, 100, std::numeric_limits<float>::quiet_NaN(), 2, 0, 0, 0, 1000, 0, 1000, 0},
    {"beyond the range", 1, 0, 2147483647, 4.0f, 2, 0, 0, 0, 100, 2147483647, -2147483547, 100},
    {"beyond the range from below zero", 1, 0, 2147483647, 4.0f, 2, 0, 0, 0, 2, 2147483647, -2147483645, 2},
};

}  // namespace

// The player count is fixed when a world is made, so each count gets its own world and runs only
// the rows written for it.
TEST(EnemyDamage, TableOfHits) {
  for (int players : {1, 2, 4}) {
    EnemyWorld w(players);
    ASSERT_TRUE(w.started);
    for (const DamageCase& k : DAMAGE_CASES) {
      if (k.players != players) continue;
      // A fresh enemy for each row, so no row inherits another row's hit points or masks.
      Enemy* e = w.plain(k.hp);
      HitSphere* sphere = nullptr;
      w.as(w.server(), [&] {
        sphere = new HitSphere();
        sphere->damageFactor = k.factor;
        e->immuneMask = k.immune;
        e->resistantMask = k.resistant;
        e->vulnerableMask = k.vulnerable;
      });
      GameController* gc = w.controller(w.server());
      gc->difficulty = k.difficulty;
      const int32_t doneBefore = gc->waveStats.damageDone;
      int destroys = 0;
      // The hook is a lambda without captures, so it reaches this row's counter through a static
      // pointer that is set again for every row.
      static int* destroyCount;
      destroyCount = &destroys;
      Enemy::destroyedRaised = [](Enemy*) { ++*destroyCount; };
      int32_t dealt = 0;
      // The hit has no attacker, so the row tests damage arithmetic alone and scores no points.
      w.as(w.server(), [&] { dealt = e->takeDamage(nullptr, k.damage, k.kind, 0, 0, 0, sphere); });
      EXPECT_EQ(dealt, k.dealt) << k.what;
      EXPECT_EQ(e->hitPoints, k.hpAfter) << k.what;
      EXPECT_EQ(gc->waveStats.damageDone - doneBefore, k.statGain) << k.what;
      // The destroyed event fires once, and only when this hit takes the enemy from above zero to
      // zero or below; "no hit points left" starts at 0, so it raises nothing.
      EXPECT_EQ(destroys, k.hp > 0 && k.hpAfter <= 0 ? 1 : 0) << k.what;
      // The hook and difficulty are reset so the next row starts at difficulty 0 with no hook left
      // over.
      Enemy::destroyedRaised = nullptr;
      gc->difficulty = 0;
      delete sphere;
      w.game.runFrames(1);
    }
  }
}

// The hit and destroyed events reach every machine; a kill by a player's
// shot scores there.
TEST(EnemyDamage, EventsReachEveryMachineAndAKillScores) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  // The player's ship must be flying, because it serves below as the attacker that earns the
  // points.
  ASSERT_TRUE(w.untilFlying());
  Enemy* e = w.plain(150);
  w.game.runFrames(2);
  Enemy* c = w.on(w.client(), e);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->hitPoints, 150);
  GameController* sgc = w.controller(w.server());
  GameController* cgc = w.controller(w.client());
  // Spawn and damage totals are kept on every machine, so server and client must agree before any
  // hit.
  EXPECT_EQ(sgc->waveStats.enemiesSpawned, cgc->waveStats.enemiesSpawned);
  EXPECT_EQ(sgc->waveStats.damageTotal, cgc->waveStats.damageTotal);

  // The attacker: an object the player owns (the ship, as a shot is).
  GameObject* shot = w.ship(w.server());
  // Points are set on both copies so the client's score can match the server's at the end.
  e->basePoints = 1000;
  c->basePoints = 1000;
  const int32_t scoreBefore = w.player(w.server())->score;
  const int32_t killedBefore = sgc->waveStats.enemiesKilled;
  // 150 hit points, then two hits of 100: 50 left, then -50, and the second hit is the kill that
  // pays 1000.
  w.serverHit(e, 100, 2, shot);
  EXPECT_EQ(e->hitPoints, 50);
  w.serverHit(e, 100, 2, shot);
  EXPECT_EQ(e->hitPoints, -50);
  EXPECT_EQ(w.player(w.server())->score - scoreBefore, 1000);
  EXPECT_EQ(sgc->waveStats.enemiesKilled - killedBefore, 1);
  // A second hit on the dead enemy in the same frame does nothing.
  EXPECT_EQ(w.serverHit(e, 100, 2, shot), 0);
  EXPECT_EQ(w.player(w.server())->score - scoreBefore, 1000);
  const int32_t id = e->objectUID;
  // Three frames let the removal reach the client.
  w.game.runFrames(3);
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  EXPECT_EQ(w.player(w.client())->score, w.player(w.server())->score);
}

// With no attacker nobody scores, yet the enemy is still marked for deletion in the same call.
TEST(EnemyDamage, WithoutAnOwnerNoPointsYetDestroyed) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Enemy* e = w.plain(10);
  e->basePoints = 1000;
  const int32_t scoreBefore = w.player(w.server())->score;
  w.serverHit(e, 100);
  EXPECT_EQ(w.player(w.server())->score, scoreBefore);
  EXPECT_TRUE(e->deleteMe);
}

TEST(EnemyDamage, ScaleByPlanet) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  const struct {
    int32_t planet, expected;
  } cases[] = {{0, 1000}, {1, 1000}, {2, 1200}, {12, 3200}};
  for (auto k : cases) {
    gc->planet = k.planet;
    int32_t got = 0;
    // scaleByPlanet reads the planet that was set on the server's controller, so it is called in
    // the server's role.
    w.as(w.server(), [&] { got = Enemy::scaleByPlanet(1000, 200); });
    EXPECT_EQ(got, k.expected) << k.planet;
  }
}

namespace {
// The fire hook is a lambda without captures, so the times list and clock are reached through
// these pointers.
std::vector<double>* fireTimes;
HeadlessGame* fireGame;
}  // namespace

TEST(EnemyFire, ScheduleOfBursts) {
  struct Case {
    const char* what;
    double minDelay, maxDelay, first;
    int32_t burst;
    double gap;
    // In the "off" row the minimum delay is 0, and no shot is expected even though the maximum
    // delay is 5 s.
    std::vector<double> expected;  // seconds after the first server tick
  } cases[] = {
      {"off", 0.0, 5.0, 1.0, 3, 0.25, {}},
      {"a burst of three after 2 s", 3.0, 3.0, 2.0, 3, 0.25, {2.0, 2.25, 2.5, 5.5, 5.75, 6.0}},
      {"3 s apart", 3.0, 3.0, 1.0, 1, 0.0, {1.0, 4.0, 7.0}},
  };
  for (const Case& k : cases) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    Enemy* e = w.plain(100);
    w.as(w.server(), [&] {
      e->minFireDelay = k.minDelay;
      e->maxFireDelay = k.maxDelay;
      e->firstFireDelay = k.first;
      e->burstCount = k.burst;
      e->burstGap = k.gap;
    });
    std::vector<double> times;
    fireTimes = &times;
    fireGame = &w.game;
    Enemy::fireRaised = [](Enemy*, float, float, float, int32_t) {
      // Only calls made in the server's role are kept, so each shot is counted once.
      if (global->netRole->isServer) fireTimes->push_back(fireGame->time());
    };
    w.game.runFrames(1);
    // Expected times count from after the first frame, the first server tick.
    const double start = w.game.time();
    w.game.runSeconds(7.2);
    Enemy::fireRaised = nullptr;
    ASSERT_EQ(times.size(), k.expected.size()) << k.what;
    for (size_t i = 0; i < times.size(); ++i) {
      // On the first frame after the due time.
      EXPECT_GT(times[i] - start, k.expected[i] - 1e-9) << k.what << " shot " << i;
      // Each shot may come one 0.015 s frame late, and each wait starts from the frame the last
      // shot fired in, so the allowed lateness grows by a frame per shot.
      EXPECT_LE(times[i] - start, k.expected[i] + 0.015 * (i + 1) + 1e-9) << k.what << " shot " << i;
    }
  }
}

// The driver's queue runs empty with removeWhenDone set: the server removes
// the enemy and its driver everywhere, without points.
TEST(EnemyPath, RemovedWhenThePathIsOver) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Enemy* e = w.plain(100);
  e->basePoints = 1000;
  w.game.runFrames(2);
  // The driver's id is kept to check that the client drops the driver too.
  const int32_t id = e->objectUID, driverId = e->motion.get()->objectUID;
  EXPECT_NE(w.client()->lookupObject(id), nullptr);
  const int32_t scoreBefore = w.player(w.server())->score;
  // The driver has no leg queued, so setting this ends the path at once.
  w.as(w.server(), [&] { e->getMovementDriver()->setRemoveWhenDone(true); });
  w.game.runFrames(3);
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(driverId), nullptr);
  EXPECT_EQ(w.player(w.server())->score, scoreBefore);
}

// Copies of an enemy from a hostile host that name a list or driver of the
// wrong kind are refused and change nothing.
TEST(EnemyHostile, CopiesWithWrongReferences) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Enemy* e = w.plain(100);
  Enemy* other = w.plain(100);
  w.game.runFrames(2);
  Client* c = w.client();
  Enemy* mine = w.on(c, e);
  ASSERT_NE(mine, nullptr);
  // Builds a copy packet by hand: the 2-bit code, the id, the GameObject part, then the list and
  // driver references and 5 hit points, and reports whether the client could read it.
  auto copyWith = [&](KezBase* list, KezBase* driver) {
    Packet out(8192);
    w.as(w.server(), [&] {
      uint8_t code = NetRole::COPYOBJ;
      out.doBits(&code, 2);
      int32_t id = e->objectUID;
      out.doUInt(&id);
      e->GameObject::serialize(out);
      out.doPointer2(&list);
      out.doPointer2(&driver);
      int32_t hp = 5;
      out.doInt(&hp);
    });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(c, [&] { c->processPacket(in.get()); });
    return !in->failed();
  };
  // Both references of the wrong kind must fail the packet and leave the client's hit points and
  // driver as they were.
  EXPECT_FALSE(copyWith(e->motion.get(), e->motion.get()));  // the driver as the list
  EXPECT_FALSE(copyWith(e->carriedItems.get(), other));      // an enemy as the driver
  EXPECT_EQ(mine->hitPoints, 100);
  EXPECT_EQ(mine->motion.get(), c->lookupObject(e->motion.get()->objectUID));
  // With the right kinds the same packet is taken, and the hit points become 5.
  EXPECT_TRUE(copyWith(e->carriedItems.get(), e->motion.get()));
  EXPECT_EQ(mine->hitPoints, 5);
  // A refused packet must not make the client quit.
  EXPECT_EQ(c->quitReason, 0);
}
