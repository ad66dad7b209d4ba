// The lightning and plasma weapons: their arcs by level on every machine,
// switched on and off with the firing edges, and the strike on the server
// (the nearest shape in the cone within reach, setTarget only on a change,
// a shot counted per strike).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StaticTarget.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/net/RoleFlagScope.h"
#include "engine/Skin.h"
#include "engine/SoundChannel.h"
#include "game/weapons/BeamEffect.h"
#include "game/weapons/BulletArc.h"
#include "game/weapons/BulletLightning.h"
#include "game/weapons/BulletPlasma.h"
#include "game/weapons/LightningWeapon.h"
#include "game/weapons/PlasmaWeapon.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {
const char* const LIGHTNING = "_318f584c";
const char* const PLASMA = "_44e48566";

struct Arc {
  float dx, dy, heading;
  int32_t damage;
  float intensity;
};

std::vector<BulletArc*> arcsOf(Weapon* w) {
  std::vector<BulletArc*> all;
  for (KezBase* c = w ? w->firstKezChild() : nullptr; c; c = c->nextKezSibling())
    all.push_back(dynamic_cast<BulletArc*>(c));
  return all;
}

// Every setActive and setTarget as each role ran it.
struct ArcCalls {
  struct Call {
    NetRole* role;
    BulletArc* arc;
    bool active;
    HitSphere* shape;
  };
  ArcCalls() {
    actives().clear();
    targets().clear();
    BulletArc::activeSet = [](BulletArc* a, bool on) { actives().push_back({global->netRole, a, on, nullptr}); };
    BulletArc::targetSet = [](BulletArc* a, HitSphere* s) { targets().push_back({global->netRole, a, true, s}); };
  }
  ~ArcCalls() {
    BulletArc::activeSet = nullptr;
    BulletArc::targetSet = nullptr;
  }
  static std::vector<Call>& actives() {
    static std::vector<Call> all;
    return all;
  }
  static std::vector<Call>& targets() {
    static std::vector<Call> all;
    return all;
  }
  static size_t on(NetRole* r, std::vector<Call>& calls) {
    size_t n = 0;
    for (const Call& c : calls) n += c.role == r;
    return n;
  }
};

struct ArcGame : ShotGame {
  explicit ArcGame(int32_t type = Weapon::LIGHTNING) {
    if (!flying) return;
    as(server(), [&] { ship(server())->setWeapon(type, 0); });
    game.frame();
  }
  std::vector<BulletArc*> setLevelAndCheck(int32_t level, const char* key, float spread, const std::vector<Arc>& expected) {
    SCOPED_TRACE("level " + std::to_string(level));
    as(server(), [&] { weapon(server())->setLevel(level); });
    game.frame();
    const std::vector<BulletArc*> s = arcsOf(weapon(server())), c = arcsOf(weapon(client()));
    EXPECT_EQ(s.size(), expected.size());
    EXPECT_EQ(c.size(), s.size());
    for (size_t i = 0; i < s.size() && i < c.size() && i < expected.size(); ++i) {
      EXPECT_EQ(c[i]->objectUID, s[i]->objectUID);
      for (BulletArc* a : {s[i], c[i]}) {
        EXPECT_EQ(a->getClassInfo()->name, key) << i;
        EXPECT_EQ(a->position.x, expected[i].dx) << i;
        EXPECT_EQ(a->position.y, expected[i].dy) << i;
        EXPECT_NEAR(a->direction, expected[i].heading, 1e-3) << i;
        EXPECT_NEAR(a->spread, spread, 1e-3) << i;
        EXPECT_EQ(a->damage, expected[i].damage) << i;
        EXPECT_NEAR(a->intensity, expected[i].intensity, 1e-3) << i;
        EXPECT_EQ(a->active, 0);
      }
    }
    return s;
  }
  void serverCall(const std::function<void()>& fn) {
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      fn();
    });
  }
};

Arc centre(int32_t damage, float intensity) { return {0, 20, PI / 2, damage, intensity}; }
Arc pair(int side, int32_t damage, float intensity) {
  return {10.0f * float(side), 10, side > 0 ? 15 * PI / 32 : 17 * PI / 32, damage, intensity};
}
Arc wide(int side, int32_t damage, float intensity) {
  return {18.0f * float(side), -15, side > 0 ? 15 * PI / 32 : 17 * PI / 32, damage, intensity};
}

}  // namespace

