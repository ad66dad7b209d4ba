// The ray gun: its set-up's two shared draws, the cycle of move, charge,
// beam and rest on every machine, its sway, the beam straight down from 120
// units below it, hits that change nothing, and the stretches a peer may not
// send.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/RaygunEnemy.h"
#include "game/net/NetRandom.h"
#include "game/net/Packet.h"
#include "game/weapons/BulletTaperBeamVesk.h"
#include "support/EnemyFires.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {

RaygunEnemy* raygun(EnemyWorld& w, float lo, float hi) {
  return w.make<RaygunEnemy>([&](RaygunEnemy* e) { e->construct(lo, hi); });
}

// The states each role's gun shows after each frame, as (time since start,
// state) at every change; fire events as times.
struct Cycle {
  struct Change {
    double at;
    int32_t state;
  };
  std::vector<Change> changes[2];
  std::vector<double> fires[2];
};

Cycle watch(EnemyWorld& w, RaygunEnemy* gun, double start, double seconds) {
  Cycle c;
  EnemyFires fires(w.game);
  NetRole* roles[2] = {w.server(), w.client()};
  int32_t last[2] = {-1, -1};
  const int frames = int(seconds / 0.015);
  for (int f = 0; f < frames; ++f) {
    w.game.runFrames(1);
    for (int i = 0; i < 2; ++i) {
      RaygunEnemy* mine = w.on(roles[i], gun);
      if (!mine || mine->state == last[i]) continue;
      last[i] = mine->state;
      c.changes[i].push_back({w.game.time() - start, mine->state});
    }
  }
  for (int i = 0; i < 2; ++i) c.fires[i] = EnemyFires::on(roles[i], start);
  return c;
}

struct RaygunDraws {
  static inline std::vector<std::pair<NetRole*, float>> seen;
  RaygunDraws() {
    seen.clear();
    NetRandom::drawnF = [](NetRandom*, float max, float) { seen.emplace_back(global->netRole, max); };
  }
  ~RaygunDraws() { NetRandom::drawnF = nullptr; }
  static std::vector<float> on(NetRole* r) {
    std::vector<float> m;
    for (auto& [role, max] : seen)
      if (role == r) m.push_back(max);
    return m;
  }
};
}  // namespace

// The height follows a cosine of x: lowest at 0, level at +-500, highest at
// +-1000.
TEST(RaygunEnemySway, ACosineOfX) {
  const struct {
    float x, dy;
  } cases[] = {{0.0f, -110.0f}, {500.0f, 0.0f}, {-500.0f, 0.0f}, {1000.0f, 110.0f}, {-360.0f, -110.0f * std::cos(0.36f * PI)}};
  for (auto k : cases) EXPECT_NEAR(RaygunEnemy::sway(k.x), k.dy, 1e-3) << k.x;
}

// Set-up on every machine: the start x and then the first delay are drawn,
// in that order; the gun points down, sways at its place, has no hit points
// and one sphere 48 units below it.
TEST(RaygunEnemySetUp, DrawsStartThenDelayAndPointsDown) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  RaygunDraws draws;
  RaygunEnemy* gun = raygun(w, -200.0f, -40.0f);
  w.game.runFrames(3);
  const std::vector<float> expected = {160.0f, 1.0f};
  EXPECT_EQ(RaygunDraws::on(w.server()), expected);
  EXPECT_EQ(RaygunDraws::on(w.client()), expected);
  for (NetRole* r : w.game.roles()) {
    RaygunEnemy* mine = w.on(r, gun);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->hitPoints, 0);
    EXPECT_FLOAT_EQ(mine->xMin, -200.0f);
    EXPECT_FLOAT_EQ(mine->xMax, -40.0f);
    EXPECT_NEAR(mine->rotation.z, 3.0f * PI / 2.0f, 1e-5);
    const float x = mine->position.x;
    EXPECT_GE(x, -200.0f);
    EXPECT_LE(x, -40.0f);
    EXPECT_NEAR(mine->position.y, RaygunEnemy::ROAM_Y + RaygunEnemy::sway(x), 1e-3);
    HitSphere* s = mine->firstShape();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->radius, 24.0f);
    EXPECT_NEAR(s->position.x, x, 1e-3);
    EXPECT_NEAR(s->position.y, mine->position.y - 48.0f, 1e-3);
  }
  EXPECT_NEAR(gun->position.x, w.on(w.client(), gun)->position.x, 1e-4);
}

