// The players' first gun and its shots: the fire-button timing, the default
// weapon's level table, the straight shots' flight, hit tests and removal,
// their impacts on every machine and the effects on clients only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StaticTarget.h"
#include "engine/GameServices.h"
#include "engine/KezRand.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/play/GameDisplaySource.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/BulletDefault1.h"
#include "game/weapons/BulletEnergy.h"
#include "game/weapons/BulletFork.h"
#include "game/weapons/BulletFork1.h"
#include "game/weapons/BulletNeutron.h"
#include "game/weapons/BulletNeutron1.h"
#include "game/weapons/BulletNeutron2.h"
#include "game/weapons/DefaultWeapon.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/ParticleTrailEmitter.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {


// A weapon that counts what the base's timing does instead of shooting.
struct CountingWeapon : Weapon {
  // The interval and cost are those the level table below gives type 0, so the steps' heat figures
  // read as 0.125 for a held repeat and half of it, 0.0625, for the shot that a fresh press
  // starts.
  CountingWeapon() {
    repeatInterval = 0.25;
    shotCost = 0.125f;
  }
  // The three overrides only count, so the base class's update can be driven by hand and its
  // decisions read off the totals without any bullet being made.
  void fire() override { ++shots; }
  void startFiring() override { ++starts; }
  void stopFiring() override { ++stops; }
  int shots = 0, starts = 0, stops = 0;
};

}  // namespace

TEST(Weapon, FireButtonTiming) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  PlayerObject* ship = w.ship(w.server());
  PlayerInfo* player = w.player(w.server());
  CountingWeapon gun;
  gun.owner.set(player);
  // With the last shot at 1.0 and the gap of 0.1 checked for every built type, the first press at
  // 1.05 is 0.05 too early, and 1.101 is the first step past it.
  gun.lastShotTime = 1.0;
  // Steps of the server's tick: time, button, ship state, what happens.
  struct Step {
    const char* what;
    double time;
    bool button;
    int shipState;
    bool overheated;
    int shots, starts, stops;  // totals after the step
    float cost;                // heat taken by this step
  } steps[] = {
      {"a press too early shoots nothing", 1.05, true, 3, false, 0, 0, 0, 0.0f},
      {"still held, still too early", 1.09, true, 3, false, 0, 0, 0, 0.0f},
      {"held until the gap has passed: half cost", 1.1 + 0.001, true, 3, false, 1, 1, 0, 0.0625f},
      {"held, not yet the repeat", 1.3, true, 3, false, 1, 1, 0, 0.0f},
      {"held for the repeat interval: full cost", 1.351, true, 3, false, 2, 1, 0, 0.125f},
      {"released for one tick", 1.36, false, 3, false, 2, 1, 1, 0.0f},
      {"pressed again within the gap", 1.4, true, 3, false, 2, 1, 1, 0.0f},
      {"exactly the gap after the last shot", 1.351 + 0.1, true, 3, false, 3, 2, 1, 0.0625f},
      {"held while the ship dies: stopFiring once", 1.5, true, 4, false, 3, 2, 2, 0.0f},
      {"still held, ship still down", 1.6, true, 4, false, 3, 2, 2, 0.0f},
      {"flying but overheated: no shot", 2.0, true, 3, true, 3, 2, 2, 0.0f},
      {"cooled: a fresh press", 2.1, true, 3, false, 4, 3, 2, 0.0625f},
  };
  // Starts at the last shot's time, so the first update gets a step of 0.05 and each later one the
  // gap between its step's time and the one before.
  double previous = 1.0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ship->state = s.shipState;
    ship->bOverheated = s.overheated ? 1 : 0;
    // Heat is refilled before every step, so 1 minus what is left after the update is the cost of
    // that step alone, not a running sum.
    ship->heatLeft = 1.0f;
    player->bFire = s.button ? 1 : 0;
    // Run as the server, the one role whose copy reads the fire button, as the client case below
    // shows.
    w.as(w.server(), [&] { gun.update(s.time, s.time - previous); });
    previous = s.time;
    EXPECT_EQ(gun.shots, s.shots);
    EXPECT_EQ(gun.starts, s.starts);
    EXPECT_EQ(gun.stops, s.stops);
    EXPECT_FLOAT_EQ(1.0f - ship->heatLeft, s.cost);
  }
  // Put the ship back to flying and cool so the client-copy check that follows is not held back by
  // the last step's state.
  ship->bOverheated = 0;
  ship->state = PlayerObject::STATE_FLYING;
  // A client's copy never reads the button.
  CountingWeapon copy;
  copy.owner.set(w.player(w.client()));
  w.player(w.client())->bFire = 1;
  // The button is held and the ship is flying, so zero shots and zero starts can only mean the
  // client path ignores the button.
  w.as(w.client(), [&] { copy.update(5.0, 0.1); });
  EXPECT_EQ(copy.shots + copy.starts, 0);
}