TEST(ArcWeapons, LightningLevels) {
  ArcGame w(Weapon::LIGHTNING);
  ASSERT_TRUE(w.flying);
  EXPECT_EQ(w.weapon(w.server())->getClassInfo()->name, "_5a7f79ce");
  EXPECT_EQ(w.weapon(w.server())->repeatInterval, 0.2);
  EXPECT_EQ(w.weapon(w.server())->shotCost, 0.085f);
  EXPECT_EQ(arcsOf(w.weapon(w.server())).size(), 1u);  // the attachment's level 0
  const float s = PI / 16;
  const struct {
    int32_t level;
    std::vector<Arc> arcs;
  } cases[] = {
      {0, {centre(40, 0.5f)}},
      {1, {centre(90, 0.6f)}},
      {2, {centre(150, 0.7f)}},
      {3, {centre(220, 0.8f)}},
      {4, {centre(300, 0.9f)}},
      {5, {centre(390, 1.0f)}},
      {6, {pair(1, 245, 0.6f), pair(-1, 245, 0.6f)}},
      {7, {pair(1, 300, 0.7f), pair(-1, 300, 0.7f)}},
      {8, {pair(1, 360, 0.8f), pair(-1, 360, 0.8f)}},
      {9, {pair(1, 425, 0.9f), pair(-1, 425, 0.9f)}},
      {10, {pair(1, 495, 1.0f), pair(-1, 495, 1.0f)}},
      {19, {pair(1, 495, 1.0f), pair(-1, 495, 1.0f)}},
      {20, {centre(500, 1.0f), wide(1, 500, 1.0f), wide(-1, 500, 1.0f)}},
      {-1, {}},
  };
  for (const auto& c : cases) w.setLevelAndCheck(c.level, LIGHTNING, s, c.arcs);
  // The same level again: new arcs, the old ones gone everywhere.
  const int32_t before = w.setLevelAndCheck(5, LIGHTNING, s, {centre(390, 1.0f)})[0]->objectUID;
  const int32_t after = w.setLevelAndCheck(5, LIGHTNING, s, {centre(390, 1.0f)})[0]->objectUID;
  EXPECT_NE(after, before);
  EXPECT_EQ(w.client()->lookupObject(before), nullptr);
}

TEST(ArcWeapons, PlasmaLevels) {
  ArcGame w(Weapon::PLASMA);
  ASSERT_TRUE(w.flying);
  EXPECT_EQ(w.weapon(w.server())->getClassInfo()->name, "_05424628");
  EXPECT_EQ(w.weapon(w.server())->shotCost, 0.13f);
  const struct {
    int32_t level;
    int32_t damage;
    float intensity;
  } cases[] = {{0, 200, 0.3f}, {1, 400, 0.4f}, {5, 900, 0.75f}, {9, 1300, 0.95f},
               {10, 1400, 1.0f}, {19, 1400, 1.0f}, {20, 1600, 1.25f}};
  for (const auto& c : cases) w.setLevelAndCheck(c.level, PLASMA, PI / 8, {centre(c.damage, c.intensity)});
  for (BulletArc* a : arcsOf(w.weapon(w.server()))) EXPECT_EQ(a->kind, 8);
}

TEST(ArcWeapons, TheFiringEdgesSwitchEveryArcOnceEverywhere) {
  ArcGame w(Weapon::LIGHTNING);
  ASSERT_TRUE(w.flying);
  const std::vector<BulletArc*> arcs =
      w.setLevelAndCheck(20, LIGHTNING, PI / 16, {centre(500, 1.0f), wide(1, 500, 1.0f), wide(-1, 500, 1.0f)});
  ArcCalls calls;
  // A held button: the fresh press starts firing and shoots.
  w.player(w.client())->bFireHeld = 1;
  for (int i = 0; i < 5 && ArcCalls::on(w.server(), ArcCalls::actives()) == 0; ++i) {
    w.player(w.client())->bFireHeld = 1;
    w.game.frame();
  }
  w.player(w.client())->bFireHeld = 1;
  w.game.frame();
  ASSERT_EQ(ArcCalls::on(w.server(), ArcCalls::actives()), 3u);
  ASSERT_EQ(ArcCalls::on(w.client(), ArcCalls::actives()), 3u);
  std::vector<BulletArc*> order;
  for (const auto& c : ArcCalls::actives())
    if (c.role == w.server()) {
      EXPECT_TRUE(c.active);
      order.push_back(c.arc);
    }
  EXPECT_EQ(order, arcs);
  for (BulletArc* a : arcsOf(w.weapon(w.client()))) EXPECT_EQ(a->active, 1);
  // Held on: no more edges.
  for (int i = 0; i < 20; ++i) {
    w.player(w.client())->bFireHeld = 1;
    w.game.frame();
  }
  EXPECT_EQ(ArcCalls::on(w.server(), ArcCalls::actives()), 3u);
  // Released: each arc off once, everywhere.
  w.game.runFrames(3);
  EXPECT_EQ(ArcCalls::on(w.server(), ArcCalls::actives()), 6u);
  EXPECT_EQ(ArcCalls::on(w.client(), ArcCalls::actives()), 6u);
  for (BulletArc* a : arcsOf(w.weapon(w.client()))) EXPECT_EQ(a->active, 0);
}

