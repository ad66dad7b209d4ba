// The frying pan: its orbit angle kept in range whatever the speed, its
// circle around the owner's ship, the clients' angle put right every
// hundredth network tick, its sphere among the players' shapes, a touch that
// hurts nobody, a pan whose owner has no ship, and what a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/core/GameObjectShapeProxy.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/FryingPan.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {

FryingPan* pan(EnemyWorld& w, PlayerInfo* owner, float radius, float speed, float offset) {
  FryingPan* p = nullptr;
  w.as(w.server(), [&] {
    p = new FryingPan();
    w.server()->registerObject(p, 0);
    p->construct(owner, radius, speed, offset);
    p->netActivate();
    w.layer(w.server(), GameController::PLAYER_SHOT_LAYER)->netAddChild(p);
  });
  return p;
}

bool inLayer(KezBase* layer, const HitSphere* s) {
  for (KezBase* c = layer->firstKezChild(); c; c = c->nextKezSibling())
    if (auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c); proxy && proxy->getShape() == s) return true;
  return false;
}
}  // namespace

TEST(FryingPanOrbit, TheAngleStaysInRange) {
  const struct {
    float angle, speed;
    double dt;
    float expected;
  } cases[] = {
      {1.0f, 1.0f, 0.5, 1.5f},
      {0.25f, -1.0f, 0.5, TWO_PI - 0.25f},      // a negative speed wraps by adding 2 pi
      {6.0f, 1.0f, 0.5, 6.5f - TWO_PI},         // past 2 pi
      {0.0f, -3.0f * TWO_PI, 1.0, 0.0f},        // whole turns backwards
      {1.0f, NAN, 0.015, 0.0f},                 // no number: 0
      {1.0f, INFINITY, 0.015, 0.0f},
  };
  for (auto k : cases) EXPECT_NEAR(FryingPan::advance(k.angle, k.speed, k.dt), k.expected, 2e-5) << k.speed;
  // A huge speed costs one step and stays in range.
  for (float speed : {1e30f, -1e30f, 3.4e38f}) {
    const float a = FryingPan::advance(1.0f, speed, 0.015);
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, TWO_PI);
  }
}

// Radius 60 at pi a second: half a turn a second around the ship, facing
// along the circle; its sphere among the players' shapes on every machine.
TEST(FryingPanOrbit, CirclesTheOwnersShip) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  FryingPan* p = pan(w, w.player(w.server()), 60.0f, 3.1415927f, HALF_PI);
  w.game.runFrames(2);
  for (int i = 0; i < 3; ++i) {
    w.game.runSeconds(0.37);
    PlayerObject* ship = w.ship(w.server());
    const float a = p->orbitOffset + p->orbitAngle;
    EXPECT_NEAR(p->position.x, ship->position.x + 60.0f * std::cos(a), 1e-2);
    EXPECT_NEAR(p->position.y, ship->position.y + 60.0f * std::sin(a), 1e-2);
    EXPECT_NEAR(p->rotation.z, a - HALF_PI, 1e-4);
    EXPECT_NEAR(std::hypot(p->position.x - ship->position.x, p->position.y - ship->position.y), 60.0f, 1e-2);
  }
  const float before = p->orbitAngle;
  w.game.runSeconds(1.0);
  EXPECT_NEAR(std::remainder(p->orbitAngle - before - 3.1415927f, TWO_PI), 0.0f, 0.05f);
  for (NetRole* r : w.game.roles()) {
    FryingPan* mine = w.on(r, p);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->firstShape(), nullptr);
    EXPECT_FLOAT_EQ(mine->firstShape()->radius, 22.0f);
    EXPECT_TRUE(inLayer(&w.controller(r)->playerTargets, mine->firstShape()));
    EXPECT_FALSE(inLayer(&w.controller(r)->enemyTargets, mine->firstShape()));
  }
}