TEST(Weapon, OwnerOrShipMissingSkipsTheShot) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  CountingWeapon orphan;
  // No owner was set, so the update has no player or ship to read and must not call fire.
  w.as(w.server(), [&] { orphan.update(3.0, 0.1); });
  EXPECT_EQ(orphan.shots, 0);
  // The base's fire without an owner sends nothing and does not end the run.
  Weapon bare;
  // The base class's fire is called bare; an empty shot layer afterwards shows it made and sent
  // nothing.
  w.as(w.server(), [&] { bare.fire(); });
  EXPECT_EQ(w.shots(w.server()).size(), 0u);
}

TEST(Weapon, TheBuiltTypesAreMadeAndUnknownTypesAreFatal) {
  struct Case {
    int32_t type;
    const char* key;
    double repeat;
    float cost;
  } cases[] = {
      {0, "_01ccd54f", 0.25, 0.125f},
      {1, "_04ad0335", 0.35, 0.15f},
      {2, "_d14f0981", 0.35, 0.175f},
      {3, "_e06a1570", 0.095, 0.05f},
      {4, "_5a7f79ce", 0.2, 0.085f},
      {5, "_05424628", 0.2, 0.13f},
      {6, "_91f7945c", 0.3, 0.125f},
  };
  // Runs from one below the lowest built type to two above the highest, so both edges of the built
  // range 0..6 and the fatal 7 are asked.
  for (int32_t type = -1; type <= 8; ++type) {
    bool built = false;
    for (const Case& c : cases) built = built || c.type == type;
    EXPECT_EQ(Weapon::canCreate(type), built) << type;
  }
  for (const Case& c : cases) {
    std::unique_ptr<Weapon> gun(Weapon::createByType(c.type));
    EXPECT_EQ(gun->type, c.type);
    EXPECT_EQ(gun->repeatInterval, c.repeat);
    EXPECT_EQ(gun->minPressGap, 0.1);
    EXPECT_EQ(gun->shotCost, c.cost);
    // A fresh weapon's level stays -1 until something sets it.
    EXPECT_EQ(gun->level, -1);
    EXPECT_EQ(gun->getClassInfo()->name, c.key);
  }
  // EXPECT_DEATH runs the call in a child process, so the abort it expects does not end the run.
  EXPECT_DEATH(Weapon::createByType(7), "Unknown weapon type");
}

