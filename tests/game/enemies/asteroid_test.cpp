// Asteroids and comets: hit points, points and coins by size and planet, the
// straight flight, removal once out of view moving outwards (never while
// flying in), the comet's fixed hit points, its tail on clients only and its
// widened field, the late joiner's copy, and what a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Renderable.h"
#include "engine/Skin.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/SmokeEmitter.h"
#include "support/EngineEnemyWorld.h"
#include "support/PeerPackets.h"
#include "support/Angles.h"

namespace {
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

Asteroid* asteroid(EnemyWorld& w, int32_t type, float x, float y, float speed, float heading, int32_t size) {
  return w.make<Asteroid>([&](Asteroid* a) { a->construct(type, x, y, 0.0f, speed, heading, size); });
}

Comet* comet(EnemyWorld& w, float x, float y, float speed, float heading, float scale) {
  return w.make<Comet>([&](Comet* c) { c->construct(x, y, 0.0f, speed, heading, scale); });
}
}  // namespace

TEST(AsteroidSetUp, HitPointsPointsAndCoinsBySizeAndPlanet) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    int32_t size, planet, hitPoints, points;
    float scale;
  } cases[] = {{0, 1, 100, 100, 0.6f}, {2, 5, 600, 600, 1.5f}, {1, 3, 300, 300, 1.0f},
               {0, 0, 100, 100, 0.6f}, {1, 12, 750, 750, 1.0f}, {2, 1, 300, 400, 1.5f}};
  for (auto k : cases) {
    w.onPlanet(k.planet);
    Asteroid* a = asteroid(w, 0, 0.0f, 0.0f, 100.0f, 0.0f, k.size);
    w.game.runFrames(1);
    Asteroid* c = w.on(w.client(), a);
    ASSERT_NE(c, nullptr);
    for (Asteroid* e : {a, c}) {
      EXPECT_EQ(e->hitPoints, k.hitPoints) << k.size << " " << k.planet;
      EXPECT_EQ(e->basePoints, k.points) << k.size << " " << k.planet;
      EXPECT_FLOAT_EQ(e->lootChance[5], 0.1f);
      EXPECT_EQ(e->lootCount[5], k.size);  // no coins for the smallest
      EXPECT_FLOAT_EQ(e->scale.x, k.scale);
      ASSERT_NE(e->firstShape(), nullptr);
      EXPECT_FLOAT_EQ(e->firstShape()->radius, 24.0f * k.scale);
    }
    EXPECT_FLOAT_EQ(a->lootChance[0], 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(a->lootChance[1], 1.0f / 60.0f);
  }
}

TEST(AsteroidFlight, FliesStraightAndTumbles) {
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  // Heading straight down at 100 a second: a fall of 100 in one second.
  Asteroid* a = asteroid(w, 1, 0.0f, 200.0f, 100.0f, -HALF_PI, 2);
  w.game.runFrames(1);
  Asteroid* c = w.on(w.client(), a);
  ASSERT_NE(c, nullptr);
  const float y0 = a->position.y, cy0 = c->position.y;
  Skin* frame = a->image;
  w.game.runSeconds(1.0);
  EXPECT_NEAR(y0 - a->position.y, 100.0f, 1.0f);
  EXPECT_NEAR(cy0 - c->position.y, 100.0f, 1.0f);
  EXPECT_NEAR(a->position.x, 0.0f, 0.1f);
  EXPECT_FLOAT_EQ(a->tumbleSpeed, 0.5f);
  EXPECT_NE(a->image, frame);  // half an animation cycle further
  EXPECT_EQ(a->rockSkin, c->rockSkin);
}

