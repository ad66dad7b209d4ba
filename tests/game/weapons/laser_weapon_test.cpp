// The laser weapon: its beams by level on every machine, the pulse on the
// server (the first shape along each beam, one hit per beam and pulse, a
// shot counted per beam), the flash on clients and the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StaticTarget.h"
#include "engine/Kez.h"
#include "engine/Quad.h"
#include "game/core/Global.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/Laser.h"
#include "game/weapons/LaserWeapon.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {
const char* const L0 = "_7de758ff";
const char* const L1 = "_3ad27911";
const char* const L2 = "_3ad27912";
const char* const L3 = "_3ad27913";

struct Beam {
  const char* key;
  float dx, dy, heading;
};
const Beam C0{L0, 0, 12, PI / 2}, C1{L1, 0, 12, PI / 2}, C2{L2, 0, 12, PI / 2}, C3{L3, 0, 12, PI / 2};
Beam inner(const char* key, int side) { return {key, 10.0f * float(side), 5, side > 0 ? 63 * PI / 128 : 65 * PI / 128}; }
Beam outer(const char* key, int side) { return {key, 20.0f * float(side), -10, side > 0 ? 31 * PI / 64 : 33 * PI / 64}; }

std::vector<BulletLaser*> beamsOf(Weapon* w) {
  std::vector<BulletLaser*> all;
  for (KezBase* c = w ? w->firstKezChild() : nullptr; c; c = c->nextKezSibling())
    all.push_back(dynamic_cast<BulletLaser*>(c));
  return all;
}

std::vector<int32_t> idsOf(const std::vector<BulletLaser*>& beams) {
  std::vector<int32_t> ids;
  for (BulletLaser* b : beams) ids.push_back(b ? b->objectUID : 0);
  return ids;
}

// Sets the level on the server and checks the beams on every role.
std::vector<BulletLaser*> setLevelAndCheck(ShotGame& w, int32_t level, const std::vector<Beam>& expected) {
  SCOPED_TRACE("level " + std::to_string(level));
  w.as(w.server(), [&] { w.weapon(w.server())->setLevel(level); });
  w.game.frame();
  const std::vector<BulletLaser*> server = beamsOf(w.weapon(w.server()));
  const std::vector<BulletLaser*> client = beamsOf(w.weapon(w.client()));
  EXPECT_EQ(server.size(), expected.size());
  EXPECT_EQ(idsOf(client), idsOf(server));
  for (size_t i = 0; i < server.size() && i < expected.size() && i < client.size(); ++i) {
    for (BulletLaser* b : {server[i], client[i]}) {
      if (!b) {
        ADD_FAILURE() << "not a beam: " << i;
        continue;
      }
      EXPECT_EQ(b->getClassInfo()->name, expected[i].key) << i;
      EXPECT_EQ(b->position.x, expected[i].dx) << i;
      EXPECT_EQ(b->position.y, expected[i].dy) << i;
      EXPECT_NEAR(b->heading, expected[i].heading, 1e-3) << i;
      EXPECT_EQ(b->kezParent(), b == server[i] ? w.weapon(w.server()) : w.weapon(w.client()));
    }
    if (server[i]) {
      EXPECT_EQ(server[i]->owner.get(), w.player(w.server()));
    }
    if (client[i]) {
      EXPECT_EQ(client[i]->owner.get(), w.player(w.client()));
    }
  }
  return server;
}

struct LaserGame : ShotGame {
  LaserGame() {
    if (!flying) return;
    as(server(), [&] { ship(server())->setWeapon(Weapon::LASER, 0); });
    game.frame();
  }
  // One shot as the server's fire-button timing makes it.
  void fireOnce() {
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      weapon(server())->fire();
    });
  }
  std::vector<Laser*> flashes(NetRole* r) {
    std::vector<Laser*> all;
    for (KezBase* c = layer(r, GameController::BEAM_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* l = dynamic_cast<Laser*>(c)) all.push_back(l);
    return all;
  }
};

}  // namespace

TEST(LaserWeapon, BeamsByLevelOnEveryMachine) {
  LaserGame w;
  ASSERT_TRUE(w.flying);
  EXPECT_EQ(w.weapon(w.server())->getClassInfo()->name, "_d14f0981");
  EXPECT_EQ(w.weapon(w.server())->repeatInterval, 0.35);
  EXPECT_EQ(w.weapon(w.server())->shotCost, 0.175f);
  // The attachment's level 0 already built the centre beam.
  EXPECT_EQ(beamsOf(w.weapon(w.server())).size(), 1u);
  struct Case {
    int32_t level;
    std::vector<Beam> beams;
  } cases[] = {
      {0, {C0}},
      {1, {C1}},
      {2, {C2}},
      {3, {C3}},
      {4, {inner(L0, 1), inner(L0, -1), C3}},
      {5, {inner(L1, 1), inner(L1, -1), C3}},
      {6, {inner(L2, 1), inner(L2, -1), C3}},
      {7, {inner(L3, 1), inner(L3, -1), C3}},
      {8, {outer(L0, 1), outer(L0, -1), inner(L3, 1), inner(L3, -1), C3}},
      {9, {outer(L1, 1), outer(L1, -1), inner(L3, 1), inner(L3, -1), C3}},
      {10, {outer(L2, 1), outer(L2, -1), inner(L3, 1), inner(L3, -1), C3}},
      {19, {outer(L2, 1), outer(L2, -1), inner(L3, 1), inner(L3, -1), C3}},
      {20, {outer(L3, 1), outer(L3, -1), inner(L3, 1), inner(L3, -1), C3}},
      {33, {outer(L3, 1), outer(L3, -1), inner(L3, 1), inner(L3, -1), C3}},
      {-1, {}},
  };
  for (const Case& c : cases) setLevelAndCheck(w, c.level, c.beams);
}