TEST(Weapon, TheShipCarriesItsWeaponOnEveryMachineAndTheLevelReachesTheProfileInSoloGames) {
  struct Case {
    int gameType;
    int32_t level;
    int32_t saved;
  } cases[] = {{0, 0, 77}, {0, 6, 6}, {2, 6, 77}};
  for (const Case& c : cases) {
    ShotGame w(WorldGame::options(1, c.gameType));
    ASSERT_TRUE(w.flying);
    ProfileData& profile = global->profiles.getCurrentProfile();
    // A sentinel written before each setWeapon, so any write to the profile shows as a change.
    profile.savedWeaponLevel = 77;
    w.as(w.server(), [&] { w.ship(w.server())->setWeapon(0, c.level); });
    // One frame carries the new weapon and its level from the server to the client before every
    // role is checked.
    w.game.frame();
    for (NetRole* r : w.game.roles()) {
      Weapon* gun = w.weapon(r);
      ASSERT_NE(gun, nullptr);
      EXPECT_EQ(gun->objectUID, w.weapon(w.server())->objectUID);
      EXPECT_EQ(gun->level, c.level);
      EXPECT_EQ(gun->getPlayer(), w.player(r));
      EXPECT_EQ(w.ship(r)->getWeaponLevel(), c.level);
      // What the in-game display shows.
      EXPECT_EQ(GameDisplaySource::standard()->weaponLevel(w.ship(r)), c.level);
    }
    EXPECT_EQ(profile.savedWeaponLevel, c.saved) << c.gameType << " " << c.level;
  }
}

TEST(DefaultWeapon, LevelTable) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  enum { D, D1 };
  struct Shot {
    int cls;
    float dx, dy, angle;
  };
  // C and C1 are the centre shot of each class, launched at the fire point heading straight up.
  const Shot C{D, 0, 0, HALF_PI}, C1{D1, 0, 0, HALF_PI};
  // Builds a mirrored pair: the right shot at +dx turned clockwise by turn, the left at -dx turned
  // the other way, in that order; I(D) gives (50, -105) at pi/2 - pi/32 and (30, -105) at pi/2 +
  // pi/32.
  auto pair = [](int cls, float dx, float dy, float turn) {
    return std::vector<Shot>{{cls, dx, dy, HALF_PI - turn}, {cls, -dx, dy, HALF_PI + turn}};
  };
  auto I = [&](int cls) { return pair(cls, 10, -5, PI / 32); };
  auto O = [&](int cls) { return pair(cls, 20, -10, PI / 16); };
  auto F = [&](int cls) { return pair(cls, 20, -10, 3 * PI / 32); };
  auto join = [](std::vector<std::vector<Shot>> parts) {
    std::vector<Shot> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    int32_t level;
    std::vector<Shot> shots;
  } cases[] = {
      {-1, {}},
      {0, {C}},
      {1, pair(D, 7, 0, 0)},
      {2, join({{C}, pair(D, 10, -5, 0)})},
      {3, join({{C}, I(D)})},
      {4, join({{C1}, I(D)})},
      {5, join({{C}, I(D), O(D)})},
      {6, join({{C1}, I(D), O(D)})},
      {7, join({{C}, I(D1), O(D)})},
      {8, join({{C1}, I(D1), O(D)})},
      {9, join({{C}, I(D1), O(D1)})},
      {10, join({{C1}, I(D1), O(D1)})},
      {19, join({{C1}, I(D1), O(D1)})},
      {20, join({{C1}, I(D1), O(D1), F(D1)})},
      {25, join({{C1}, I(D1), O(D1), F(D1)})},
  };
  const float x = 40, y = -100;
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // Each launch is counted on every machine.
    int32_t firedBefore = w.stats(w.server()).shotsFired;
    w.as(w.server(), [&] {
      w.weapon(w.server())->setLevel(c.level);
      w.weapon(w.server())->fireAt(x, y, 0);
    });
    std::vector<Bullet*> made = w.shots(w.server());
    ASSERT_EQ(made.size(), c.shots.size());
    for (size_t i = 0; i < made.size(); ++i) {
      const Shot& e = c.shots[i];
      EXPECT_EQ(made[i]->getClassInfo()->name, e.cls == D1 ? "_ec96861f" : "_35b6fc4d") << i;
      EXPECT_EQ(made[i]->position.x, x + e.dx) << i;
      EXPECT_EQ(made[i]->position.y, y + e.dy) << i;
      EXPECT_NEAR(made[i]->heading, e.angle, 1e-3) << i;
      EXPECT_NEAR(made[i]->rotation.z, e.angle, 1e-3) << i;
      EXPECT_EQ(made[i]->owner.get(), w.player(w.server()));
      EXPECT_EQ(made[i]->damage, e.cls == D1 ? 200 : 100);
      EXPECT_EQ(made[i]->kind, 2);
    }
    // Each launched shot adds one to the fired count, fifteen cases summing on one server game.
    EXPECT_EQ(w.stats(w.server()).shotsFired, firedBefore + int32_t(c.shots.size()));
    // One frame sends the new shots to the client; its copies must match under the same ids,
    // class, place and heading.
    w.game.frame();
    // The same shots under the same ids, at the same places, on the client.
    std::vector<Bullet*> server = w.shots(w.server()), client = w.shots(w.client());
    ASSERT_EQ(client.size(), server.size());
    for (size_t i = 0; i < server.size(); ++i) {
      EXPECT_EQ(client[i]->objectUID, server[i]->objectUID);
      EXPECT_EQ(client[i]->getClassInfo(), server[i]->getClassInfo());
      EXPECT_EQ(client[i]->position.x, server[i]->position.x);
      EXPECT_EQ(client[i]->position.y, server[i]->position.y);
      EXPECT_EQ(client[i]->heading, server[i]->heading);
    }
    EXPECT_EQ(w.stats(w.client()).shotsFired, w.stats(w.server()).shotsFired);
    // The recoil kicks the ship on both machines.
    EXPECT_EQ(w.ship(w.server())->thrust, -16.0f);
    EXPECT_EQ(w.ship(w.client())->thrust, -16.0f);
    // Deleting through the network removes the client's copies too after the next frame, so each
    // case starts with an empty shot layer.
    w.as(w.server(), [&] { w.layer(w.server(), GameController::PLAYER_SHOT_LAYER)->netDeleteChildren(); });
    w.game.frame();
    EXPECT_EQ(w.shots(w.client()).size(), 0u);
  }
}

