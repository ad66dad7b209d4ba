// The saucer bosses: their set-up (turrets in construction order under one
// id on every machine, hit points never scaled, spheres, masks, loot), the
// leg planner's draws and points, each variant's aims and volleys by the
// volley counter, the cycle's timing, a client joining mid-cycle, the hum,
// the death, what a peer's copy may hold, and the boss build's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "game/core/BezierSegment.h"
#include "game/core/Global.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/BossUfoVariant1.h"
#include "game/enemies/BossUfoVariant2.h"
#include "game/enemies/BossUfoVariant3.h"
#include "game/enemies/BossUfoVariant4.h"
#include "game/enemies/Lasergun0.h"
#include "game/enemies/Lasergun1.h"
#include "game/enemies/Lasergun2.h"
#include "game/enemies/Lasergun4.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"
#include "game/waves/WaveScripts.h"
#include "support/EnemyWorld.h"
#include "support/ShotGame.h"

namespace {
template <class V>
V* saucer(EnemyWorld& w) {
  return w.make<V>([](V* e) { e->construct(); });
}

// A saucer of variant 1..4.
BossUfo* variant(EnemyWorld& w, int n) {
  switch (n) {
    case 1: return saucer<BossUfoVariant1>(w);
    case 2: return saucer<BossUfoVariant2>(w);
    case 3: return saucer<BossUfoVariant3>(w);
    default: return saucer<BossUfoVariant4>(w);
  }
}

// The member references of a saucer of any variant.
std::vector<ObjectRef*> gunsOf(BossUfo* b) {
  std::vector<ObjectRef*> refs;
  auto add = [&](ObjectRef* first, int n) {
    for (int i = 0; i < n; ++i) refs.push_back(first + i);
  };
  if (auto* v = dynamic_cast<BossUfoVariant1*>(b)) add(v->guns, BossUfoVariant1::GUN_COUNT);
  if (auto* v = dynamic_cast<BossUfoVariant2*>(b)) add(v->guns, BossUfoVariant2::GUN_COUNT);
  if (auto* v = dynamic_cast<BossUfoVariant3*>(b)) add(v->guns, BossUfoVariant3::GUN_COUNT);
  if (auto* v = dynamic_cast<BossUfoVariant4*>(b)) add(v->guns, BossUfoVariant4::GUN_COUNT);
  return refs;
}

TentacleEnemy* gun(BossUfo* b, int i) { return dynamic_cast<TentacleEnemy*>(gunsOf(b)[size_t(i)]->get()); }

// Which turret (by letter) fired, in order, on each role.
struct Volleys {
  static inline std::vector<std::pair<NetRole*, TentacleEnemy*>> fired;
  static inline std::vector<double> times;
  static inline HeadlessGame* game = nullptr;
  explicit Volleys(HeadlessGame& g) {
    fired.clear();
    times.clear();
    game = &g;
    TentacleEnemy::shootRaised = [](TentacleEnemy* t, float, float, float) {
      fired.emplace_back(global->netRole, t);
      times.push_back(game->time());
    };
  }
  ~Volleys() { TentacleEnemy::shootRaised = nullptr; }
  // The letters that fired on `r` since `from` (an index into `fired`).
  static std::string letters(BossUfo* b, NetRole* r, size_t from = 0) {
    std::string s;
    std::vector<ObjectRef*> refs = gunsOf(b);
    for (size_t i = from; i < fired.size(); ++i) {
      if (fired[i].first != r) continue;
      for (size_t k = 0; k < refs.size(); ++k)
        if (refs[k]->get() == fired[i].second) s += char('A' + k);
    }
    return s;
  }
};

// Runs `fn` as the server's own code (its calls reach the clients).
void asServer(EnemyWorld& w, const std::function<void()>& fn) {
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    fn();
  });
}

const Vector3 NOT_AIMED(999.0f, 999.0f, 0.0f);

// The shared draws each role made.
struct UfoDraws {
  static inline std::map<NetRole*, std::vector<std::pair<float, float>>> seen;
  UfoDraws() {
    seen.clear();
    NetRandom::drawnF = [](NetRandom*, float max, float v) { seen[global->netRole].emplace_back(max, v); };
  }
  ~UfoDraws() { NetRandom::drawnF = nullptr; }
};
}  // namespace