// The cycle, alike on server and client: the first move 7-8 s after set-up,
// the charge once it has arrived (twice the nominal speed: its driver runs
// twice a frame), the beam 1 s later, rest 1.5 s, and the next move. A gun
// whose stretch is one point arrives at once and still charges and fires.
TEST(RaygunEnemyCycle, StatesAndTimes) {
  const struct {
    float lo, hi;
  } cases[] = {{-360.0f, -200.0f}, {100.0f, 100.0f}};
  for (auto k : cases) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    const double start = w.game.time();
    RaygunEnemy* gun = raygun(w, k.lo, k.hi);
    Cycle c = watch(w, gun, start, 14.0);
    for (int i = 0; i < 2; ++i) {
      const std::vector<Cycle::Change>& ch = c.changes[i];
      ASSERT_GE(ch.size(), 5u) << k.lo << " role " << i;
      // 0 (set-up), 1, 2, 4, 1 ...
      EXPECT_EQ(ch[0].state, 0);
      ASSERT_EQ(ch[1].state, RaygunEnemy::STATE_MOVE);
      ASSERT_EQ(ch[2].state, RaygunEnemy::STATE_CHARGE);
      ASSERT_EQ(ch[3].state, RaygunEnemy::STATE_REST);
      ASSERT_EQ(ch[4].state, RaygunEnemy::STATE_MOVE);
      EXPECT_GE(ch[1].at, 7.0 - 0.05);
      EXPECT_LE(ch[1].at, 8.0 + 0.1);
      EXPECT_NEAR(ch[3].at - ch[2].at, RaygunEnemy::CHARGE_SECONDS, 0.05);
      EXPECT_NEAR(ch[4].at - ch[3].at, RaygunEnemy::REST_SECONDS, 0.05);
      ASSERT_GE(c.fires[i].size(), 1u);
      EXPECT_NEAR(c.fires[i][0], ch[3].at, 0.02);
    }
    // The first leg's length at 300 units a second.
    const std::vector<Cycle::Change>& s = c.changes[0];
    if (k.lo == k.hi) {
      EXPECT_NEAR(s[2].at - s[1].at, 0.0, 0.05);
      EXPECT_FLOAT_EQ(gun->position.x, k.lo);
    } else {
      EXPECT_GE(s[2].at - s[1].at, 0.0);
      EXPECT_LE(s[2].at - s[1].at, (k.hi - k.lo) / 300.0 + 0.1);
    }
    // The client follows the server's changes within a frame or two.
    for (size_t j = 1; j < 5; ++j) EXPECT_NEAR(c.changes[1][j].at, s[j].at, 0.05) << j;
  }
}

// The beam: a Vesk beam under the same id on server and client, anchored to
// the gun, 120 units below it, straight down, opening pi / 16 at 0.75 of its
// life a second.
TEST(RaygunEnemyBeam, StraightDownFromBelowTheGun) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  RaygunEnemy* gun = raygun(w, 100.0f, 100.0f);
  w.game.runSeconds(7.0);
  for (int f = 0; f < 400 && w.inLayer<BulletTaperBeamVesk>(w.server()).empty(); ++f) w.game.runFrames(1);
  w.game.runFrames(3);
  std::vector<BulletTaperBeamVesk*> s = w.inLayer<BulletTaperBeamVesk>(w.server());
  std::vector<BulletTaperBeamVesk*> c = w.inLayer<BulletTaperBeamVesk>(w.client());
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(s[0]->objectUID, c[0]->objectUID);
  const float gunY = RaygunEnemy::ROAM_Y + RaygunEnemy::sway(100.0f);
  for (BulletTaperBeamVesk* b : {s[0], c[0]}) {
    EXPECT_NEAR(b->position.x, 100.0f, 0.1f);
    EXPECT_NEAR(b->position.y, gunY - 120.0f, 0.1f);
    EXPECT_NEAR(b->heading, 3.0f * PI / 2.0f, 2e-3);
    EXPECT_NEAR(b->maxAngle, PI / 16.0f, 1e-3);
    EXPECT_NEAR(b->rate, 0.75, 1e-3);
  }
  EXPECT_EQ(s[0]->anchor.get(), gun);
  EXPECT_EQ(c[0]->anchor.get(), w.on(w.client(), gun));
}