TEST(DefaultWeapon, PitchRisesWithTheLevel) {
  struct Case {
    int32_t level;
    float pitch;
  } cases[] = {{-1, -0.25f}, {0, -0.25f}, {5, 0.0f}, {10, 0.25f}, {25, 0.25f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DefaultWeapon::pitchOf(c.level), c.pitch) << c.level;
}

TEST(StraightShots, ConstructedValues) {
  struct Case {
    std::function<Bullet*()> make;
    const char* key;
    int32_t kind, damage;
  } cases[] = {
      {[] { return new BulletDefault(); }, "_35b6fc4d", 2, 100},
      {[] { return new BulletDefault1(); }, "_ec96861f", 2, 200},
      {[] { return new BulletFork(); }, "_60e4ec1a", 16, 300},
      {[] { return new BulletFork1(); }, "_7d826f8c", 16, 450},
      {[] { return new BulletNeutron(); }, "_38972a33", 8, 175},
      {[] { return new BulletNeutron1(); }, "_4b7c70c5", 8, 300},
      {[] { return new BulletNeutron2(); }, "_4b7c70c6", 8, 500},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Bullet> b(c.make());
    EXPECT_EQ(b->getClassInfo()->name, c.key);
    EXPECT_EQ(b->kind, c.kind) << c.key;
    EXPECT_EQ(b->damage, c.damage) << c.key;
    // Every shot listed here ends on impact; the energy shot below is the one checked not to.
    EXPECT_EQ(b->diesOnImpact, 1) << c.key;
  }
  EXPECT_EQ(BulletDefault1().radius, 10.0f);
  EXPECT_EQ(BulletDefault1().acceleration, 384.0f);
  EXPECT_EQ(BulletNeutron1().radius, 5.0f);
  EXPECT_EQ(BulletNeutron1().speed, 544.0f);
  EXPECT_EQ(BulletNeutron2().radius, 8.0f);
  EXPECT_EQ(BulletNeutron2().speed, 576.0f);
  EXPECT_EQ(BulletEnergy().diesOnImpact, 0);
  EXPECT_EQ(Bullet().damage, 1);
}

TEST(StraightShots, ADefaultShotAcceleratesFrom128By384) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  BulletDefault* shot = w.serverShot<BulletDefault>(0, -250, HALF_PI);
  // The frame step these expectations take for the server's tick.
  const double dt = 0.015;
  double y = -250, speed = 128;
  for (int n = 1; n <= 40; ++n) {
    w.game.frame();
    // Speed grows before the position moves, as the game's step does; after n frames the offset is
    // 128 n dt + 192 dt² n(n+1), the sum the closing check puts in closed form.
    speed += 384 * dt;
    y += speed * dt;
    for (NetRole* r : w.game.roles()) {
      BulletDefault* copy = w.on(r, shot);
      ASSERT_NE(copy, nullptr) << n;
      EXPECT_NEAR(copy->speed, speed, 1e-3) << n;
      EXPECT_NEAR(copy->position.y, y, 1e-2) << n;
      // The heading travels as a 16-bit float: pi/2 a hair short.
      EXPECT_NEAR(copy->position.x, std::cos(copy->heading) * (copy->position.y + 250), 1e-3) << n;
    }
  }
  // 128 t + 192 t^2, plus the discrete steps' share.
  const double t = 40 * dt;
  // With t = 0.6: 76.8 + 69.12 + 1.728 = 147.648 units above the start.
  EXPECT_NEAR(y + 250, 128 * t + 192 * t * t + 192 * t * dt, 1e-6);
}