// Per variant: hit points never scaled by the two players, points, the
// turrets' classes in their member references, made in construction order
// under one id everywhere, the saucer's spheres, masks, loot and place.
TEST(BossUfoSetUp, EachVariantItsTurretsInOrder) {
  const struct {
    int variant;
    int32_t hitPoints, points;
    std::vector<const char*> classes;  // A, B, ... by registered key
    std::string order;                 // letters in construction order
  } cases[] = {
      {1, 20000, 25000, {"_97fe0012", "_97fe0011", "_97fe0011"}, "BCA"},
      {2, 80000, 100000, {"_97fe0013", "_97fe0013", "_97fe0013", "_97fe0013"}, "BCAD"},
      {3, 140000, 250000, {"_97fe0012", "_97fe0015", "_97fe0015", "_97fe0015", "_97fe0015"}, "CDBEA"},
      {4, 180000, 500000, {"_97fe0012", "_97fe0011", "_97fe0013", "_97fe0013", "_97fe0011", "_97fe0012"}, "CDBEAF"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.variant);
    EnemyWorld w(2);
    ASSERT_TRUE(w.started);
    BossUfo* b = variant(w, k.variant);
    w.game.runFrames(3);
    EXPECT_EQ(b->basePoints, k.points);
    EXPECT_EQ(b->counted, 1);
    EXPECT_EQ(b->removeWhenEmpty, 0);
    EXPECT_EQ(b->vulnerableMask, 4 | 8 | 16);
    EXPECT_EQ(b->lootChance[0], 1.0f);
    EXPECT_EQ(b->lootCount[0], 1);
    EXPECT_EQ(b->lootChance[5], 1.0f);
    EXPECT_EQ(b->lootCount[5], 15);
    std::vector<ObjectRef*> refs = gunsOf(b);
    ASSERT_EQ(refs.size(), k.classes.size());
    // Ids ascend in construction order.
    for (size_t i = 1; i < k.order.size(); ++i)
      EXPECT_LT(refs[size_t(k.order[i - 1] - 'A')]->get()->objectUID, refs[size_t(k.order[i] - 'A')]->get()->objectUID);
    for (NetRole* r : w.game.roles()) {
      BossUfo* copy = w.on(r, b);
      ASSERT_TRUE(copy) << w.game.label(r);
      EXPECT_EQ(copy->hitPoints, k.hitPoints);
      EXPECT_EQ(copy->getMovementDriver()->mode, MovementDriver::MODE_TILT_QUARTER);
      EXPECT_NEAR(copy->position.y, 600.0f, 1e-3);
      std::vector<ObjectRef*> theirs = gunsOf(copy);
      for (size_t i = 0; i < refs.size(); ++i) {
        auto* t = dynamic_cast<TentacleEnemy*>(theirs[i]->get());
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->objectUID, refs[i]->get()->objectUID);
        EXPECT_EQ(t->getClassInfo()->name, k.classes[i]) << i;
        EXPECT_EQ(t->kezParent(), copy);
        EXPECT_EQ(t->hitPoints, 0);
      }
      std::vector<std::pair<float, float>> spheres;
      for (KezBase* s = copy->shapes.firstKezChild(); s; s = s->nextKezSibling()) {
        auto* h = dynamic_cast<HitSphere*>(s);
        ASSERT_TRUE(h);
        spheres.emplace_back(h->offset.x, h->radius);
      }
      EXPECT_EQ(spheres, (std::vector<std::pair<float, float>>{{0.0f, 40.0f}, {-55.0f, 25.0f}, {55.0f, 25.0f}}));
    }
  }
}

// Only the saucer takes damage: a hit on a turret deals nothing; plasma
// hurts the saucer a quarter more; two players share the damage.
TEST(BossUfoSetUp, OnlyTheSaucerTakesDamage) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  BossUfo* b = variant(w, 1);
  w.game.runFrames(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.serverHit(gun(b, i), 5000), 0);
  EXPECT_EQ(w.serverHit(b, 100, 2), 66);
  EXPECT_EQ(w.serverHit(b, 100, 16), 83);
  EXPECT_EQ(b->hitPoints, 20000 - 66 - 83);
  w.game.runFrames(3);
  for (NetRole* r : w.game.roles())
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.on(r, gun(b, i)));
}