TEST(ArcWeapons, AStrikeTakesTheNearestShapeInTheConeWithinReach) {
  ArcGame w(Weapon::LIGHTNING);
  ASSERT_TRUE(w.flying);
  ArcCalls calls;
  BulletArc* arc = arcsOf(w.weapon(w.server()))[0];
  ASSERT_NE(arc, nullptr);
  const Vector3 p = arc->origin(*w.ship(w.server()));
  const int32_t id = arc->objectUID;
  auto clientArc = [&] { return dynamic_cast<BulletArc*>(w.client()->lookupObject(id)); };
  StaticTarget* far = StaticTarget::placeEverywhere(w.game, p.x, p.y + 200, 10);
  StaticTarget* near = StaticTarget::placeEverywhere(w.game, p.x + 3, p.y + 100, 10);
  StaticTarget* twin = StaticTarget::placeEverywhere(w.game, p.x + 3, p.y + 100, 10);
  // Outside the cone (pi/16 wide) though nearer.
  StaticTarget* aside = StaticTarget::placeEverywhere(w.game, p.x + 40, p.y + 50, 10);
  ASSERT_TRUE(far && near && twin && aside);
  w.game.frame();

  // Without anything switched on a strike still hits and sets the target.
  int32_t fired = w.stats(w.server()).shotsFired;
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(w.stats(w.server()).shotsFired, fired + 1);
  ASSERT_EQ(near->hits.size(), 1u);  // the nearest; the twin at the same distance comes later
  EXPECT_EQ(twin->hits.size(), 0u);
  EXPECT_EQ(far->hits.size() + aside->hits.size(), 0u);
  EXPECT_EQ(near->hits[0].damage, 40);
  EXPECT_EQ(near->hits[0].kindMask, 4);
  // On the surface, on the line from the origin to the centre.
  const float a = std::atan2(100.0f, 3.0f);
  const float d = std::sqrt(3.0f * 3.0f + 100.0f * 100.0f) - 10.0f;
  // (The point travels as 16-bit floats.)
  EXPECT_NEAR(near->hits[0].at.x, p.x + d * std::cos(a), 0.05f);
  EXPECT_NEAR(near->hits[0].at.y, p.y + d * std::sin(a), 0.05f);
  EXPECT_EQ(w.ship(w.server())->thrust, -8.0f);
  EXPECT_EQ(ArcCalls::on(w.server(), ArcCalls::targets()), 1u);
  EXPECT_EQ(arc->targetShape(), near->sphere());
  EXPECT_EQ(arc->active, 1);
  w.game.frame();
  EXPECT_EQ(clientArc()->targetShape(), w.client()->lookupObject(near->sphere()->objectUID));
  EXPECT_EQ(w.stats(w.client()).shotsImpacted, 1);

  // The same target again: no setTarget.
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(near->hits.size(), 2u);
  EXPECT_EQ(ArcCalls::on(w.server(), ArcCalls::targets()), 1u);

  // Released: the target is cleared everywhere, so the next strike sends
  // setTarget again for the same shape.
  w.serverCall([&] { w.weapon(w.server())->stopFiring(); });
  w.game.frame();
  EXPECT_EQ(arc->targetShape(), nullptr);
  EXPECT_EQ(clientArc()->targetShape(), nullptr);
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(ArcCalls::on(w.server(), ArcCalls::targets()), 2u);

  // The surface exactly at the reach (half the field's height less the
  // origin's y): not struck, and the target is cleared.
  HitSphere* s = near->sphere();
  // The recoil has moved the ship since: the origin as it is now.
  const Vector3 q = arc->origin(*w.ship(w.server()));
  const float reach = 300.0f - q.y;
  for (StaticTarget* t : {far, twin, aside}) t->sphere()->bActive = 0;
  s->position = Vector3(q.x, q.y + 600.0f, q.z);
  const float centreDistance = std::sqrt((s->position.y - q.y) * (s->position.y - q.y));
  s->radius = centreDistance - reach;
  ASSERT_EQ(centreDistance - s->radius, reach);
  const size_t hits = near->hits.size();
  fired = w.stats(w.server()).shotsFired;
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(near->hits.size(), hits);
  EXPECT_EQ(arc->targetShape(), nullptr);
  EXPECT_EQ(ArcCalls::on(w.server(), ArcCalls::targets()), 3u);
  EXPECT_EQ(w.stats(w.server()).shotsFired, fired + 1);
  // A hair nearer: struck.
  s->radius = s->radius + 0.5f;
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(near->hits.size(), hits + 1);

  // A shape exactly on the cone's edge is outside: with the axis along x,
  // one beside the origin whose surface touches the axis.
  arc->direction = 0.0f;
  s->position = Vector3(q.x, q.y + 30.0f, q.z);
  // Its distance across the axis as the cone test takes it.
  const Vector3 off = s->position - q;
  const float across = std::fabs(vec3Dot(off, Vector3(std::cos(0.0f + 1.5707964f), std::sin(0.0f + 1.5707964f), 0.0f)));
  s->radius = across;
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(near->hits.size(), hits + 1);
  EXPECT_EQ(arc->targetShape(), nullptr);
  s->radius = across + 0.5f;
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(near->hits.size(), hits + 2);
}