TEST(StraightShots, TheServerRemovesAShotThatLeftTheFieldAndEachFamilyInItsOrder) {
  // A target right where each shot is launched, beyond the top edge.
  struct Case {
    const char* what;
    std::function<Bullet*(ShotGame&)> launch;
    size_t hits;
  } cases[] = {
      {"default: removed before any test", [](ShotGame& w) { return w.serverShot<BulletDefault>(0, 400, HALF_PI); }, 0},
      {"fork: tested first", [](ShotGame& w) { return w.serverShot<BulletFork>(0, 400, HALF_PI); }, 1},
      {"neutron: tested first", [](ShotGame& w) { return w.serverShot<BulletNeutron>(0, 400, HALF_PI); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShotGame w;
    ASSERT_TRUE(w.flying);
    // The target sits on the launch point at y = 400, past the field's top, so a shot tested
    // before removal hits it at once.
    StaticTarget* target = StaticTarget::placeEverywhere(w.game, 0, 400, 24);
    ASSERT_NE(target, nullptr);
    Bullet* shot = c.launch(w);
    int32_t id = shot->objectUID;
    w.game.runFrames(2);
    for (NetRole* r : w.game.roles()) EXPECT_EQ(r->lookupObject(id), nullptr) << w.game.label(r);
    EXPECT_EQ(target->hits.size(), c.hits);
    // Even the default shot, removed unhit, counts as fired on the client; impacts equal the hits
    // seen.
    EXPECT_EQ(w.stats(w.client()).shotsFired, 1);
    EXPECT_EQ(w.stats(w.client()).shotsImpacted, int32_t(c.hits));
  }
}

TEST(StraightShots, AHitRunsEverywhereAtEachMachinesOwnPlace) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  StaticTarget* target = StaticTarget::placeEverywhere(w.game, 0, 100, 24);
  ASSERT_NE(target, nullptr);
  BulletDefault1* shot = w.serverShot<BulletDefault1>(0, 0, HALF_PI);
  const int32_t id = shot->objectUID;
  // Frames run until the server has removed the shot, at most 200; the extra frame after lets the
  // removal and the hit reach the client.
  for (int i = 0; i < 200 && w.server()->lookupObject(id); ++i) w.game.frame();
  w.game.frame();
  std::vector<float> at;
  for (NetRole* r : w.game.roles()) {
    SCOPED_TRACE(w.game.label(r));
    StaticTarget* copy = StaticTarget::copyOn(r, target);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->hits.size(), 1u);
    EXPECT_EQ(copy->hits[0].damage, 200);
    EXPECT_EQ(copy->hits[0].kindMask, 2);
    // Roles come server first, then client, so at[0] is the server's hit point and at[1] the
    // client's.
    at.push_back(copy->hits[0].at.y);
    EXPECT_EQ(r->lookupObject(id), nullptr);
    EXPECT_EQ(w.stats(r).shotsImpacted, 1);
  }
  // The server: first inside 24 + 10 of the centre on its way up. The client
  // takes the hit before it moves its own copy in that frame: one step back.
  EXPECT_GE(at[0], 100 - 24 - 10);
  EXPECT_LT(at[0], 100 - 24 - 10 + 5);
  EXPECT_LT(at[1], at[0]);
  EXPECT_GT(at[1], at[0] - 5);
}

