// Rockets and scooters: hit points and points by planet, the nose-first
// flight with its puffs beneath the enemies, the launch sound's flag, the
// explosion on every machine; the homing rocket's one path through a ship
// and beyond and its end without points or loot; the scooter's direction
// frames and where its puffs go; the speeds a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/BezierSegment.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Rocket.h"
#include "game/enemies/RocketVariant.h"
#include "game/enemies/Scooter.h"
#include "game/weapons/Collectible.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {

void setRocketPlanet(EnemyWorld& w, int32_t planet) {
  w.onPlanet(planet);
}

template <class T>
T* placed(EnemyWorld& w, const std::function<void(T*)>& setUp, const Vector3& at, float heading) {
  T* e = w.make<T>(setUp);
  w.as(w.server(), [&] { e->getMovementDriver()->setPlacement(at, heading, 0.0f); });
  return e;
}

// Sends the driver of `e` to (x, y) at `speed` units a second.
void flyTo(EnemyWorld& w, Enemy* e, float x, float y, float speed) {
  w.as(w.server(), [&] {
    auto* m = new MovementBezier();
    w.server()->registerObject(m, 0);
    m->setSpeed(speed, false);
    m->netActivate();
    MovementDriver* d = e->getMovementDriver();
    m->addPoint(d->localPosition.x, d->localPosition.y, 0.0f, 0.0f);
    m->addPoint(x, y, 0.0f, 0.0f);
    d->netAddChild(m);
  });
}

int children(KezBase* layer) {
  int n = 0;
  for (KezBase* c = layer->firstKezChild(); c; c = c->nextKezSibling()) ++n;
  return n;
}

int pickups(EnemyWorld& w, NetRole* r) {
  int n = 0;
  for (KezBase* c = w.layer(r, GameController::PICKUP_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
    n += dynamic_cast<Collectible*>(c) != nullptr;
  return n;
}

Rocket* rocket(EnemyWorld& w, const Vector3& at, float heading = HALF_PI) {
  return placed<Rocket>(w, [](Rocket* r) { r->construct(); }, at, heading);
}
}  // namespace

TEST(RocketSetUp, HitPointsPointsAndACoin) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    int32_t planet, hitPoints;
  } cases[] = {{0, 100}, {1, 100}, {4, 700}, {12, 2300}};
  for (auto k : cases) {
    setRocketPlanet(w, k.planet);
    Rocket* r = rocket(w, Vector3(0, 0, 0));
    RocketVariant* v = placed<RocketVariant>(w, [](RocketVariant* x) { x->construct(300.0f); }, Vector3(), 0.0f);
    w.game.runFrames(1);
    for (Rocket* e : {static_cast<Rocket*>(r), static_cast<Rocket*>(v), w.on(w.client(), r)}) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->hitPoints, k.hitPoints) << k.planet;
      EXPECT_EQ(e->basePoints, 2500);
      EXPECT_FLOAT_EQ(e->lootChance[5], 1.0f);
      EXPECT_EQ(e->lootCount[5], 1);
      EXPECT_FLOAT_EQ(e->firstShape()->radius, 24.0f);
    }
    EXPECT_EQ(w.on(w.client(), v)->speed, 300.0f);
  }
}

// Nose first along its path, puffing beneath the enemies on clients; the
// launch sound waits until it is in view, once.
TEST(RocketFlight, NoseFirstWithPuffsAndTheLaunchSoundOnceInView) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  Rocket* r = rocket(w, Vector3(0.0f, 420.0f, 0.0f), -HALF_PI);
  w.game.runFrames(2);
  Rocket* c = w.on(w.client(), r);
  ASSERT_NE(c, nullptr);
  KezBase* ground = w.layer(w.client(), GameController::BANNER_LAYER);
  const int before = children(ground);
  w.game.runFrames(10);
  EXPECT_EQ(c->soundPending, 1);  // still above the field
  EXPECT_GT(children(ground), before);
  EXPECT_EQ(children(w.layer(w.server(), GameController::BANNER_LAYER)), 0);
  flyTo(w, r, 0.0f, 0.0f, 400.0f);
  w.game.runSeconds(0.5);
  EXPECT_EQ(c->soundPending, 0);
  EXPECT_EQ(r->soundPending, 1);  // the server plays nothing
  EXPECT_NEAR(std::cos(c->rotation.z), 0.0f, 0.05f);
  EXPECT_NEAR(std::sin(c->rotation.z), -1.0f, 0.05f);
  EXPECT_NEAR(c->position.y, r->position.y, 1.0f);
}

