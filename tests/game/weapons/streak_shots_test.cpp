// Streak shots: the strike on the server (first shape in the layer's order,
// cut at the point of contact, removed once the tail has passed), the clip
// quad's stretch of the sprite on clients, the thick laser against the
// players' ships, and the copy a late joiner gets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "StaticTarget.h"
#include "engine/GameServices.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/weapons/BulletGatling.h"
#include "game/weapons/BulletGatling1.h"
#include "game/weapons/BulletGatling2.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/ClipQuad.h"
#include "game/weapons/Flare.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {

template <class T>
T* streak(EngineShotGame& w, float x, float y, float angle, float speed, bool owned = true) {
  T* shot = nullptr;
  w.as(w.server(), [&] {
    shot = new T();
    w.server()->registerObject(shot, 0);
    shot->launch(owned ? w.player(w.server()) : nullptr, x, y, 0.0f, angle, speed);
    shot->netActivate();
    w.layer(w.server(), owned ? GameController::PLAYER_SHOT_LAYER : GameController::ENEMY_SHOT_LAYER)
        ->netAddChild(shot);
  });
  return shot;
}

// Every cut as each role saw it.
struct Cuts {
  Cuts() {
    seen().clear();
    BulletGatlingBase::cutSet = [](BulletGatlingBase* s, float d) { seen().push_back({global->netRole, s, d}); };
  }
  ~Cuts() { BulletGatlingBase::cutSet = nullptr; }
  struct Cut {
    NetRole* role;
    BulletGatlingBase* shot;
    float distance;
  };
  static std::vector<Cut>& seen() {
    static std::vector<Cut> all;
    return all;
  }
};
}  // namespace

TEST(StreakShots, ConstructedValues) {
  struct Case {
    std::function<BulletGatlingBase*()> make;
    const char* key;
    int32_t kind, damage;
    float widthScale;
    uint8_t clipTail;
  } cases[] = {
      {[] { return new BulletGatling(); }, "_14543c6e", 2, 50, 0.5f, 0},
      {[] { return new BulletGatling1(); }, "_9edbca60", 2, 75, 0.85f, 0},
      {[] { return new BulletGatling2(); }, "_9edbca61", 2, 125, 1.0f, 0},
      {[] { return new BulletThickLaser(); }, "_4f88f772", 0, 1, 1.0f, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<BulletGatlingBase> b(c.make());
    EXPECT_EQ(b->getClassInfo()->name, c.key);
    EXPECT_EQ(b->kind, c.kind) << c.key;
    EXPECT_EQ(b->damage, c.damage) << c.key;
    EXPECT_EQ(b->widthScale, c.widthScale) << c.key;
    EXPECT_EQ(b->clipTail, c.clipTail) << c.key;
    EXPECT_EQ(b->clipHead, 1);
    EXPECT_EQ(b->diesOnImpact, 0);
    EXPECT_EQ(b->cutDistance, 100000.0f);
    EXPECT_EQ(b->lengthFactor, 0.8f);
  }
}

TEST(StreakShots, AStrikeInTheFirstTickIsCutRightAndRemovedOnlyAfterItsWholeLength) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  Cuts cuts;
  // The sphere's near edge 10 ahead of the muzzle: the first tick's 15 units
  // of flight reach it.
  StaticTarget* target = StaticTarget::placeEverywhere(w.game, 0, 20, 10);
  ASSERT_NE(target, nullptr);
  BulletGatling* shot = streak<BulletGatling>(w, 0, 0, HALF_PI, 1000.0f);
  const float len = shot->length();
  ASSERT_EQ(len, 32.0f);
  const int32_t id = shot->objectUID;
  int ticks = 0;
  while (w.server()->lookupObject(id) && ticks < 20) {
    w.game.frame();
    ++ticks;
    if (ticks == 1) {
      // Struck in the first tick, with the ray as long as the flight.
      ASSERT_EQ(target->hits.size(), 1u);
      EXPECT_EQ(shot->cut, 1);
      EXPECT_NEAR(shot->cutDistance, 10.0f, 0.05f);
      EXPECT_NEAR(target->hits[0].at.y, 10.0f, 0.05f);
      EXPECT_EQ(target->hits[0].damage, 50);
      EXPECT_EQ(target->hits[0].kindMask, 2);
    }
  }
  // Removed in the tick after the tail passed 10 + 32: travelled 45 > 42.
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(target->hits.size(), 1u);
  w.game.frame();
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  // The cut runs everywhere with the server's distance.
  ASSERT_EQ(cuts.seen().size(), 2u);
  EXPECT_EQ(cuts.seen()[0].role, w.server());
  EXPECT_EQ(cuts.seen()[1].role, w.client());
  EXPECT_EQ(cuts.seen()[1].distance, cuts.seen()[0].distance);
  EXPECT_EQ(w.stats(w.client()).shotsImpacted, 1);
  EXPECT_EQ(w.stats(w.client()).shotsFired, 1);
}