// Each straight shot reaches its own margin beyond a shape's radius: with
// the target put where one of the shot's frames ends half a unit outside
// that reach (from the centre of a sphere of 24), the hit comes a frame
// later; half a unit inside it, in that frame.
template <class Shot>
void expectReach(float margin) {
  // The server's positions of the shot flying up from the origin, frame by
  // frame, with nothing in its way.
  std::vector<float> path;
  {
    ShotGame w;
    ASSERT_TRUE(w.flying);
    Shot* shot = w.serverShot<Shot>(0, 0, HALF_PI);
    const int32_t id = shot->objectUID;
    // A baseline flight with no target records the shot's end-of-frame y for twelve frames.
    for (int f = 0; f < 12 && w.server()->lookupObject(id); ++f) {
      w.game.frame();
      path.push_back(shot->position.y);
    }
  }
  ASSERT_EQ(path.size(), 12u);
  const size_t j = 8;  // the frame whose end is measured against the reach
  // A climb above 1.5 per frame means a target half a unit outside the reach at frame 8 is well
  // inside it at frame 9, so the two cases land on different frames.
  ASSERT_GT(path[j] - path[j - 1], 1.5f);
  const float reach = 24.0f + margin;
  struct Case {
    const char* what;
    float distance;  // of the frame's end from the target's centre
    size_t hitFrame;
  } cases[] = {{"just outside the reach", reach + 0.5f, j + 1}, {"just inside the reach", reach - 0.5f, j}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShotGame w;
    ASSERT_TRUE(w.flying);
    StaticTarget* target = StaticTarget::placeEverywhere(w.game, 0, path[j] + c.distance, 24);
    ASSERT_NE(target, nullptr);
    Shot* shot = w.serverShot<Shot>(0, 0, HALF_PI);
    const int32_t id = shot->objectUID;
    for (int f = 0; f < 12 && w.server()->lookupObject(id); ++f) w.game.frame();
    ASSERT_EQ(target->hits.size(), 1u);
    // The recorded hit point is the shot's place at the end of the frame it hits in.
    EXPECT_NEAR(target->hits[0].at.y, path[c.hitFrame], 1e-3);
  }
}

TEST(StraightShots, EachShotHitsItsMarginBeyondTheShapesRadius) {
  {
    SCOPED_TRACE("default");
    expectReach<BulletDefault>(6.0f);
  }
  {
    SCOPED_TRACE("default, stronger");
    // For this shot and both numbered neutron shots the margin equals the radius checked in
    // ConstructedValues: 10, 5 and 8.
    expectReach<BulletDefault1>(10.0f);
  }
  {
    SCOPED_TRACE("fork");
    expectReach<BulletFork>(8.0f);
  }
  {
    SCOPED_TRACE("fork, faster");
    expectReach<BulletFork1>(8.0f);
  }
  {
    SCOPED_TRACE("neutron");
    expectReach<BulletNeutron>(3.0f);
  }
  {
    SCOPED_TRACE("neutron 1");
    expectReach<BulletNeutron1>(5.0f);
  }
  {
    SCOPED_TRACE("neutron 2");
    expectReach<BulletNeutron2>(8.0f);
  }
}