// Hits deal nothing: no hit points are taken, no event is raised, and the
// gun stays.
TEST(RaygunEnemyHits, ChangeNothing) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  RaygunEnemy* gun = raygun(w, -100.0f, 100.0f);
  w.game.runFrames(2);
  int events = 0;
  static int* counter = nullptr;
  counter = &events;
  Enemy::destroyedRaised = [](Enemy*) { ++*counter; };
  for (int32_t damage : {1, 100, 1 << 30}) EXPECT_EQ(w.serverHit(gun, damage), 0) << damage;
  w.game.runFrames(3);
  Enemy::destroyedRaised = nullptr;
  EXPECT_EQ(events, 0);
  for (NetRole* r : w.game.roles()) {
    RaygunEnemy* mine = w.on(r, gun);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->hitPoints, 0);
  }
}

// A stretch with an end that is no number (which the wire's 16-bit floats
// would make finite), or its left end right of its right end, is dropped on
// every machine: the gun stays unbuilt and draws nothing.
TEST(RaygunEnemyHostile, BadStretchesAreDropped) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    float lo, hi;
  } bad[] = {{NAN, 10.0f}, {-10.0f, INFINITY}, {-INFINITY, 0.0f}, {50.0f, -50.0f}};
  for (auto k : bad) {
    RaygunDraws draws;
    RaygunEnemy* gun = raygun(w, k.lo, k.hi);
    w.game.runFrames(2);
    EXPECT_TRUE(RaygunDraws::seen.empty()) << k.lo << " " << k.hi;
    for (NetRole* r : w.game.roles()) {
      RaygunEnemy* mine = w.on(r, gun);
      ASSERT_NE(mine, nullptr);
      EXPECT_EQ(mine->getMovementDriver(), nullptr);
      EXPECT_EQ(mine->state, 0);
    }
  }
}

// From a peer: a construct whose stretch runs backwards is refused, and a
// copy with such a stretch fails its packet and keeps the client's.
TEST(RaygunEnemyHostile, PeerStretchesAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  RaygunEnemy* gun = raygun(w, -30.0f, 30.0f);
  RaygunEnemy* unbuilt = w.make<RaygunEnemy>([](RaygunEnemy*) {});
  w.game.runFrames(2);
  Client* cl = w.client();
  RaygunEnemy* mine = w.on(cl, gun);
  RaygunEnemy* mineUnbuilt = w.on(cl, unbuilt);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(mineUnbuilt, nullptr);
  auto deliver = [&](const std::function<void(Packet*)>& write) { return w.deliverFromServer(cl, write); };
  const struct {
    float lo, hi;
  } bad[] = {{40.0f, -40.0f}, {0.5f, 0.25f}, {60000.0f, -60000.0f}};
  for (auto k : bad) {
    RaygunEnemyConstructRPC m(unbuilt, k.lo, k.hi);
    deliver([&](Packet* p) { w.server()->sendRPC(&m, p); });
    EXPECT_EQ(mineUnbuilt->getMovementDriver(), nullptr) << k.lo << " " << k.hi;
    EXPECT_FALSE(deliver([&](Packet* p) {
      uint8_t code = NetRole::COPYOBJ;
      p->doBits(&code, 2);
      int32_t id = gun->objectUID;
      p->doUInt(&id);
      const float keptLo = gun->xMin, keptHi = gun->xMax;
      gun->xMin = k.lo;
      gun->xMax = k.hi;
      gun->serialize(*p);
      gun->xMin = keptLo;
      gun->xMax = keptHi;
    })) << k.lo << " " << k.hi;
    EXPECT_FLOAT_EQ(mine->xMin, -30.0f);
    EXPECT_FLOAT_EQ(mine->xMax, 30.0f);
  }
}