// The leg planner draws a, b, c, d, then L and R, on every machine alike;
// the first leg (from above the top edge) bends through 0.3 of the height
// whatever d was; each turret turns to its side of the bottom edge.
TEST(BossUfoLegs, DrawOrderAndTheHighMiddle) {
  UfoDraws draws;
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossUfo* b = variant(w, 2);
  w.game.runFrames(2);
  UfoDraws::seen.clear();
  w.game.runSeconds(1.1);
  const auto& s = UfoDraws::seen[w.server()];
  ASSERT_EQ(s.size(), 6u);
  const float maxes[] = {1.5f, 0.25f, 1.5f, 0.75f, 1.0f, 1.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s[i].first, maxes[i]) << i;
  EXPECT_EQ(UfoDraws::seen[w.client()], s);
  const float a = s[0].second - 0.75f, bb = s[1].second + 0.5f, c = s[2].second - 0.75f;
  const float left = (s[4].second - 1.0f) * 400.0f, right = s[5].second * 400.0f;
  for (NetRole* r : w.game.roles()) {
    BossUfo* copy = w.on(r, b);
    auto* leg = dynamic_cast<MovementBezier*>(copy->getMovementDriver()->firstKezChild());
    ASSERT_TRUE(leg) << w.game.label(r);
    ASSERT_EQ(leg->path.segmentCount(), 2);
    auto* first = static_cast<BezierSegment*>(leg->path.segments.firstKezChild());
    auto* second = static_cast<BezierSegment*>(first->nextKezSibling());
    EXPECT_NEAR(first->p0.y, 600.0f, 0.5f);
    EXPECT_NEAR(first->t0.y, 100.0f, 0.5f);
    EXPECT_NEAR(first->p1.x, 400.0f * c, 0.5f);
    EXPECT_NEAR(first->p1.y, 180.0f, 0.5f);
    EXPECT_NEAR(second->p1.x, 400.0f * a, 0.5f);
    EXPECT_NEAR(second->p1.y, 300.0f * bb, 0.5f);
    EXPECT_NEAR(first->t1.y, 300.0f * bb - 600.0f, 0.5f);
    // Variant 2: A and B stand left of the middle, C and D right.
    std::vector<ObjectRef*> refs = gunsOf(copy);
    for (size_t i = 0; i < refs.size(); ++i) {
      auto* t = dynamic_cast<TentacleEnemy*>(refs[i]->get());
      EXPECT_NEAR(t->target.x, i < 2 ? left : right, 0.5f) << i;
      EXPECT_NEAR(t->target.y, -300.0f, 1e-3);
      EXPECT_NEAR(t->bend.speed, 0.3f, 1e-3);
    }
  }
  // Later legs use d for the middle.
  EXPECT_NEAR(BossUfo::legMiddle(0.5f, 0.25f, false).y, 75.0f, 1e-4);
  EXPECT_NEAR(BossUfo::legMiddle(0.5f, 0.25f, true).y, 180.0f, 1e-4);
  EXPECT_NEAR(BossUfo::legMiddle(-0.75f, 0.0f, false).x, -300.0f, 1e-4);
  EXPECT_NEAR(BossUfo::legEnd(0.75f, 0.75f).y, 225.0f, 1e-4);
}

namespace {
// One row: after aimGuns with the counter at k, each turret's expected aim
// ('-' not aimed, 'S' the ship plus dx, 'L' / 'R' the bottom edge's left
// or right point) with the rate factor; then the letters that fire.
struct Aim {
  char kind;
  float dx = 0.0f;
  float rate = 1.0f;
};
struct PlanRow {
  int variant, counter;
  std::vector<Aim> aims;
  std::string fire;
};

std::vector<PlanRow> planRows() {
  const Aim no{'-'}, ship{'S'}, left{'L'}, right{'R'};
  std::vector<PlanRow> rows = {
      {1, 0, {left, ship, ship}, "ABC"},
      {1, 1, {{'R', 0.0f, 0.25f}, ship, ship}, "BC"},
      {1, 2, {no, ship, ship}, "ABC"},
      {3, 0, {ship, ship, ship, ship, ship}, "BCDE"},
      {3, 1, {no, ship, ship, ship, ship}, "ABCDE"},
      {3, 2, {no, ship, ship, ship, ship}, "BCDE"},
      {4, 0, {left, ship, ship, ship, ship, right}, "AFBEC"},
  };
  for (int k = 0; k < 4; ++k) {
    const float f = float(k);
    rows.push_back({2, k, {{'S', -100.0f * f}, {'S', -50.0f * f}, {'S', 50.0f * f}, {'S', 100.0f * f}}, "ABCD"});
  }
  for (int k = 1; k < 8; ++k) rows.push_back({4, k, {no, no, ship, ship, no, no}, k % 2 == 0 ? "C" : "D"});
  return rows;
}
}  // namespace