TEST(StraightShots, HitTestSkipsWhatCannotBeHitAndTheFirstShapeWins) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  StaticTarget* first = StaticTarget::placeEverywhere(w.game, 0, 100, 24);
  StaticTarget* second = StaticTarget::placeEverywhere(w.game, 0, 100, 24);
  ASSERT_TRUE(first && second);
  KezBase* layer = &w.controller(w.server())->enemyTargets;
  const float margin = 6.0f;
  // Exactly radius + margin away is outside.
  EXPECT_EQ(Bullet::findHitInLayer(layer, Vector3(0, 70, 0), margin), nullptr);
  // Both targets sit at the same place; the one earlier in the layer is returned.
  EXPECT_EQ(Bullet::findHitInLayer(layer, Vector3(0, 70.01f, 0), margin), first->sphere());
  // An inactive sphere and a collision-exempt object are each skipped, letting the second target
  // through; both flags are put back.
  first->sphere()->bActive = 0;
  EXPECT_EQ(Bullet::findHitInLayer(layer, Vector3(0, 100, 0), margin), second->sphere());
  first->sphere()->bActive = 1;
  first->bCollisionExempt = 1;
  EXPECT_EQ(Bullet::findHitInLayer(layer, Vector3(0, 100, 0), margin), second->sphere());
  first->bCollisionExempt = 0;
  // A proxy whose shape is gone, and anything that is no proxy, are skipped.
  GameObjectShapeProxy gone(nullptr);
  KezBase other;
  // Prepended so the empty proxy and the plain object are met before the first target and must be
  // passed over.
  layer->prepend(&other);
  layer->prepend(&gone);
  EXPECT_EQ(Bullet::findHitInLayer(layer, Vector3(0, 100, 0), margin), first->sphere());
  layer->remove(&gone);
  layer->remove(&other);
  EXPECT_EQ(Bullet::findHitInLayer(nullptr, Vector3(0, 100, 0), margin), nullptr);
}

TEST(StraightShots, AnImmuneTargetStillTakesTheShotAndAnOwnerlessShotCountsNoHit) {
  struct Case {
    bool immune, owned;
    int32_t damage, counted;
  } cases[] = {{true, true, 0, 1}, {false, false, 100, 0}};
  for (const Case& c : cases) {
    ShotGame w;
    ASSERT_TRUE(w.flying);
    StaticTarget* target = StaticTarget::placeEverywhere(w.game, 0, 60, 24);
    ASSERT_NE(target, nullptr);
    target->immune = c.immune;
    BulletDefault* shot = w.serverShot<BulletDefault>(0, 0, HALF_PI, c.owned);
    const int32_t id = shot->objectUID;
    w.game.runFrames(40);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].damage, c.damage);
    for (NetRole* r : w.game.roles()) {
      EXPECT_EQ(r->lookupObject(id), nullptr) << w.game.label(r);
      EXPECT_EQ(w.stats(r).shotsImpacted, c.counted) << w.game.label(r);
    }
  }
}

TEST(StraightShots, AnImpactWithoutAShapeDealsNothingButStillEndsAndCountsTheShot) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  BulletDefault* shot = w.serverShot<BulletDefault>(0, 0, HALF_PI);
  const int32_t id = shot->objectUID;
  w.game.frame();
  w.as(w.server(), [&] {
    // The server's execute-on-client flag is 0 for this call only, so hit runs its server part.
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    shot->hit(nullptr);
  });
  // Marked for deletion at once; two frames let the removal and the impact count reach every role.
  EXPECT_EQ(shot->deleteMe, 1);
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(r->lookupObject(id), nullptr);
    EXPECT_EQ(w.stats(r).shotsImpacted, 1);
  }
}