TEST(StreakShots, TheFirstShapeInTheLayersOrderWinsEvenWhenAnotherIsNearer) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  Cuts cuts;
  StaticTarget* far = StaticTarget::placeEverywhere(w.game, 0, 108, 4);
  StaticTarget* near = StaticTarget::placeEverywhere(w.game, 0, 100, 4);
  ASSERT_TRUE(far && near);
  // Tick 1: the head at 95, the ray from 80 touches neither. Tick 2: the head
  // at 110, the ray from 84.4 (0.8 of 32) touches both.
  BulletGatling2* shot = streak<BulletGatling2>(w, 0, 80, HALF_PI, 1000.0f);
  w.game.frame();
  EXPECT_EQ(shot->cut, 0);
  w.game.frame();
  EXPECT_EQ(near->hits.size(), 0u);
  ASSERT_EQ(far->hits.size(), 1u);
  EXPECT_NEAR(far->hits[0].at.y, 104.0f, 0.05f);
  // travelled - L + d = 30 - 25.6 + 19.6.
  EXPECT_NEAR(shot->cutDistance, 24.0f, 0.05f);
  // No second strike while it flies on through the nearer one.
  w.game.runFrames(3);
  EXPECT_EQ(near->hits.size() + far->hits.size(), 1u);
}

TEST(StreakShots, TheClipQuadShowsAStretchOfTheSource) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  auto* source = dynamic_cast<Quad*>(GameObject::findSkin("bulletGatling:1"));
  ASSERT_NE(source, nullptr);
  ClipQuad q;
  q.setSource(source);
  EXPECT_EQ(q.width, 32.0f);
  EXPECT_EQ(q.origin.x, 16.0f);
  const Vertex* s = source->vertices.vertexData;
  const float uLeft = s[0].u, uRight = s[1].u;
  struct Case {
    float tail, head;
    float tailX, headX;  // cut into [0, 32] from the left
  } cases[] = {
      {0, 0, 0, 32},      // the whole source
      {8, 4, 8, 28},      // 8 off the tail, 4 off the head
      {-5, -5, 0, 32},    // clamped
      {40, 40, 32, 0},    // nothing left of either end
  };
  for (const Case& c : cases) {
    q.setFraction(c.tail, c.head);
    const Vertex* v = q.vertices.vertexData;
    for (int row = 0; row < 2; ++row) {
      SCOPED_TRACE(c.tail);
      EXPECT_FLOAT_EQ(v[2 * row].x, -16 + c.tailX);
      EXPECT_FLOAT_EQ(v[2 * row + 1].x, -16 + c.headX);
      EXPECT_FLOAT_EQ(v[2 * row].u, uLeft + (uRight - uLeft) * c.tailX / 32);
      EXPECT_FLOAT_EQ(v[2 * row + 1].u, uLeft + (uRight - uLeft) * c.headX / 32);
      EXPECT_EQ(v[2 * row].y, s[2 * row].y);
      EXPECT_EQ(v[2 * row].v, s[2 * row].v);
    }
  }
  // A source of no width cuts nothing and makes no number out of nothing.
  Quad flat;
  flat.texture = source->texture;
  flat.build(0.0f, 8.0f);
  ClipQuad z;
  z.source = &flat;
  z.setFraction(3, 3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::isfinite(z.vertices.vertexData[i].x));
    EXPECT_TRUE(std::isfinite(z.vertices.vertexData[i].u));
  }
}