// A client whose angle drifted is put right at the server's next hundredth
// network tick, and not before.
TEST(FryingPanOrbit, ADriftingClientIsPutRight) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  FryingPan* p = pan(w, w.player(w.server()), 60.0f, 1.0f, 0.0f);
  w.game.runFrames(2);
  FryingPan* c = w.on(w.client(), p);
  ASSERT_NE(c, nullptr);
  // Just after a hundredth tick, so the next is a whole period away.
  for (int f = 0; f < 400 && !(w.server()->tickedThisFrame && w.server()->tickCount % 100 == 1); ++f)
    w.game.runFrames(1);
  c->orbitAngle = FryingPan::advance(c->orbitAngle, 2.0f, 1.0);
  int frames = 0;
  while (!(w.server()->tickedThisFrame && w.server()->tickCount % 100 == 0) && frames < 1000) {
    const float gap = std::fabs(std::remainder(c->orbitAngle - p->orbitAngle, TWO_PI));
    EXPECT_GT(gap, 1.5f) << frames;
    w.game.runFrames(1);
    ++frames;
  }
  EXPECT_GT(frames, 90);
  w.game.runFrames(2);
  EXPECT_LT(std::fabs(std::remainder(c->orbitAngle - p->orbitAngle, TWO_PI)), 0.05f);
}

// The pan touches an enemy: the contact is reported, nobody takes damage.
TEST(FryingPanTouch, HurtsNobody) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  // Far enough out that the ship itself does not touch the enemy.
  FryingPan* p = pan(w, w.player(w.server()), 150.0f, 0.0f, HALF_PI);
  w.game.runFrames(2);
  Enemy* e = w.make<EggShip>([](EggShip* s) { s->construct(); });
  w.as(w.server(), [&] { e->minFireDelay = 0.0; });
  w.game.runFrames(1);
  const int32_t hp = e->hitPoints;
  ASSERT_GT(hp, 0);
  w.as(w.server(), [&] { e->getMovementDriver()->setPlacement(p->firstShape()->position, 0.0f, 0.0f); });
  w.game.runSeconds(0.5);
  ASSERT_TRUE(e->firstShape()->intersectsSphere(*p->firstShape()));
  EXPECT_EQ(e->hitPoints, hp);
  EXPECT_EQ(w.on(w.client(), e)->hitPoints, hp);
  EXPECT_EQ(w.ship(w.server())->state, PlayerObject::STATE_FLYING);
  EXPECT_NE(w.server()->lookupObject(p->objectUID), nullptr);
}

// A pan whose owner has no ship stays where it is.
TEST(FryingPanOrbit, WithoutAShipItStays) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  PlayerInfo* shipless = nullptr;
  w.as(w.server(), [&] {
    shipless = new PlayerInfo();
    w.server()->registerObject(shipless, 0);
  });
  FryingPan* p = pan(w, shipless, 60.0f, 2.0f, 0.0f);
  w.as(w.server(), [&] { p->setPosition(12.0f, 34.0f, 0.0f); });
  w.game.runSeconds(0.5);
  EXPECT_EQ(p->position.x, 12.0f);
  EXPECT_EQ(p->position.y, 34.0f);
  EXPECT_GT(p->orbitAngle, 0.9f);
}

// No owner: dropped everywhere. From a peer an owner that is no player fails
// its packet.
TEST(FryingPanHostile, ConstructsWithoutAPlayerAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  FryingPan* p = pan(w, nullptr, 60.0f, 1.0f, 0.0f);
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) {
    FryingPan* mine = w.on(r, p);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->firstShape(), nullptr);
    EXPECT_EQ(mine->orbitRadius, 0.0f);
  }
  EXPECT_FALSE(w.deliverCall(FryingPanConstructRPC::classInfo.classId, p, [&](Packet* out) {
    KezBase* notAPlayer = p;
    out->doPointer2(&notAPlayer);
    float v = 1.0f;
    for (int i = 0; i < 3; ++i) out->doFloat16(&v);
  }));
  EXPECT_EQ(w.on(w.client(), p)->firstShape(), nullptr);
}