TEST(ArcWeapons, AWeaponWithoutArcsStillKicksTheShip) {
  ArcGame w(Weapon::PLASMA);
  ASSERT_TRUE(w.flying);
  w.setLevelAndCheck(-1, PLASMA, 0, {});
  const int32_t fired = w.stats(w.server()).shotsFired;
  w.serverCall([&] { w.weapon(w.server())->fire(); });
  EXPECT_EQ(w.ship(w.server())->thrust, -8.0f);
  EXPECT_EQ(w.stats(w.server()).shotsFired, fired);
}

TEST(ArcWeapons, ClientsDrawTheArcToItsTargetOrStraightAheadAndPlayItsLoop) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  w.as(w.server(), [&] { w.ship(w.server())->setWeapon(Weapon::LIGHTNING, 6); });
  w.game.frame();
  const Vector3 ship = w.ship(w.server())->position;
  // Straight ahead of the ship, inside both arcs' cones.
  StaticTarget* target = StaticTarget::placeEverywhere(w.game, ship.x, ship.y + 200, 24);
  ASSERT_NE(target, nullptr);
  w.game.frame();
  std::vector<BulletArc*> arcs = arcsOf(w.weapon(w.client()));
  ASSERT_EQ(arcs.size(), 2u);
  for (BulletArc* a : arcs) {
    ASSERT_NE(a->beam(), nullptr);
    ASSERT_NE(a->originFlare(), nullptr);
    ASSERT_NE(a->hitFlare(), nullptr);
    EXPECT_EQ(a->hitFlare()->colour, 0xFFFFFFFFu);
    EXPECT_EQ(a->missSound, GameObject::findSound("lightningMiss"));
    EXPECT_EQ(a->hitSound, GameObject::findSound("lightningHit"));
  }
  for (BulletArc* a : arcsOf(w.weapon(w.server()))) EXPECT_EQ(a->beam(), nullptr);  // no visuals on the server
  // Switched off: beam and flares hidden, no loop.
  w.game.frame();
  for (BulletArc* a : arcs) {
    EXPECT_EQ(a->beam()->bHidden, 1);
    EXPECT_EQ(a->originFlare()->bHidden, 1);
    EXPECT_EQ(a->hitFlare()->bHidden, 1);
    EXPECT_EQ(a->sound.getSound(), nullptr);
  }
  // On, and a strike: both hold the target.
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    w.weapon(w.server())->startFiring();
    w.weapon(w.server())->fire();
  });
  for (int f = 0; f < 12; ++f) {
    w.game.frame();
    HitSphere* shape = dynamic_cast<HitSphere*>(w.client()->lookupObject(target->sphere()->objectUID));
    for (BulletArc* a : arcs) {
      SCOPED_TRACE(a->position.x);
      ASSERT_EQ(a->targetShape(), shape);
      EXPECT_EQ(a->beam()->bHidden, 0);
      EXPECT_EQ(a->hitFlare()->bHidden, 0);
      EXPECT_EQ(a->sound.getSound(), a->hitSound);
      const Vector3 p = a->origin(*w.ship(w.client()));
      const Vector3 d = shape->position - p;
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - shape->radius;
      EXPECT_NEAR(a->beam()->image->width, length, 0.01f);
      EXPECT_NEAR(a->beam()->rotation.z, std::atan2(d.y, d.x), 1e-4);
      EXPECT_NEAR(a->beam()->scale.y, a->intensity, 1e-6);
      EXPECT_NEAR(a->hitFlare()->position.y, p.y + length * std::sin(std::atan2(d.y, d.x)), 0.01f);
      // The wobble leans to the side of the arc's offset.
      if (a->position.x > 0) {
        EXPECT_GE(a->wobble.end, 0.0f);
      } else {
        EXPECT_LE(a->wobble.end, 0.0f);
      }
    }
  }
  for (BulletArc* a : arcs) EXPECT_NE(a->wobble.end, 0.0f);
  // The target gone: straight ahead along the axis for the field's height,
  // back to the miss loop.
  target->sphere()->bActive = 0;
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    w.weapon(w.server())->fire();
  });
  w.game.frame();
  w.game.frame();
  for (BulletArc* a : arcs) {
    EXPECT_EQ(a->targetShape(), nullptr);
    EXPECT_EQ(a->beam()->bHidden, 0);
    EXPECT_EQ(a->hitFlare()->bHidden, 1);
    EXPECT_EQ(a->beam()->image->width, 600.0f);
    EXPECT_NEAR(a->beam()->rotation.z, a->direction, 1e-6);
    EXPECT_EQ(a->sound.getSound(), a->missSound);
  }
  // Released: hidden and silent.
  w.as(w.server(), [&] { w.weapon(w.server())->stopFiring(); });
  w.game.frame();
  w.game.frame();
  for (BulletArc* a : arcs) {
    EXPECT_EQ(a->beam()->bHidden, 1);
    EXPECT_EQ(a->sound.getSound(), nullptr);
  }
  // A host's message may delete an arc's children: its look is forgotten and
  // the arc ticks on.
  w.as(w.client(), [&] {
    for (BulletArc* a : arcs) a->deleteChildren();
  });
  w.game.frame();
  for (BulletArc* a : arcs) {
    EXPECT_EQ(a->beam(), nullptr);
    EXPECT_EQ(a->originFlare(), nullptr);
    EXPECT_EQ(a->hitFlare(), nullptr);
  }
}