// Per variant and volley counter: which turrets aim where (and how fast),
// and which fire, in order.
TEST(BossUfoPlans, AimsAndVolleysByCounter) {
  for (int v = 1; v <= 4; ++v) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    ASSERT_TRUE(w.untilFlying());
    BossUfo* b = variant(w, v);
    w.game.runFrames(3);
    Volleys volleys(w.game);
    for (const PlanRow& row : planRows()) {
      if (row.variant != v) continue;
      SCOPED_TRACE(std::to_string(v) + " at " + std::to_string(row.counter));
      std::vector<ObjectRef*> refs = gunsOf(b);
      ASSERT_EQ(refs.size(), row.aims.size());
      for (ObjectRef* ref : refs) static_cast<TentacleEnemy*>(ref->get())->target = NOT_AIMED;
      const Vector3 at = w.ship(w.server())->position;
      b->volleyCounter = row.counter;
      asServer(w, [&] { b->aimGuns(2.0); });
      for (size_t i = 0; i < refs.size(); ++i) {
        auto* t = static_cast<TentacleEnemy*>(refs[i]->get());
        const Aim& a = row.aims[i];
        Vector3 want = NOT_AIMED;
        if (a.kind == 'S') want = at + Vector3(a.dx, 0.0f, 0.0f);
        if (a.kind == 'L') want = Vector3(-320.0f, -300.0f, 0.0f);
        if (a.kind == 'R') want = Vector3(320.0f, -300.0f, 0.0f);
        EXPECT_NEAR(t->target.x, want.x, 0.5f) << char('A' + i);
        EXPECT_NEAR(t->target.y, want.y, 0.5f) << char('A' + i);
        if (a.kind != '-') {
          EXPECT_NEAR(t->aimAngle.speed, 2.0f * a.rate, 1e-3) << char('A' + i);
        }
      }
      const size_t from = Volleys::fired.size();
      asServer(w, [&] { b->fireGuns(); });
      EXPECT_EQ(Volleys::letters(b, w.server(), from), row.fire);
      w.game.runFrames(1);
      EXPECT_EQ(Volleys::letters(w.on(w.client(), b), w.client(), from), row.fire);
    }
  }
}

// Without any player the aims at the ship are skipped; the turrets with
// points of the bottom edge still turn.
TEST(BossUfoPlans, NoPlayerNoShipAims) {
  EnemyWorld w(0);
  ASSERT_TRUE(w.started);
  BossUfo* b = variant(w, 4);
  w.game.runFrames(3);
  for (ObjectRef* ref : gunsOf(b)) static_cast<TentacleEnemy*>(ref->get())->target = NOT_AIMED;
  b->volleyCounter = 0;
  asServer(w, [&] { b->aimGuns(1.0); });
  std::string aimed;
  std::vector<ObjectRef*> refs = gunsOf(b);
  for (size_t i = 0; i < refs.size(); ++i)
    if (static_cast<TentacleEnemy*>(refs[i]->get())->target.x != NOT_AIMED.x) aimed += char('A' + i);
  EXPECT_EQ(aimed, "AF");
}

// Variant 1's cycle: the first leg 1 s after the spawn, 4 s long; volleys
// about 6, 7.5 and 9 s after the spawn (A, B and C; B and C; A, B and C),
// alike on every machine; then the next leg.
TEST(BossUfoCycle, VariantOneVolleyTimes) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  Volleys volleys(w.game);
  const double spawn = w.game.time();
  BossUfo* b = variant(w, 1);
  w.game.runSeconds(9.5);
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(Volleys::letters(w.on(r, b), r), "ABCBCABC") << w.game.label(r);
    EXPECT_EQ(w.on(r, b)->volleyCounter, 3);
  }
  std::vector<double> serverTimes;
  for (size_t i = 0; i < Volleys::fired.size(); ++i)
    if (Volleys::fired[i].first == w.server()) serverTimes.push_back(Volleys::times[i] - spawn);
  ASSERT_EQ(serverTimes.size(), 8u);
  const double want[] = {6.0, 6.0, 6.0, 7.5, 7.5, 9.0, 9.0, 9.0};
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(serverTimes[i], want[i], 0.05) << i;
  // The next leg has begun: the counter starts again at the next aim.
  w.game.runSeconds(1.0);
  EXPECT_EQ(b->state, BossUfo::STATE_LEG);
}

