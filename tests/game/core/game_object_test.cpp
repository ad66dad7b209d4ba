// World objects: points by difficulty, the transform and heading as they
// replicate, the owner, state changes that reach every machine, and the
// collision pass against the hostile shape layer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/core/GameObject.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/HitSphere.h"
#include "game/net/Packet.h"
#include "support/WorldGame.h"

namespace {
// A world object that records its collisions and state entries, per machine.
class Probe : public GameObject {
  KEZ_DECLARE_CLASS(Probe)
 public:
  void onCollision(HitSphere* own, HitSphere* other) override { collisions.push_back({own, other}); }
  void onStateEntered() override { entered.push_back(state); }
  std::vector<std::pair<HitSphere*, HitSphere*>> collisions;
  std::vector<int32_t> entered;
};
KEZ_IMPLEMENT_CLASS(Probe, "~WorldProbe", GameObject);

struct ProbeWorld : WorldGame {
  // A probe with a sphere of radius r at each of `offsets`, at (x, y), in the
  // server's world (every machine gets it).
  Probe* probe(float x, float y, std::vector<Vector3> offsets, float r) {
    Probe* p = nullptr;
    std::vector<HitSphere*> spheres;
    as(server(), [&] {
      p = new Probe();
      server()->registerObject(p, 0);
      p->netActivate();
      server()->root->netAddChild(p);
      for (const Vector3& at : offsets) {
        auto* s = new HitSphere();
        server()->registerObject(s, 0);
        s->configure(p, at, r);
        spheres.push_back(s);
      }
    });
    game.frame();
    // The shape list is filled on every machine, as code that runs everywhere does.
    for (NetRole* role : game.roles()) {
      auto* local = dynamic_cast<Probe*>(role->lookupObject(p->objectUID));
      for (HitSphere* s : spheres) local->shapes.addChild(role->lookupObject(s->objectUID));
    }
    for (NetRole* role : game.roles()) {
      auto* local = dynamic_cast<Probe*>(role->lookupObject(p->objectUID));
      Vector3 where(x, y, 0);
      local->setTransform(nullptr, &where, nullptr, nullptr);
      local->setTransform(nullptr, &where, nullptr, nullptr);  // no sweep from the origin
    }
    return p;
  }
  template <class T>
  T* onClient(T* o) {
    return dynamic_cast<T*>(client()->lookupObject(o->objectUID));
  }
};
}  // namespace

TEST(GameObject, PointsGrowWithTheDifficulty) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  ASSERT_NE(gc, nullptr);
  GameObject o;
  o.basePoints = 100;
  struct Case {
    int32_t difficulty, points;
  } cases[] = {{0, 100}, {1, 300}, {2, 900}, {7, 900}, {-3, 100}};  // out of range: held to 0..2
  for (const Case& c : cases) {
    gc->difficulty = c.difficulty;
    w.as(w.server(), [&] { EXPECT_EQ(o.calcPoints(), c.points) << c.difficulty; });
  }
  o.basePoints = 1000000000;
  gc->difficulty = 2;
  w.as(w.server(), [&] { EXPECT_EQ(o.calcPoints(), INT32_MAX); });
}

TEST(GameObject, ReadingPlacesTheObjectFlatAndFollowsItsHeading) {
  ProbeWorld w;
  ASSERT_TRUE(w.started);
  Probe* p = w.probe(0, 0, {}, 1);
  // What a sender with a tilted, deep object writes.
  p->position = Vector3(12, -34, 56);
  p->rotation = Vector3(0.5f, 0.25f, 1.5f);
  p->scale = Vector3(2, 3, 4);
  p->heading = 0;
  p->bCollisionExempt = 1;
  Packet out(256);
  w.as(w.server(), [&] { p->serialize(out); });
  std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
  Probe* copy = w.onClient(p);
  ASSERT_NE(copy, nullptr);
  copy->headingDir = Vector3(9, 9, 9);
  w.as(w.client(), [&] { copy->serialize(*in); });
  ASSERT_FALSE(in->failed());
  EXPECT_EQ(copy->position, Vector3(12, -34, 0));
  EXPECT_EQ(copy->rotation.x, 0);
  EXPECT_EQ(copy->rotation.y, 0);
  EXPECT_NEAR(copy->rotation.z, 1.5f, 1e-3);
  EXPECT_EQ(copy->scale, Vector3(2, 3, 1));
  EXPECT_EQ(copy->headingDir, Vector3(1, 0, 0));
  EXPECT_EQ(copy->bCollisionExempt, 1);
  EXPECT_NEAR(copy->worldMatrix.m[3][0], 12, 1e-4);  // the transform was rebuilt
}