TEST(StreakShots, ClientsGrowTheThickLaserOutOfTheMuzzleAndShowGatlingShotsWhole) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  BulletThickLaser* laser = streak<BulletThickLaser>(w, -100, -200, HALF_PI, 600.0f, false);
  BulletGatling* gun = streak<BulletGatling>(w, 100, -200, HALF_PI, 1000.0f);
  w.game.frame();
  w.game.frame();
  auto* laserCopy = w.on(w.client(), static_cast<Bullet*>(laser));
  auto* gunCopy = w.on(w.client(), static_cast<Bullet*>(gun));
  ASSERT_TRUE(laserCopy && gunCopy);
  auto* l = static_cast<BulletThickLaser*>(laserCopy);
  const Vertex* lv = l->clip()->vertices.vertexData;
  // 256 long: only what has come out of the muzzle shows, behind the head.
  EXPECT_GT(l->travelled, 10.0f);
  EXPECT_NEAR(lv[0].x, 128 - l->travelled, 1e-3);
  EXPECT_FLOAT_EQ(lv[1].x, 128);
  const Vertex* gv = static_cast<BulletGatling*>(gunCopy)->clip()->vertices.vertexData;
  EXPECT_FLOAT_EQ(gv[0].x, -16);
  EXPECT_FLOAT_EQ(gv[1].x, 16);
}

TEST(StreakShots, TheThickLaserStrikesTheShipWithOneOfKindZero) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  setDetailLevelOption(0);
  PlayerObject* ship = w.ship(w.server());
  static std::vector<std::pair<NetRole*, HitSphere*>> struck;
  struck.clear();
  Bullet::shotImpact = [](Bullet*, HitSphere* s, float, float, float) { struck.push_back({global->netRole, s}); };
  BulletThickLaser* laser = streak<BulletThickLaser>(w, ship->position.x, ship->position.y + 150, -HALF_PI, 600.0f,
                                                     false);
  EXPECT_EQ(laser->playerShot, 0);
  for (int i = 0; i < 40 && struck.empty(); ++i) w.game.frame();
  w.game.frame();
  Bullet::shotImpact = nullptr;
  ASSERT_EQ(struck.size(), 2u);
  EXPECT_EQ(struck[0].first, w.server());
  ASSERT_NE(struck[0].second, nullptr);
  EXPECT_EQ(struck[0].second->getOwnerObject(), ship);
  EXPECT_EQ(laser->damage, 1);
  EXPECT_EQ(laser->kind, 0);
  // The green flash on the client, even at detail 0.
  Flare* flash = nullptr;
  for (KezBase* c = w.layer(w.client(), GameController::EFFECT_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
    if (auto* f = dynamic_cast<Flare*>(c); f && f->colour == 0xFF00FF00u) flash = f;
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->rate, 0.75);
}

TEST(StreakShots, ALateJoinerGetsTheStreakAsItFlies) {
  EngineShotGame w(EngineShotGame::engineOptions(1, 2));
  ASSERT_TRUE(w.flying);
  BulletThickLaser* laser = streak<BulletThickLaser>(w, 200, -280, HALF_PI, 100.0f, false);
  w.game.runFrames(20);
  Client* late = nullptr;
  BulletThickLaser* copy = w.joinLate(&late, laser);
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->travelled, laser->travelled, 1.0);
  EXPECT_NEAR(copy->speed, 100.0f, 0.1);
  EXPECT_NEAR(copy->velocity.y, laser->velocity.y, 0.1);
  w.game.runFrames(5);
  EXPECT_NEAR(copy->travelled, laser->travelled, 1.0);
  EXPECT_NEAR(copy->position.y, laser->position.y, 1.0);
}