// Shot down: points and a coin, and the explosion on every machine.
TEST(RocketDeath, AShotRocketExplodesForItsPointsAndACoin) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  Rocket* r = rocket(w, Vector3(0.0f, 100.0f, 0.0f));
  w.game.runFrames(2);
  std::vector<int> effects;
  for (NetRole* role : w.game.roles()) effects.push_back(children(w.layer(role, GameController::EFFECT_LAYER)));
  PlayerObject* ship = w.ship(w.server());
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(r->calcPoints(), 2500);
  w.serverHit(r, 10000, 2, ship);
  w.game.runFrames(3);
  EXPECT_GE(w.player(w.server())->score, 2500);  // and any bonus of the kill
  for (size_t i = 0; i < w.game.roles().size(); ++i) {
    NetRole* role = w.game.roles()[i];
    EXPECT_EQ(pickups(w, role), 1) << w.game.label(role);
    const int now = children(w.layer(role, GameController::EFFECT_LAYER));
    if (role == w.server()) {
      EXPECT_EQ(now, 0);
    } else {
      EXPECT_GE(now, effects[i] + 2) << w.game.label(role);
    }
  }
}

TEST(RocketVariantAim, ThroughTheTargetAndOneHundredBeyond) {
  const struct {
    Vector3 from;
    float heading;
    Vector3 target, end, tangent;
  } cases[] = {
      {Vector3(0, 390, 0), -HALF_PI, Vector3(0, -200, 0), Vector3(0, -300, 0), Vector3(0, -200, 0)},
      {Vector3(-300, 0, 0), 0.0f, Vector3(0, 400, 0), Vector3(60, 480, 0), Vector3(120, 160, 0)},
      // A target on the rocket itself: passed along the heading.
      {Vector3(50, 50, 0), PI, Vector3(50, 50, 0), Vector3(-50, 50, 0), Vector3(-200, 0, 0)},
  };
  for (auto k : cases) {
    Vector3 end, tangent;
    RocketVariant::aimThrough(k.from, k.heading, k.target, end, tangent);
    EXPECT_NEAR(end.x, k.end.x, 1e-3) << k.target.x;
    EXPECT_NEAR(end.y, k.end.y, 1e-3) << k.target.y;
    EXPECT_NEAR(tangent.x, k.tangent.x, 1e-3);
    EXPECT_NEAR(tangent.y, k.tangent.y, 1e-3);
  }
}

// Its path is planned once, in its first server tick, through where the ship
// was then; at the path's end it explodes and goes with no points and no
// loot, on every machine.
TEST(RocketVariantFlight, FliesThroughTheShipAndEndsWithoutPoints) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilUnshielded());
  const Vector3 shipAt = w.ship(w.server())->position;
  RocketVariant* v = placed<RocketVariant>(w, [](RocketVariant* x) { x->construct(500.0f); },
                                           Vector3(0.0f, 390.0f, 0.0f), 4.712389f);
  EXPECT_EQ(v->planPending, 1);
  w.game.runFrames(2);
  RocketVariant* c = w.on(w.client(), v);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(v->planPending, 0);
  EXPECT_EQ(c->planPending, 0);
  auto* path = dynamic_cast<MovementBezier*>(v->getMovementDriver()->firstKezChild());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->path.segmentCount(), 1);
  EXPECT_EQ(path->speedParam, 500.0f);
  const auto* last = static_cast<const BezierSegment*>(path->path.segments.lastChild);
  const float dx = shipAt.x, dy = shipAt.y - 390.0f, length = std::sqrt(dx * dx + dy * dy);
  EXPECT_NEAR(last->p1.x, shipAt.x + 100.0f * dx / length, 0.5f);
  EXPECT_NEAR(last->p1.y, shipAt.y + 100.0f * dy / length, 0.5f);
  // The ship moves out of the way; the one path is kept.
  w.as(w.server(), [&] {
    PlayerObject* ship = w.ship(w.server());
    ship->serverPos = Vector3(shipAt.x + 300.0f, shipAt.y, 0.0f);
    ship->clampToArea();
  });
  const int32_t id = v->objectUID;
  for (int i = 0; i < 400 && w.server()->lookupObject(id); ++i) w.game.frame();
  w.game.runFrames(2);
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  EXPECT_EQ(w.player(w.server())->score, 0);
  EXPECT_EQ(pickups(w, w.server()), 0);
  EXPECT_EQ(w.controller(w.server())->waveStats.enemiesKilled, 0);
  EXPECT_GE(children(w.layer(w.client(), GameController::EFFECT_LAYER)), 2);  // its explosion
}