// Out of view, an asteroid goes only when it lies beyond an edge and does
// not move back; one flying in from off the field stays.
TEST(AsteroidFlight, RemovedOnlyWhenLeavingTheField) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  w.expectFlightsEnd(
      {
          {-500.0f, 0.0f, 100.0f, 0.0f, false},           // flying in from the left
          {0.0f, -450.0f, 100.0f, HALF_PI, false},        // rising in from below
          {500.0f, 0.0f, 100.0f, HALF_PI, true},          // along the right edge
          {500.0f, 0.0f, 0.0f, 0.0f, true},               // standing beyond the edge
          {0.0f, 450.0f, 50.0f, 0.0f, true},              // above, moving sideways
          {-500.0f, 500.0f, 100.0f, -0.7853982f, false},  // from a corner, inwards
          {0.0f, 0.0f, 0.0f, 0.0f, false},                // in view
      },
      [&](const EnemyWorld::Flight& k) { return asteroid(w, 0, k.x, k.y, k.speed, k.heading, 0); },
      [&](Enemy* a, const EnemyWorld::Flight& k) {
        if (!k.gone) w.as(w.server(), [&] { w.root(w.server())->destroyObject(a); });
      });
  // One that flies in crosses the field and goes beyond the far side.
  Asteroid* a = asteroid(w, 0, -500.0f, 0.0f, 400.0f, 0.0f, 0);
  const int32_t id = a->objectUID;
  w.game.runSeconds(2.0);
  ASSERT_NE(w.server()->lookupObject(id), nullptr);
  w.game.runSeconds(1.0);
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
}

TEST(CometSetUp, ThreeHundredHitPointsEverywhereAndATailOnClients) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  for (int32_t planet : {1, 5, 12}) {
    w.onPlanet(planet);
    Comet* s = comet(w, 0.0f, 0.0f, 0.0f, HALF_PI, 0.5f);
    w.game.runFrames(1);
    Comet* c = w.on(w.client(), s);
    ASSERT_NE(c, nullptr);
    for (Comet* e : {s, c}) {
      EXPECT_EQ(e->hitPoints, 300) << planet;
      EXPECT_EQ(e->basePoints, 1000);
      EXPECT_FLOAT_EQ(e->lootChance[5], 1.0f);
      EXPECT_EQ(e->lootCount[5], 1);
      EXPECT_FLOAT_EQ(e->lootChance[0], 0.02f);
      EXPECT_FLOAT_EQ(e->firstShape()->radius, 50.0f);
      EXPECT_GE(std::fabs(e->spinSpeed), 0.25f);
      EXPECT_LT(std::fabs(e->spinSpeed), 0.5f);
    }
    EXPECT_EQ(s->tail(), nullptr);
    ASSERT_NE(c->tail(), nullptr);
    EXPECT_EQ(c->tail()->parent, c);
    EXPECT_LE(c->tail()->objectUID, 0);  // a local look: never registered
    // The tail reaches 60 x 2.6 x scale ahead of the comet, along its heading.
    w.game.runFrames(1);
    EXPECT_NEAR(c->tail()->position.y - c->position.y, 60.0f * 2.6f * 0.5f, 0.5f);
    EXPECT_NEAR(c->tail()->scale.y, 2.6f * 0.5f, 1e-4);
    // A host's message may delete the comet's children: the tail is
    // forgotten and the comet flies on.
    w.as(w.client(), [&] { c->deleteChildren(); });
    EXPECT_EQ(c->tail(), nullptr);
    w.game.runFrames(1);
  }
}

// A comet's field is wider by twice its image's width times its scale: one
// rising from well below stays, one beyond that margin moving out goes.
TEST(CometFlight, RemovedBeyondTheWidenedField) {
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  Comet* rising = comet(w, 0.0f, -556.0f, 150.0f, HALF_PI, 1.0f);
  ASSERT_NE(rising->image, nullptr);
  const float margin = 2.0f * rising->image->width;
  const int32_t inside = comet(w, 0.0f, 300.0f + margin - 20.0f, 0.0f, HALF_PI, 1.0f)->objectUID;
  const int32_t beyond = comet(w, 0.0f, 300.0f + margin + 20.0f, 0.0f, HALF_PI, 1.0f)->objectUID;
  const int32_t left = comet(w, -400.0f - margin - 20.0f, 0.0f, 10.0f, 3.1415927f, 1.0f)->objectUID;
  w.game.runFrames(10);
  EXPECT_NE(w.server()->lookupObject(rising->objectUID), nullptr);
  EXPECT_NE(w.server()->lookupObject(inside), nullptr);
  for (int32_t gone : {beyond, left}) {
    EXPECT_EQ(w.server()->lookupObject(gone), nullptr);
    EXPECT_EQ(w.client()->lookupObject(gone), nullptr);
  }
}

