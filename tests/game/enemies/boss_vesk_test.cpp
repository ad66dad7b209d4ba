// The Vesk: 200000 hit points whatever the players, its fall and its legs
// (targets in their box, a tangent even when the target is its own place),
// and its look bound by damage: the blob's scale, the inner colour, the
// spin (none unhurt, at most pi a second half hurt) and the wobble after
// hits; its death's ring and splat on the clients.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/BossVesk.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EggSplat.h"
#include "game/weapons/ShockRing.h"
#include "support/EnemyWorld.h"
#include "support/Angles.h"

namespace {

// A hit on every machine, as shots hit: each takes its own damage.
void hitEverywhere(EnemyWorld& w, BossVesk* v, int32_t damage) {
  for (NetRole* r : w.game.roles())
    w.as(r, [&] {
      RoleFlagScope onServer(r->bExecutesOnServer, 1), onClient(r->bExecutesOnClient, 1);
      BossVesk* mine = w.on(r, v);
      mine->takeDamage(nullptr, damage, 2, mine->position.x, mine->position.y, 0.0f, mine->firstShape());
    });
}

// The ships wait on the bottom of their area, where the fall ends: the
// boss is made exempt from their collisions, so no contact hurts it.
BossVesk* vesk(EnemyWorld& w) {
  BossVesk* v = w.make<BossVesk>([](BossVesk* e) { e->construct(); });
  w.as(w.server(), [&] { v->netSetFlag(1); });
  return v;
}
}  // namespace

TEST(BossVeskLook, ScaleAndColourFollowTheDamage) {
  const struct {
    float d, c;
    float sx, sy, sz;
  } scales[] = {{0.0f, 0.0f, 2.0f, 2.0f, 2.0f},
                {1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
                {0.5f, 0.0f, 1.5f, 1.5f, 1.5f},
                {0.0f, 1.0f, 2.3f, 2.0f / 1.15f, 2.0f},
                {0.0f, -1.0f, 1.7f, 2.0f / 0.85f, 2.0f}};
  for (auto k : scales) {
    const Vector3 s = BossVesk::blobScale(k.d, k.c);
    EXPECT_NEAR(s.x, k.sx, 1e-5) << k.d << " " << k.c;
    EXPECT_NEAR(s.y, k.sy, 1e-5) << k.d << " " << k.c;
    EXPECT_NEAR(s.z, k.sz, 1e-5) << k.d << " " << k.c;
  }
  // White towards magenta: only the green byte falls.
  EXPECT_EQ(BossVesk::innerColour(0.0f), 0xFFFFFFFFu);
  EXPECT_EQ(BossVesk::innerColour(1.0f), 0xFFFF00FFu);
  const uint32_t half = BossVesk::innerColour(0.5f);
  EXPECT_EQ(half & 0xFFFF00FFu, 0xFFFF00FFu);
  EXPECT_NEAR(double((half >> 8) & 0xFF), 127.5, 1.0);
}

// The spin changes by 0.05 cos(heading) a frame and stays within 2 pi d:
// unhurt it never turns, half hurt it turns at most pi radians a second.
TEST(BossVeskLook, SpinIsBoundByDamage) {
  const struct {
    float spin, heading, d, expected;
  } cases[] = {{0.0f, 0.0f, 0.0f, 0.0f},      {5.0f, PI, 0.0f, 0.0f},     {0.0f, 0.0f, 0.5f, -0.05f},
               {0.0f, PI, 0.5f, 0.05f},       {3.13f, PI, 0.5f, PI},      {-3.13f, 0.0f, 0.5f, -PI},
               {1.0f, PI / 2.0f, 1.0f, 1.0f}, {6.27f, PI, 1.0f, 2.0f * PI}};
  for (auto k : cases)
    EXPECT_NEAR(BossVesk::nextSpin(k.spin, k.heading, k.d), k.expected, 1e-5) << k.spin << " " << k.d;
  float spin = 0.0f;
  for (int f = 0; f < 1000; ++f) spin = BossVesk::nextSpin(spin, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(spin, -PI);
}

// Legs' targets lie in their box; a target on the boss's own place keeps
// the heading as the arrival tangent instead of a direction of nothing.
TEST(BossVeskLegs, TargetsAndTangents) {
  const struct {
    float r1, r2, x, y;
  } cases[] = {{0.0f, 0.0f, -350.0f, -250.0f}, {0.5f, 0.5f, 0.0f, 0.0f}, {32767.0f / 32768.0f, 32767.0f / 32768.0f, 349.98f, 249.98f}};
  for (auto k : cases) {
    const Vector3 t = BossVesk::legTarget(k.r1, k.r2);
    EXPECT_NEAR(t.x, k.x, 0.02f);
    EXPECT_NEAR(t.y, k.y, 0.02f);
  }
  const Vector3 along = BossVesk::arrivalTangent(Vector3(0, 0, 0), Vector3(30, 40, 0), 0.0f);
  EXPECT_NEAR(along.x, 180.0f, 1e-3);
  EXPECT_NEAR(along.y, 240.0f, 1e-3);
  const Vector3 same = BossVesk::arrivalTangent(Vector3(12, -7, 0), Vector3(12, -7, 0), PI / 2.0f);
  EXPECT_TRUE(std::isfinite(same.x) && std::isfinite(same.y));
  EXPECT_NEAR(same.x, 0.0f, 1e-3);
  EXPECT_NEAR(same.y, 300.0f, 1e-3);
}

// 200000 hit points with two players; the fall from above the field takes
// 5 s and ends on the bottom edge's height; then the server's legs, each
// ending inside the box, the same on every machine.
TEST(BossVeskMotion, FallThenLegsInTheBox) {
  EnemyWorld w(2);
  ASSERT_TRUE(w.started);
  BossVesk* v = vesk(w);
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) {
    BossVesk* mine = w.on(r, v);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->hitPoints, 200000);
    EXPECT_EQ(mine->basePoints, 1000000);
    HitSphere* s = mine->firstShape();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->radius, 120.0f);
  }
  const double start = w.game.time();
  w.game.runFrames(1);
  EXPECT_GT(v->position.y, 800.0f);
  EXPECT_NEAR(v->position.x, 0.0f, 1e-3);
  int legs = 0;
  int32_t last = 0;
  for (int f = 0; f < int(15.0 / 0.015); ++f) {
    w.game.runFrames(1);
    Movement* m = v->getMovementDriver()->getActiveMovement();
    if (!m || m->objectUID == last) continue;
    last = m->objectUID;
    auto* leg = dynamic_cast<MovementBezier*>(m);
    ASSERT_NE(leg, nullptr);
    const Vector3 end = leg->path.evaluateScaled(1.0f, nullptr);
    if (w.game.time() - start < 1.0) {
      EXPECT_NEAR(end.y, -300.0f, 0.5f);
      continue;
    }
    ++legs;
    EXPECT_GE(end.x, BossVesk::LEG_MIN_X - 0.5f);
    EXPECT_LE(end.x, BossVesk::LEG_MAX_X + 0.5f);
    EXPECT_GE(end.y, BossVesk::LEG_MIN_Y - 0.5f);
    EXPECT_LE(end.y, BossVesk::LEG_MAX_Y + 0.5f);
  }
  EXPECT_GE(legs, 3);
  w.game.runFrames(3);
  BossVesk* c = w.on(w.client(), v);
  // The client follows a frame or two behind.
  EXPECT_NEAR(c->position.x, v->position.x, 15.0f);
  EXPECT_NEAR(c->position.y, v->position.y, 15.0f);
}