TEST(LaserWeapon, LevelChangesReplaceTheBeamsWhole) {
  LaserGame w;
  ASSERT_TRUE(w.flying);
  const std::vector<int32_t> three = idsOf(setLevelAndCheck(w, 3, {C3}));
  const std::vector<int32_t> four = idsOf(setLevelAndCheck(w, 4, {inner(L0, 1), inner(L0, -1), C3}));
  // 3 to 4: the old centre beam is gone on every machine; the new centre is a
  // new BulletLaser3.
  EXPECT_NE(four[2], three[0]);
  EXPECT_EQ(w.server()->lookupObject(three[0]), nullptr);
  EXPECT_EQ(w.client()->lookupObject(three[0]), nullptr);
  // The same level again rebuilds under new ids.
  const std::vector<int32_t> again = idsOf(setLevelAndCheck(w, 4, {inner(L0, 1), inner(L0, -1), C3}));
  for (size_t i = 0; i < again.size(); ++i) EXPECT_NE(again[i], four[i]);
  // 12 and 19 build the same beams; 20 differs only in the outer pair.
  auto classes = [&](int32_t level) {
    std::vector<std::string> names;
    for (BulletLaser* b : setLevelAndCheck(w, level, level >= 20 ? std::vector<Beam>{outer(L3, 1), outer(L3, -1), inner(L3, 1), inner(L3, -1), C3}
                                                                    : std::vector<Beam>{outer(L2, 1), outer(L2, -1), inner(L3, 1), inner(L3, -1), C3}))
      names.push_back(b->getClassInfo()->name);
    return names;
  };
  const std::vector<std::string> twelve = classes(12), nineteen = classes(19), twenty = classes(20);
  EXPECT_EQ(twelve, nineteen);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(twenty[i] == twelve[i], i >= 2) << i;
}

TEST(LaserWeapon, APulseHitsTheFirstShapeAlongEachBeamAndFlashesOnClients) {
  LaserGame w;
  ASSERT_TRUE(w.flying);
  BulletLaser* beam = beamsOf(w.weapon(w.server()))[0];
  const Vector3 p = beam->origin(*w.ship(w.server()));
  // Two on the beam: the later one in the layer's order is nearer and wins.
  StaticTarget* far = StaticTarget::placeEverywhere(w.game, p.x, p.y + 300, 20);
  StaticTarget* near = StaticTarget::placeEverywhere(w.game, p.x + 10, p.y + 150, 20);
  // Beside the beam (beyond its half width of 4 plus the radius).
  StaticTarget* aside = StaticTarget::placeEverywhere(w.game, p.x + 25, p.y + 60, 20);
  ASSERT_TRUE(far && near && aside);
  std::vector<std::string> sent;
  static std::vector<std::string>* log = nullptr;
  log = &sent;
  Bullet::shotImpact = [](Bullet* b, HitSphere*, float x, float y, float) {
    log->push_back(Kez::format("%s %d %.2f %.2f", global->netRole->isServer ? "S" : "C", b->objectUID, x, y));
  };
  const int32_t fired = w.stats(w.server()).shotsFired;
  w.fireOnce();
  ASSERT_EQ(near->hits.size(), 1u);
  EXPECT_EQ(far->hits.size(), 0u);
  EXPECT_EQ(aside->hits.size(), 0u);
  EXPECT_EQ(near->hits[0].damage, 100);
  EXPECT_EQ(near->hits[0].kindMask, 2);
  // On the beam's line, where it first touches the sphere.
  EXPECT_NEAR(near->hits[0].at.x, p.x, 0.01f);
  EXPECT_GT(near->hits[0].at.y, p.y + 150 - 20 - 0.5f);
  EXPECT_LT(near->hits[0].at.y, p.y + 150);
  EXPECT_EQ(w.stats(w.server()).shotsFired, fired + 1);
  // No flash on the server; the beam stays.
  EXPECT_TRUE(w.flashes(w.server()).empty());
  EXPECT_EQ(beamsOf(w.weapon(w.server())).size(), 1u);
  w.game.frame();
  // The client applied the impact at the server's point (hitAt sent as it
  // is), and flashes a laser of the length that reached.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].substr(1), sent[0].substr(1));
  std::vector<Laser*> flashes = w.flashes(w.client());
  ASSERT_EQ(flashes.size(), 1u);
  const auto* band = static_cast<const Quad*>(flashes[0]->image);
  EXPECT_NEAR(band->width, near->hits[0].at.y - p.y, 0.25f);
  EXPECT_NEAR(flashes[0]->rotation.z, PI / 2, 1e-3);
  EXPECT_EQ(flashes[0]->widthScale, 0.5f);
  EXPECT_EQ(w.stats(w.client()).shotsImpacted, 1);
  Bullet::shotImpact = nullptr;

  // A tie along the beam goes to the layer's order.
  StaticTarget* twinA = StaticTarget::placeEverywhere(w.game, p.x, p.y + 80, 20);
  StaticTarget* twinB = StaticTarget::placeEverywhere(w.game, p.x, p.y + 80, 20);
  ASSERT_TRUE(twinA && twinB);
  w.fireOnce();
  EXPECT_EQ(twinA->hits.size(), 1u);
  EXPECT_EQ(twinB->hits.size(), 0u);
  EXPECT_EQ(near->hits.size(), 1u);
}