// A late joiner's copies fly and look as the others' do.
TEST(AsteroidLateJoin, TheCopiesAreWhole) {
  EngineEnemyWorld w(EngineEnemyWorld::engineOptions(1, 2));
  ASSERT_TRUE(w.started);
  w.onPlanet(3);
  Asteroid* a = asteroid(w, 1, -100.0f, 100.0f, 60.0f, -0.5f, 2);
  Comet* c = comet(w, 100.0f, -200.0f, 40.0f, HALF_PI, 0.8f);
  w.game.runFrames(5);
  w.server()->maxNodes = 2;
  Client& late = w.game.addClient();
  for (int i = 0; i < 200 && !(late.root && w.on(&late, c)); ++i) w.game.frame();
  Asteroid* la = w.on(&late, a);
  Comet* lc = w.on(&late, c);
  ASSERT_NE(la, nullptr);
  ASSERT_NE(lc, nullptr);
  EXPECT_EQ(la->rockType, 1);
  EXPECT_EQ(la->sizeIndex, 2);
  EXPECT_EQ(la->hitPoints, a->hitPoints);
  EXPECT_EQ(la->basePoints, a->basePoints);
  EXPECT_EQ(la->rockSkin, a->rockSkin);
  // Speeds travel as 16-bit floats.
  EXPECT_NEAR(la->velocity.x, a->velocity.x, 0.1f);
  EXPECT_NEAR(la->tumbleSpeed, a->tumbleSpeed, 1e-3f);
  EXPECT_NEAR(lc->velocity.y, c->velocity.y, 0.1f);
  EXPECT_EQ(lc->hitPoints, 300);
  EXPECT_NE(lc->tail(), nullptr);
  w.game.runFrames(20);
  EXPECT_NEAR(la->position.x, a->position.x, 0.5f);
  EXPECT_NEAR(lc->position.y, c->position.y, 0.5f);
}

// A construct call a peer may not send (a type below 0, a size outside its
// table, a scale of 0 or less) is dropped on every machine (the sender
// refuses what its receivers would); copies with a type below 0 or a size
// outside its table are refused.
TEST(AsteroidHostile, BadRecipesAndCopiesAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    int32_t type, size;
  } rocks[] = {{-1, 0}, {0, 3}, {0, -1}, {-(1 << 30), 1}};
  // Unbuilt, they stay where a new enemy starts, above the field, and the
  // server soon removes them: each machine is asked at once.
  auto unbuilt = [&](Enemy* e) {
    EXPECT_EQ(e->motion.get(), nullptr);
    const int32_t id = e->objectUID;
    w.game.runFrames(1);
    auto* c = dynamic_cast<Enemy*>(w.client()->lookupObject(id));
    if (c) {
      EXPECT_EQ(c->motion.get(), nullptr);
    }
  };
  for (auto k : rocks) {
    SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.size));
    unbuilt(asteroid(w, k.type, 0.0f, 0.0f, 100.0f, 0.0f, k.size));
  }
  for (float scale : {0.0f, -1.0f, -1e-9f}) {
    SCOPED_TRACE(scale);
    unbuilt(comet(w, 0.0f, 0.0f, 100.0f, HALF_PI, scale));
  }
  // Values the wire cannot carry arrive as numbers, the same on every machine.
  for (float bad : {NaN, INFINITY, 1e9f}) {
    Asteroid* a = asteroid(w, 0, 0.0f, 0.0f, 0.0f, bad, 0);
    ASSERT_NE(a->motion.get(), nullptr) << bad;
    EXPECT_TRUE(std::isfinite(a->heading) && std::isfinite(a->headingDir.x)) << bad;
    w.game.runFrames(1);
    Asteroid* c = w.on(w.client(), a);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->heading, a->heading) << bad;
    EXPECT_EQ(c->velocity.x, a->velocity.x) << bad;
    // A speed the wire holds at its largest sends the rock off the field at once.
    Asteroid* fast = asteroid(w, 0, 0.0f, 0.0f, bad, 0.0f, 0);
    EXPECT_TRUE(std::isfinite(fast->velocity.x)) << bad;
    w.game.runFrames(1);
    w.as(w.server(), [&] { w.root(w.server())->destroyObject(a); });
  }
  Asteroid* good = asteroid(w, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1);
  w.game.runFrames(2);
  Asteroid* mine = w.on(w.client(), good);
  ASSERT_NE(mine, nullptr);
  const struct {
    int32_t size, type;
  } copies[] = {{-1, 0}, {3, 0}, {1 << 20, 0}, {1, -1}, {1, -(1 << 20)}};
  for (auto k : copies) {
    SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.size));
    EXPECT_FALSE(deliverCopy<Asteroid>(
        w, w.client(), good,
        [k](Asteroid* a) {
          a->sizeIndex = k.size;
          a->rockType = k.type;
        },
        [](Asteroid* a) {
          a->sizeIndex = 1;
          a->rockType = 0;
        }));
    EXPECT_EQ(mine->sizeIndex, 1);
    EXPECT_EQ(mine->rockType, 0);
  }
  // A second construct would make a second driver: dropped.
  AsteroidConstructRPC again(good, 0, Vector3(), 0.0f, 0.0f, 0);
  const size_t objects = w.client()->objectCount();
  EXPECT_FALSE(deliverToClient(w, w.client(), [&](Packet* p) { w.server()->sendRPC(&again, p); }));
  EXPECT_EQ(w.client()->objectCount(), objects);
  EXPECT_EQ(w.client()->quitReason, 0);
}