// On the client: unhurt it never turns and is twice its picture; a hit
// starts the wobble, which fades within a second; half hurt it is one and a
// half times its picture and turns at most pi a second.
TEST(BossVeskMotion, TheClientsLook) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossVesk* v = vesk(w);
  w.game.runSeconds(8.0);
  BossVesk* c = w.on(w.client(), v);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->spin, 0.0f);
  EXPECT_EQ(c->wobble, 0.0f);
  EXPECT_FLOAT_EQ(c->scale.x, 2.0f);
  EXPECT_EQ(c->inner.colour, 0xFFFFFFFFu);
  const float angle = c->rotation.z;
  w.game.runSeconds(1.0);
  EXPECT_EQ(c->rotation.z, angle);
  hitEverywhere(w, v, 100000);
  EXPECT_EQ(c->hitPoints, 100000);
  w.game.runFrames(1);
  EXPECT_GT(c->wobble, 0.9f);
  float before = c->rotation.z;
  for (int f = 0; f < 200; ++f) {
    w.game.runFrames(1);
    EXPECT_LE(std::fabs(c->spin), PI + 1e-5);
    float turned = std::remainder(c->rotation.z - before, 2.0f * PI);
    EXPECT_LE(std::fabs(turned), PI * 0.015f + 1e-3);
    before = c->rotation.z;
  }
  EXPECT_EQ(c->wobble, 0.0f);
  EXPECT_NEAR(c->scale.x, 1.5f, 1e-5);
  EXPECT_NEAR(c->scale.y, 1.5f, 1e-5);
  // The server keeps none of the look.
  EXPECT_EQ(v->spin, 0.0f);
  EXPECT_EQ(v->wobble, 0.0f);
}

// Its death: a shock ring and a splat on the client's effect layer, none on
// the server's.
TEST(BossVeskDeath, RingAndSplatOnTheClients) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossVesk* v = vesk(w);
  w.game.runSeconds(1.0);
  const int32_t id = v->objectUID;
  w.serverHit(v, 1 << 30);
  w.game.runFrames(3);
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(r->lookupObject(id), nullptr);
    int rings = 0, splats = 0;
    for (KezBase* k = w.layer(r, GameController::EFFECT_LAYER)->firstKezChild(); k; k = k->nextKezSibling()) {
      if (dynamic_cast<ShockRing*>(k)) ++rings;
      if (dynamic_cast<EggSplat*>(k)) ++splats;
    }
    EXPECT_EQ(rings, r == w.server() ? 0 : 1);
    EXPECT_EQ(splats, r == w.server() ? 0 : 1);
  }
}