// A client that joins while the arcs are on plays their loop from its
// welcome, once; the early client's loop goes on as it was.
TEST(ArcWeapons, AClientJoiningWhileTheArcsAreOnPlaysTheirLoop) {
  EngineShotGame w(EngineShotGame::engineOptions(1, 2));
  ASSERT_TRUE(w.flying);
  w.as(w.server(), [&] { w.ship(w.server())->setWeapon(Weapon::LIGHTNING, 6); });
  w.game.frame();
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    w.weapon(w.server())->startFiring();
  });
  w.game.frame();
  const std::vector<BulletArc*> early = arcsOf(w.weapon(w.client()));
  ASSERT_EQ(early.size(), 2u);
  std::vector<SoundChannel*> earlyChannels;
  for (BulletArc* a : early) {
    ASSERT_EQ(a->sound.getSound(), a->missSound);
    earlyChannels.push_back(a->sound.currentChannel);
  }

  Client* late = nullptr;
  Weapon* lateWeapon = w.joinLate(&late, w.weapon(w.server()));
  ASSERT_NE(lateWeapon, nullptr);
  const std::vector<BulletArc*> joined = arcsOf(lateWeapon);
  ASSERT_EQ(joined.size(), 2u);
  std::vector<SoundChannel*> joinedChannels;
  for (BulletArc* a : joined) {
    EXPECT_EQ(a->active, 1);
    EXPECT_EQ(a->sound.getSound(), GameObject::findSound("lightningMiss"));
    joinedChannels.push_back(a->sound.currentChannel);
  }
  w.game.runFrames(10);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(joined[i]->sound.currentChannel, joinedChannels[i]);
    EXPECT_EQ(early[i]->sound.currentChannel, earlyChannels[i]);
  }
  for (BulletArc* a : arcsOf(w.weapon(w.server()))) EXPECT_EQ(a->sound.getSound(), nullptr);
}