// Every rock type is made and destroyed alike on every machine: type 0
// smokes, type 1 burns, and the types above show neither.
TEST(AsteroidTypes, EachTypeIsMadeAndDestroyedWithItsEmitterOrNone) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    int32_t type;
    int smoke, fire;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}};
  auto emitters = [&](NetRole* r, int* smoke, int* fire) {
    *smoke = *fire = 0;
    for (KezBase* e = w.layer(r, GameController::EFFECT_LAYER)->firstKezChild(); e; e = e->nextKezSibling()) {
      *smoke += dynamic_cast<SmokeEmitter*>(e) != nullptr;
      *fire += dynamic_cast<ExplosionEmitter*>(e) != nullptr;
    }
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    Asteroid* a = asteroid(w, k.type, 0.0f, 0.0f, 0.0f, 0.0f, 1);
    w.game.runFrames(1);
    Asteroid* c = w.on(w.client(), a);
    ASSERT_NE(c, nullptr);
    for (Asteroid* e : {a, c}) {
      EXPECT_NE(e->motion.get(), nullptr);
      EXPECT_EQ(e->rockType, k.type);
      EXPECT_EQ(e->hitPoints, 200);
    }
    int smokeBefore, fireBefore, smoke, fire;
    emitters(w.client(), &smokeBefore, &fireBefore);
    const int32_t id = a->objectUID;
    w.killAsServerShip(a);
    EXPECT_TRUE(w.goneEverywhere(id));
    emitters(w.client(), &smoke, &fire);
    EXPECT_EQ(smoke - smokeBefore, k.smoke);
    EXPECT_EQ(fire - fireBefore, k.fire);
    emitters(w.server(), &smoke, &fire);
    EXPECT_EQ(smoke + fire, 0);  // looks are the clients' own
  }
}

// Every sheet these enemies draw is found after the engine's start-up, the
// rows the loader does not list among them, with the frames they use.
TEST(AsteroidSetUp, TheirSheetsLoad) {
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  for (const char* name : {"asteroid:40", "asteroidLava:40", "comet:0", "cometTail:0", "present:1", "rocket:0",
                           "scooter:15", "zorbletBalloon:5"})
    EXPECT_NE(GameObject::findSkin(name), nullptr) << name;
}