// A speed that is not above 0 would leave the path without an end.
TEST(RocketVariantHostile, SpeedsOfZeroOrLessAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  for (float speed : {0.0f, -100.0f, -std::numeric_limits<float>::infinity()}) {
    RocketVariant* v = w.make<RocketVariant>([&](RocketVariant* x) { x->construct(speed); });
    w.game.runFrames(1);
    EXPECT_EQ(v->motion.get(), nullptr) << speed;
    EXPECT_EQ(w.on(w.client(), v)->motion.get(), nullptr) << speed;
  }
}

TEST(ScooterFrames, TheLastSectorShowsFrameZero) {
  constexpr float STEP = 6.2831855f / 17.0f;
  const struct {
    float heading;
    int32_t frame;
  } cases[] = {
      {0.0f, 0},
      {0.5f * STEP, 0},
      {1.5f * STEP, 1},
      {15.5f * STEP, 15},
      {16.5f * STEP, 0},  // the seventeenth sector
      {-0.01f, 0},        // just below a whole turn
      {PI, 8},
      {-PI / 2.0f, 12},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (auto k : cases) EXPECT_EQ(Scooter::frameForHeading(k.heading, 16), k.frame) << k.heading;
  for (float h : {1e30f, -1e30f, 123456.7f}) {
    const int32_t f = Scooter::frameForHeading(h, 16);
    EXPECT_GE(f, 0);
    EXPECT_LT(f, 16);
  }
  EXPECT_EQ(Scooter::frameForHeading(1.0f, 0), 0);
}

TEST(ScooterSetUp, HundredHitPointsAndPointsWithoutLoot) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  setRocketPlanet(w, 4);
  Scooter* s = placed<Scooter>(w, [](Scooter* x) { x->construct(); }, Vector3(0, 100, 0), 0.0f);
  w.game.runFrames(2);
  Scooter* c = w.on(w.client(), s);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(s->hitPoints, 100);
  EXPECT_EQ(c->hitPoints, 100);
  EXPECT_EQ(s->firstShape()->radius, 16.0f);
  EXPECT_EQ(s->calcPoints(), 1000);
  w.serverHit(s, 1000, 2, w.ship(w.server()));
  w.game.runFrames(3);
  EXPECT_GE(w.player(w.server())->score, 1000);  // and any bonus of the kill
  EXPECT_EQ(w.controller(w.server())->waveStats.enemiesKilled, 1);
  EXPECT_EQ(pickups(w, w.server()), 0);
  EXPECT_EQ(pickups(w, w.client()), 0);
}

// Moving up, its puffs are drawn in front (first in the effect layer);
// otherwise beneath the enemies.
TEST(ScooterFlight, PuffsInFrontWhileMovingUp) {
  const struct {
    float heading;
    bool front;
  } cases[] = {{HALF_PI, true}, {-HALF_PI, false}, {PI + 0.2f, false}, {0.2f, true}};
  for (auto k : cases) {
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    Scooter* s = placed<Scooter>(w, [](Scooter* x) { x->construct(); }, Vector3(0, 0, 0), k.heading);
    w.game.runFrames(2);
    KezBase* effects = w.layer(w.client(), GameController::EFFECT_LAYER);
    KezBase* ground = w.layer(w.client(), GameController::BANNER_LAYER);
    const int e0 = children(effects), g0 = children(ground);
    flyTo(w, s, 200.0f * std::cos(k.heading), 200.0f * std::sin(k.heading), 100.0f);
    w.game.runSeconds(0.5);
    EXPECT_EQ(children(effects) > e0, k.front) << k.heading;
    EXPECT_EQ(children(ground) > g0, !k.front) << k.heading;
  }
}