// A client that joins in the middle of variant 4's volleys agrees with the
// server on the counter and on which turrets fire next.
TEST(BossUfoCycle, LateJoinerAgreesOnTheVolleys) {
  EnemyWorld w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  Volleys volleys(w.game);
  BossUfo* b = variant(w, 4);
  // Leg from 1 s to 3.5 s, aim, first volley at 4.5 s, then every 0.2 s.
  w.game.runSeconds(4.75);
  ASSERT_GE(b->volleyCounter, 2);
  w.server()->maxNodes = 2;
  Client& late = w.game.addClient();
  for (int i = 0; i < 200 && !(late.root && w.on(&late, b)); ++i) w.game.frame();
  BossUfo* joined = w.on(&late, b);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->volleyCounter, b->volleyCounter);
  EXPECT_EQ(joined->state, b->state);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gunsOf(joined)[i]->get()->objectUID, gunsOf(b)[i]->get()->objectUID);
  const size_t from = Volleys::fired.size();
  w.game.runSeconds(1.0);
  const std::string server = Volleys::letters(b, w.server(), from);
  EXPECT_FALSE(server.empty());
  EXPECT_EQ(Volleys::letters(joined, &late, from), server);
  EXPECT_EQ(joined->volleyCounter, b->volleyCounter);
}

// When the saucer dies every enemy shot ends on every machine and its
// turrets go with it, counted as killed; the clients show smoke and sparks.
TEST(BossUfoDeath, ShotsEndAndTurretsGo) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  BossUfo* b = variant(w, 2);
  w.game.runSeconds(6.0);
  for (NetRole* r : w.game.roles())
    ASSERT_TRUE(w.layer(r, GameController::ENEMY_SHOT_LAYER)->firstKezChild()) << w.game.label(r);
  std::vector<int32_t> turrets;
  for (ObjectRef* ref : gunsOf(b)) turrets.push_back(ref->get()->objectUID);
  const int32_t id = b->objectUID;
  std::map<NetRole*, CareerStats> before;
  for (NetRole* r : w.game.roles()) before[r] = w.controller(r)->waveStats;
  w.serverHit(b, 1 << 30);
  w.game.runFrames(3);
  for (NetRole* r : w.game.roles()) {
    // The saucer and its turrets were counted in and are counted as killed.
    const CareerStats& stats = w.controller(r)->waveStats;
    EXPECT_EQ(before[r].enemiesSpawned, int32_t(turrets.size()) + 1) << w.game.label(r);
    EXPECT_EQ(stats.enemiesKilled - before[r].enemiesKilled, int32_t(turrets.size()) + 1) << w.game.label(r);
    EXPECT_EQ(w.layer(r, GameController::ENEMY_SHOT_LAYER)->firstKezChild(), nullptr) << w.game.label(r);
    EXPECT_EQ(r->lookupObject(id), nullptr);
    for (int32_t t : turrets) EXPECT_EQ(r->lookupObject(t), nullptr);
    int smoke = 0, sparks = 0;
    for (KezBase* c = w.layer(r, GameController::EFFECT_LAYER)->firstKezChild(); c; c = c->nextKezSibling()) {
      smoke += dynamic_cast<SmokeEmitter*>(c) != nullptr;
      sparks += dynamic_cast<Sparks*>(c) != nullptr;
    }
    const bool client = r != w.server();
    EXPECT_EQ(smoke, client ? 2 : 0) << w.game.label(r);
    EXPECT_EQ(sparks, client ? 1 : 0) << w.game.label(r);
  }
}