TEST(GameObject, OwnerIsAWeakReferenceAndGetOwnerNeedsOne) {
  ProbeWorld w;
  ASSERT_TRUE(w.started);
  Probe* p = w.probe(0, 0, {}, 1);
  PlayerInfo* player = w.player(w.server());
  w.as(w.server(), [&] { p->setOwner(player); });
  w.game.frame();
  EXPECT_EQ(p->getOwner(), player);
  EXPECT_EQ(w.onClient(p)->owner.get(), w.player(w.client()));
  Probe alone;
  EXPECT_DEATH(alone.getOwner(), "owner2!=NULL");
}

TEST(GameObject, StateChangesOnTheServerAreEnteredOnEveryMachine) {
  ProbeWorld w;
  ASSERT_TRUE(w.started);
  Probe* p = w.probe(0, 0, {}, 1);
  w.game.frame();
  w.as(w.server(), [&] { p->netSetState(6, 0.5); });
  Probe* copy = w.onClient(p);
  for (int i = 0; i < 20; ++i) w.game.frame();
  EXPECT_TRUE(p->entered.empty());
  EXPECT_TRUE(copy->entered.empty());
  for (int i = 0; i < 25; ++i) w.game.frame();
  EXPECT_EQ(p->entered, std::vector<int32_t>{6});
  EXPECT_EQ(copy->entered, std::vector<int32_t>{6});
  EXPECT_EQ(copy->state, 6);
}

TEST(GameObject, EachOwnShapeReportsItsFirstContactOnce) {
  ProbeWorld w;
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  // Two own spheres over one enemy sphere: two contacts. One own sphere over
  // two enemy spheres: one contact, with the first of them.
  Probe* twoShapes = w.probe(0, 0, {Vector3(-2, 0, 0), Vector3(2, 0, 0)}, 5);
  Probe* enemy = w.probe(0, 0, {Vector3(0, 0, 0)}, 5);
  Probe* oneShape = w.probe(100, 0, {Vector3(0, 0, 0)}, 5);
  Probe* pair = w.probe(100, 0, {Vector3(-3, 0, 0), Vector3(3, 0, 0)}, 5);
  Probe* exempt = w.probe(200, 0, {Vector3(0, 0, 0)}, 5);
  Probe* lone = w.probe(200, 0, {Vector3(0, 0, 0)}, 5);
  w.game.frame();
  for (NetRole* r : w.game.roles()) {
    GameController* c = w.controller(r);
    w.as(r, [&] {
      for (Probe* p : {enemy, pair, exempt}) {
        auto* local = dynamic_cast<Probe*>(r->lookupObject(p->objectUID));
        local->createShapeProxies(&c->enemyTargets);
      }
    });
  }
  w.as(w.server(), [&] { exempt->netSetFlag(1); });
  w.as(w.server(), [&] {
    for (Probe* p : {twoShapes, oneShape, lone}) p->checkPlayerCollisions();
  });
  w.game.frame();
  EXPECT_EQ(twoShapes->collisions.size(), 2u);
  ASSERT_EQ(oneShape->collisions.size(), 1u);
  EXPECT_EQ(oneShape->collisions[0].second, pair->firstShape());
  EXPECT_TRUE(lone->collisions.empty());
  // The calls ran on the client too, with the client's own spheres.
  Probe* copy = w.onClient(twoShapes);
  ASSERT_EQ(copy->collisions.size(), 2u);
  EXPECT_EQ(copy->collisions[0].first, copy->firstShape());
  EXPECT_EQ(copy->collisions[1].second, w.onClient(enemy)->firstShape());

  // Inactive or gone enemy shapes are skipped; the gone shape's proxy leaves the layer.
  w.as(w.server(), [&] { enemy->firstShape()->setActive(false); });
  w.as(w.server(), [&] { w.root(w.server())->destroyObject(pair); });
  size_t proxies = gc->enemyTargets.count();
  w.game.frame();
  EXPECT_EQ(gc->enemyTargets.count(), proxies - 2);
  w.as(w.server(), [&] {
    for (Probe* p : {twoShapes, oneShape}) p->checkPlayerCollisions();
  });
  w.game.frame();
  EXPECT_EQ(twoShapes->collisions.size(), 2u);
  EXPECT_EQ(oneShape->collisions.size(), 1u);
}