TEST(StraightShots, ImpactEffectsOnClientsOnlyAtDetailOneOrMore) {
  struct Case {
    int32_t detail;
    std::function<Bullet*(ShotGame&)> launch;
    const char* effect;  // null: none
  } cases[] = {
      {1, [](ShotGame& w) { return w.serverShot<BulletDefault>(0, 0, HALF_PI); }, "sparks"},
      {0, [](ShotGame& w) { return w.serverShot<BulletDefault>(0, 0, HALF_PI); }, nullptr},
      {1, [](ShotGame& w) { return w.serverShot<BulletNeutron>(0, 0, HALF_PI); }, "trail"},
      {1, [](ShotGame& w) { return w.serverShot<BulletFork>(0, 0, HALF_PI); }, nullptr},
  };
  for (const Case& c : cases) {
    ShotGame w;
    ASSERT_TRUE(w.flying);
    // Set before the shot flies, so the impact reads this detail level.
    setDetailLevelOption(c.detail);
    StaticTarget* target = StaticTarget::placeEverywhere(w.game, 0, 60, 24);
    ASSERT_NE(target, nullptr);
    c.launch(w);
    for (int i = 0; i < 100 && target->hits.empty(); ++i) w.game.frame();
    ASSERT_EQ(target->hits.size(), 1u);
    // One more frame lets the client run its own copy of the impact.
    w.game.frame();
    KezBase* serverEffects = w.layer(w.server(), GameController::EFFECT_LAYER);
    KezBase* clientEffects = w.layer(w.client(), GameController::EFFECT_LAYER);
    // Effects are made only on clients; the server's effect layer stays empty for every case.
    EXPECT_EQ(serverEffects->firstChild, nullptr);
    KezBase* made = clientEffects->firstKezChild();
    if (!c.effect) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr) << c.effect;
    if (std::string(c.effect) == "sparks") {
      auto* sparks = dynamic_cast<Sparks*>(made);
      ASSERT_NE(sparks, nullptr);
      EXPECT_EQ(sparks->colour, 0xFFFF4000u);  // orange
    } else {
      EXPECT_NE(dynamic_cast<ParticleTrailEmitter*>(made), nullptr);
    }
    // The role's flags are back as they were.
    EXPECT_EQ(w.client()->bExecutesOnServer, 0);
  }
}

TEST(StraightShots, ALateJoinerGoesOnWithTheShotsAtTheirSpeed) {
  ShotGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.flying);
  BulletDefault* shot = w.serverShot<BulletDefault>(0, -280, HALF_PI);
  w.game.runFrames(20);
  Client* late = nullptr;
  // The late client receives the shot after 20 frames of flight; its copy must pick up the current
  // speed and heading, not the launch values.
  BulletDefault* copy = w.joinLate(&late, shot);
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->speed, shot->speed, 1e-3);
  EXPECT_NEAR(copy->position.y, shot->position.y, 0.5);
  EXPECT_NEAR(copy->heading, shot->heading, 1e-3);
  // Five frames on, the copy still matches, so it accelerates on its own as the server's shot
  // does.
  w.game.runFrames(5);
  EXPECT_NEAR(copy->speed, shot->speed, 1e-3);
  EXPECT_NEAR(copy->position.y, shot->position.y, 0.5);
}

TEST(ShipEffects, TheShipsDeathOnClientsOnly) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  setDetailLevelOption(1);
  KezBase* clientEffects = w.layer(w.client(), GameController::EFFECT_LAYER);
  // The ship dies (a hit runs on every machine): smoke and sparks, then the explosion.
  for (NetRole* r : w.game.roles()) {
    w.as(r, [&] {
      // Both flags are set on each role so the server and client parts of the death run there.
      RoleFlagScope onServer(r->bExecutesOnServer, 1), onClient(r->bExecutesOnClient, 1);
      w.ship(r)->takeDamage(nullptr, 1, 1, 0, 0, 0, nullptr);
    });
  }
  std::vector<KezBase*> made;
  for (KezBase* c = clientEffects->firstKezChild(); c; c = c->nextKezSibling()) made.push_back(c);
  // The client makes exactly three effects, in this order: smoke, then sparks, then the explosion.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(dynamic_cast<SmokeEmitter*>(made[0]), nullptr);
  EXPECT_NE(dynamic_cast<Sparks*>(made[1]), nullptr);
  EXPECT_NE(dynamic_cast<ExplosionEmitter*>(made[2]), nullptr);
  EXPECT_EQ(w.layer(w.server(), GameController::EFFECT_LAYER)->firstChild, nullptr);
}