TEST(LaserWeapon, EveryBeamPulsesOnceAFullLengthFlashWithoutATarget) {
  LaserGame w;
  ASSERT_TRUE(w.flying);
  setLevelAndCheck(w, 20, {outer(L3, 1), outer(L3, -1), inner(L3, 1), inner(L3, -1), C3});
  static int pulses = 0, flashesSeen = 0;
  pulses = flashesSeen = 0;
  BulletLaser::pulsed = [](BulletLaser*, bool hit, float length) {
    ++pulses;
    EXPECT_FALSE(hit);
    EXPECT_EQ(length, 600.0f);
  };
  BulletLaser::flashed = [](BulletLaser*, float length) {
    ++flashesSeen;
    EXPECT_EQ(length, 600.0f);
  };
  const int32_t fired = w.stats(w.server()).shotsFired;
  const float thrustBefore = w.ship(w.server())->thrust;
  (void)thrustBefore;
  w.fireOnce();
  EXPECT_EQ(pulses, 5);
  EXPECT_EQ(w.stats(w.server()).shotsFired, fired + 5);
  EXPECT_EQ(w.ship(w.server())->thrust, -8.0f);
  w.game.frame();
  EXPECT_EQ(flashesSeen, 5);
  const std::vector<Laser*> flashes = w.flashes(w.client());
  ASSERT_EQ(flashes.size(), 5u);
  const std::vector<BulletLaser*> beams = beamsOf(w.weapon(w.client()));
  // Each at its beam's place through the ship (which the recoil has moved
  // since: the places are compared with the centre beam's).
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(static_cast<const Quad*>(flashes[i]->image)->width, 600.0f);
    EXPECT_EQ(flashes[i]->widthScale, 2.0f);
    EXPECT_NEAR(flashes[i]->position.x - flashes[4]->position.x, beams[i]->position.x - beams[4]->position.x, 1e-3);
    EXPECT_NEAR(flashes[i]->position.y - flashes[4]->position.y, beams[i]->position.y - beams[4]->position.y, 1e-3);
    EXPECT_NEAR(flashes[i]->rotation.z, beams[i]->heading, 1e-6);
  }
  // The flashes end after 0.2 s.
  w.game.runSeconds(0.3);
  EXPECT_TRUE(w.flashes(w.client()).empty());
  // The shots fired were counted on the server only (the pulses' count).
  BulletLaser::pulsed = nullptr;
  BulletLaser::flashed = nullptr;
}

TEST(LaserWeapon, SoundOnClientsPitchedByLevel) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  w.as(w.server(), [&] { w.ship(w.server())->setWeapon(Weapon::LASER, 0); });
  w.game.frame();
  struct Played {
    NetRole* role;
    float low, high;
  };
  static std::vector<Played> played;
  GameObject::soundStarted = [](Sound*, float low, float high) { played.push_back({global->netRole, low, high}); };
  const struct {
    int32_t level;
    float pitch;
  } cases[] = {{0, -0.25f}, {5, 0.0f}, {10, 0.25f}, {20, 0.25f}};
  for (const auto& c : cases) {
    played.clear();
    w.as(w.server(), [&] {
      w.weapon(w.server())->setLevel(c.level);
      w.weapon(w.server())->fireAt(0, -100, 0);
    });
    w.game.frame();
    ASSERT_EQ(played.size(), 1u) << c.level;
    EXPECT_EQ(played[0].role, w.client());
    EXPECT_FLOAT_EQ(played[0].low, c.pitch);
    EXPECT_FLOAT_EQ(played[0].high, c.pitch);
    // fireAt makes nothing: the beams stay the level's.
    EXPECT_TRUE(w.shots(w.server()).empty());
  }
  EXPECT_EQ(w.client()->bExecutesOnServer, 0);
  GameObject::soundStarted = nullptr;
}
