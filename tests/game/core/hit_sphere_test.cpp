// Collision spheres: the point, sphere, beam and cone tests with their edges,
// the swept tests and their bound, following the owner, forwarding hits, and
// replication with what a peer may not send.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/core/GameObject.h"
#include "game/core/HitSphere.h"
#include "game/net/Packet.h"
#include "support/WorldGame.h"
#include "support/Angles.h"

namespace {

std::unique_ptr<HitSphere> sphereAt(float x, float y, float r, float prevX, float prevY) {
  auto s = std::make_unique<HitSphere>();
  s->position = Vector3(x, y, 0);
  s->previousPosition = Vector3(prevX, prevY, 0);
  s->radius = r;
  return s;
}

// Records the hits it takes.
struct Target : GameObject {
  int32_t takeDamage(KezBase* attacker, int32_t damage, int32_t kind, float x, float, float, HitSphere* shape) override {
    lastAttacker = attacker;
    lastDamage = damage;
    lastKind = kind;
    lastX = x;
    lastShape = shape;
    return damage / 2;
  }
  KezBase* lastAttacker = nullptr;
  int32_t lastDamage = 0, lastKind = 0;
  float lastX = 0;
  HitSphere* lastShape = nullptr;
};
}  // namespace

TEST(HitSphere, PointAndSphereTestsAreStrict) {
  auto s = sphereAt(10, 0, 5, 10, 0);
  struct Case {
    Vector3 point;
    float margin;
    bool inside;
  } cases[] = {
      {{10, 0, 0}, 0, true},    {{14.9f, 0, 0}, 0, true}, {{15, 0, 0}, 0, false},  // exactly margin + radius: outside
      {{17, 0, 0}, 2, false},   {{16.9f, 0, 0}, 2, true}, {{10, -6, 0}, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(s->containsPoint(c.point, c.margin), c.inside) << c.point.x << "," << c.point.y;
  auto touching = sphereAt(20, 0, 5, 20, 0);
  EXPECT_FALSE(s->intersectsSphere(*touching));  // the spheres touch: no overlap
  touching->position.x = 19.9f;
  EXPECT_TRUE(s->intersectsSphere(*touching));
}

TEST(HitSphere, SweptTestLooksAtOnePlacePerDiameterButNotTheOldPlace) {
  // Moved 10 radii (radius 1, from x = 10 to 0): places at 0, 10/6, ..., 50/6.
  auto s = sphereAt(0, 0, 1, 10, 0);
  EXPECT_TRUE(s->containsPointSwept(Vector3(0, 0, 0), 0));
  EXPECT_TRUE(s->containsPointSwept(Vector3(25.0f / 6.0f, 0.5f, 0), 0));
  EXPECT_TRUE(s->containsPointSwept(Vector3(50.0f / 6.0f, 0, 0), 0));
  EXPECT_FALSE(s->containsPointSwept(Vector3(10, 0, 0), 0));  // only the old place reaches it
  EXPECT_FALSE(s->containsPointSwept(Vector3(9.9f, 0, 0), 0));
  // Between two of the six places: missed by the coarse sweep.
  EXPECT_FALSE(s->containsPointSwept(Vector3(2.5f, 0.9f, 0), 0));
  // A short move is the plain test.
  auto small = sphereAt(0, 0, 1, 1.5f, 0);
  EXPECT_TRUE(small->containsPointSwept(Vector3(0.9f, 0, 0), 0));
  EXPECT_FALSE(small->containsPointSwept(Vector3(1.5f, 0, 0), 0));
  // The sphere test sweeps the same way; the other sphere stays where it is.
  auto other = sphereAt(5, 1.5f, 1, 5, 1.5f);
  EXPECT_FALSE(s->intersectsSphere(*other));
  EXPECT_TRUE(s->intersectsSphereSwept(*other));
}

TEST(HitSphere, SweptTestsOfNoRadiusFarJumpsAndNoNumbersEnd) {
  auto point = sphereAt(0, 0, 0, 10, 0);
  EXPECT_FALSE(point->containsPointSwept(Vector3(5, 0, 0), 1));
  EXPECT_FALSE(point->containsPointSwept(Vector3(0, 0, 0), 1));
  // A jump across the whole float range is looked at in 64 places at most:
  // the answer comes, and a place near the start is still found.
  auto far = sphereAt(0, 0, 0.001f, 3.0e38f, 0);
  EXPECT_TRUE(far->containsPointSwept(Vector3(0, 0, 0), 0));
  EXPECT_FALSE(far->containsPointSwept(Vector3(1.0e20f, 0, 0), 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto lost = sphereAt(nan, 0, 1, 0, 0);
  EXPECT_FALSE(lost->containsPointSwept(Vector3(0, 0, 0), 0));
  EXPECT_FALSE(lost->intersectsSphereSwept(*sphereAt(0, 0, 1, 0, 0)));
}

TEST(HitSphere, BeamHitsWithDistanceAndDeflection) {
  auto s = sphereAt(100, 0, 10, 100, 0);
  float distance = -1, angle = -1;
  // Straight through the centre: stops at the near surface and comes straight back.
  ASSERT_TRUE(s->intersectsBeam(Vector3(0, 0, 0), 0, 500, 2, &distance, &angle));
  EXPECT_FLOAT_EQ(distance, 90);
  EXPECT_FLOAT_EQ(angle, PI);
  // Grazing: turned by up to a quarter turn, the way of the side it grazes.
  ASSERT_TRUE(s->intersectsBeam(Vector3(0, -10, 0), 0, 500, 2, &distance, &angle));
  EXPECT_FLOAT_EQ(distance, 100);
  EXPECT_NEAR(angle, PI + PI / 2, 1e-5);
  ASSERT_TRUE(s->intersectsBeam(Vector3(0, 5, 0), 0, 500, 2, &distance, &angle));
  EXPECT_NEAR(angle, PI - 0.25f * PI / 2, 1e-5);
  // Origin inside the sphere: distance 0, back through the origin.
  ASSERT_TRUE(s->intersectsBeam(Vector3(95, 5, 0), 2.0f, 500, 2, &distance, &angle));
  EXPECT_EQ(distance, 0);
  EXPECT_NEAR(angle, std::atan2(-5.0f, 5.0f) + PI, 1e-5);
  // Misses: behind, beside, beyond the length.
  EXPECT_FALSE(s->intersectsBeam(Vector3(200, 0, 0), 0, 500, 2, nullptr, nullptr));
  EXPECT_FALSE(s->intersectsBeam(Vector3(0, 12, 0), 0, 500, 2, nullptr, nullptr));
  EXPECT_FALSE(s->intersectsBeam(Vector3(0, 0, 0), 0, 89, 2, nullptr, nullptr));
  // Near the far end the distance decides, and only when it is asked for.
  EXPECT_TRUE(s->intersectsBeam(Vector3(0, 9, 0), 0, 95, 2, nullptr, nullptr));
  EXPECT_FALSE(s->intersectsBeam(Vector3(0, 9, 0), 0, 95, 2, &distance, nullptr));
}

TEST(HitSphere, ConeHitsInsideAndWhenCrossingTheAxis) {
  auto s = sphereAt(100, 30, 5, 100, 30);
  EXPECT_TRUE(s->intersectsCone(Vector3(0, 0, 0), 0, 0.6f, false));    // sin(0.3) x 100 = 29.6 > 25
  EXPECT_FALSE(s->intersectsCone(Vector3(0, 0, 0), 0, 0.4f, false));   // 19.9 < 25
  EXPECT_FALSE(s->intersectsCone(Vector3(0, 0, 0), PI, 3.0f, false));  // behind the apex
  // Fast: from above the axis to below it between two updates, outside the cone both times.
  auto fast = sphereAt(100, -40, 5, 100, 40);
  EXPECT_FALSE(fast->intersectsCone(Vector3(0, 0, 0), 0, 0.2f, false));
  EXPECT_TRUE(fast->intersectsCone(Vector3(0, 0, 0), 0, 0.2f, true));
  auto sameSide = sphereAt(100, -40, 5, 100, -60);
  EXPECT_FALSE(sameSide->intersectsCone(Vector3(0, 0, 0), 0, 0.2f, true));
}

TEST(HitSphere, FollowsItsOwnerAndForwardsHitsToIt) {
  Target owner;
  auto* s = new HitSphere();
  owner.shapes.append(s);
  s->parentObject.set(&owner);
  s->offset = Vector3(10, 0, 0);
  Vector3 turn(0, 0, PI / 2);
  Vector3 at(100, 50, 0);
  owner.setTransform(nullptr, &at, &turn, nullptr);
  EXPECT_NEAR(s->position.x, 100, 1e-4);
  EXPECT_NEAR(s->position.y, 60, 1e-4);
  Vector3 next(200, 50, 0);
  owner.setTransform(nullptr, &next, nullptr, nullptr);
  EXPECT_NEAR(s->previousPosition.x, 100, 1e-4);
  EXPECT_NEAR(s->position.x, 200, 1e-4);
  KezBase attacker;
  EXPECT_EQ(s->forwardHit(&attacker, 300, 4, 7, 8, 9), 150);
  EXPECT_EQ(owner.lastAttacker, &attacker);
  EXPECT_EQ(owner.lastDamage, 300);
  EXPECT_EQ(owner.lastKind, 4);
  EXPECT_EQ(owner.lastX, 7);
  EXPECT_EQ(owner.lastShape, s);
  HitSphere alone;
  EXPECT_EQ(alone.forwardHit(&attacker, 300, 4, 0, 0, 0), 0);
}

TEST(HitSphere, ReplicationRefusesWhatWouldBreakTheWorld) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  // The server's ship sphere as a client holds it.
  HitSphere* onServer = w.ship(w.server())->firstShape();
  HitSphere* onClient = w.ship(w.client())->firstShape();
  ASSERT_TRUE(onServer && onClient);
  EXPECT_TRUE(onClient->bPrimary);
  EXPECT_EQ(onClient->radius, PlayerObject::SPHERE_RADIUS);
  EXPECT_EQ(onClient->getOwnerObject(), w.ship(w.client()));

  auto image = [&](float factor, bool children) {
    Packet p(256);
    w.as(w.server(), [&] {
      bool hasChildren = children;
      p.doBool(&hasChildren);
      if (children) {
        KezBase* c = w.ship(w.server());
        p.doPointer2(&c);
        KezBase* end = nullptr;
        p.doPointer2(&end);
      }
      KezBase* owner = w.ship(w.server());
      p.doPointer2(&owner);
      bool flag = true;
      p.doBool(&flag);
      p.doBool(&flag);
      Vector3 v(1, 2, 0);
      p.doVector2(&v);
      float r = 3;
      p.doFloat16(&r);
      double f = factor;
      p.doFloat32(&f);
      p.doVector2(&v);
    });
    return std::unique_ptr<Packet>(Packet::fromBytes(p.buffer, p.size()));
  };
  struct Case {
    float factor;
    bool children;
    bool taken;
  } cases[] = {
      {0.5f, false, true},
      {std::numeric_limits<float>::infinity(), false, false},
      {std::numeric_limits<float>::quiet_NaN(), false, false},
      {0.5f, true, false},  // a sphere holds no children (not even its own ship)
  };
  for (const Case& c : cases) {
    HitSphere copy;
    std::unique_ptr<Packet> in = image(c.factor, c.children);
    w.as(w.client(), [&] { copy.serialize(*in); });
    EXPECT_EQ(!in->failed(), c.taken) << c.factor << " " << c.children;
    if (c.taken) {
      EXPECT_EQ(copy.damageFactor, 0.5f);
      EXPECT_EQ(copy.radius, 3);
      EXPECT_EQ(copy.previousPosition, copy.position);
    }
    EXPECT_EQ(copy.firstChild, nullptr);
  }
}