// The hum runs on the client, never on the server nor for the second local
// player; it stops when the saucer goes. With the enemies' debug view the
// saucer is drawn see-through.
TEST(BossUfoHum, OnlyWhereSoundsPlay) {
  struct EngineEnemyWorld : DataSandbox, EnemyWorld {
    EngineEnemyWorld() : EnemyWorld(EngineShotGame::engineOptions(2, 2)) {}
  } w;
  ASSERT_TRUE(w.started);
  w.client(1)->bSecondLocalPlayer = 1;
  BossUfo* b = variant(w, 3);
  w.game.runFrames(3);
  EXPECT_FALSE(b->engine);
  EXPECT_TRUE(w.on(w.client(0), b)->engine);
  EXPECT_FALSE(w.on(w.client(1), b)->engine);
  // The saucer's picture follows the boss on the clients.
  BossUfo* seen = w.on(w.client(0), b);
  EXPECT_TRUE(seen->saucer.image);
  EXPECT_EQ(seen->saucer.position.y, seen->position.y);
  EXPECT_EQ(seen->saucer.colour >> 24, 0xFFu);
  const int32_t level = kez->debugLevel;
  kez->debugLevel |= 0x100;
  BossUfoVariant1 seeThrough;
  EXPECT_EQ(seeThrough.saucer.colour >> 24, 0x40u);
  kez->debugLevel = level;
}

// A client that joins during the fight starts the hum once, from its
// welcome; the early client's hum is not started again.
TEST(BossUfoHum, AClientJoiningTheFightHearsItOnce) {
  struct EngineEnemyWorld : DataSandbox, EnemyWorld {
    EngineEnemyWorld() : EnemyWorld(EngineShotGame::engineOptions(1, 2)) {}
  } w;
  ASSERT_TRUE(w.started);
  static std::map<NetRole*, int> hums;
  static Sound* hum = nullptr;
  hums.clear();
  hum = GameObject::findSound("ufoEngine");
  ASSERT_TRUE(hum);
  GameObject::soundStarted = [](Sound* s, float, float) {
    if (s == hum) hums[global->netRole] += 1;
  };
  BossUfo* b = variant(w, 2);
  w.game.runSeconds(2.0);
  w.server()->maxNodes = 2;
  Client& late = w.game.addClient();
  for (int i = 0; i < 200 && !(late.root && w.on(&late, b)); ++i) w.game.frame();
  ASSERT_TRUE(w.on(&late, b));
  w.game.runSeconds(1.0);
  GameObject::soundStarted = nullptr;
  EXPECT_TRUE(w.on(&late, b)->engine);
  EXPECT_EQ(hums[&late], 1);
  EXPECT_EQ(hums[w.client(0)], 1);
  EXPECT_EQ(hums[w.server()], 0);
}

// From a peer: references that are no turrets are passed over when aiming
// and firing, and so are members that are no turrets when a leg turns them.
TEST(BossUfoPeer, WhatIsNoTurretIsPassedOver) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  auto* b = saucer<BossUfoVariant1>(w);
  Enemy* plain = w.plain(100, b);
  w.game.runFrames(3);
  Volleys volleys(w.game);
  b->guns[BossUfoVariant1::A].set(plain);
  b->guns[BossUfoVariant1::B].set(nullptr);
  b->volleyCounter = 0;
  asServer(w, [&] {
    b->aimGuns(1.0);
    b->fireGuns();
  });
  EXPECT_EQ(Volleys::letters(b, w.server()), "C");
  // The leg turns the turrets and passes over the plain member.
  w.game.runSeconds(1.2);
  EXPECT_EQ(b->state, BossUfo::STATE_LEG);
  EXPECT_NEAR(gun(b, BossUfoVariant1::C)->target.y, -300.0f, 1e-3);
}

// Planets 1, 4, 7 and 10 bring their saucers, on every machine under one id.
TEST(BossUfoWave, PlanetsBringTheirSaucers) {
  const struct {
    int planet;
    const char* key;
  } cases[] = {{1, "_5e0bd8a2"}, {4, "_5e0bd8a3"}, {7, "_5e0bd8a4"}, {10, "_5e0bd8a5"}};
  for (auto k : cases) {
    SCOPED_TRACE(k.planet);
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    w.buildBoss(k.planet);
    std::vector<int32_t> ids;
    for (NetRole* r : w.game.roles()) {
      int found = 0;
      for (int32_t id : r->sortedIds())
        if (auto* b = dynamic_cast<BossUfo*>(r->lookupObject(id))) {
          ++found;
          ids.push_back(id);
          EXPECT_EQ(b->getClassInfo()->name, k.key);
        }
      EXPECT_EQ(found, 1);
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
  }
}
