// The ship's kit: the arrival ring, the energy-pull bar, the missile
// launcher, the super missile and mine, and the area hit of their blast,
// across a server and its client.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "StaticTarget.h"
#include "engine/GameServices.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/EnergyPullObject.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/MissileLauncherPlayer.h"
#include "game/weapons/Ring.h"
#include "game/weapons/RingStripMesh.h"
#include "game/weapons/ShockRing.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {


// Collects the direct children of `parent` that are of type T, in sibling order. A null parent
// gives an empty vector, so callers can pass a ship's attachments when there is no ship.
template <class T>
std::vector<T*> childrenOf(KezBase* parent) {
  std::vector<T*> all;
  for (KezBase* c = parent ? parent->firstKezChild() : nullptr; c; c = c->nextKezSibling())
    if (auto* t = dynamic_cast<T*>(c)) all.push_back(t);
  return all;
}

// The first Ring among the ship's attachments, or null when the role has no ship or the ship has
// no ring.
Ring* ringOf(WorldGame& w, NetRole* r) {
  PlayerObject* ship = w.ship(r);
  std::vector<Ring*> rings = childrenOf<Ring>(ship ? ship->attachments.get() : nullptr);
  return rings.empty() ? nullptr : rings.front();
}

// Null when the ship's launcher is some other kind, yet callers use the result straight away.
MissileLauncher* launcherOf(WorldGame& w, NetRole* r) {
  return dynamic_cast<MissileLauncher*>(w.ship(r)->launcher.get());
}

// Explosions as each role saw them: the object, its class and place.
struct Blasts {
  struct Seen {
    NetRole* role;
    int32_t id;
    const ClassInfo* cls;
    Vector3 at;
    double time;
  };
  explicit Blasts(WorldGame& w) : game(&w) {
    current = this;
    SuperMine::exploded = [](GameObject* o) {
      // global->netRole at the moment of the call tells which machine saw the explosion. The time
      // comes from the shared game clock, so fuses and flight times can be measured against it.
      current->seen.push_back({global->netRole, o->objectUID, o->getClassInfo(), o->position, current->game->game.time()});
    };
  }
  // Clears the hook so that no explosion after the test writes through a dangling `current`.
  ~Blasts() {
    SuperMine::exploded = nullptr;
    current = nullptr;
  }
  // Keeps only the explosions seen by role `r`, in the order they came.
  std::vector<Seen> on(NetRole* r) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.role == r) out.push_back(s);
    return out;
  }
  static Blasts* current;
  WorldGame* game;
  std::vector<Seen> seen;
};
Blasts* Blasts::current = nullptr;

// Presses the missile key of client i's player for one input frame.
void pressMissile(WorldGame& w, int i = 0) {
  // The flag goes on client i's copy of its own player, as the input of that client, and one frame
  // carries it on.
  if (PlayerInfo* p = w.player(w.client(i), i)) p->bMissileHeld = 1;
  w.game.frame();
}

// The stock is set as the server, and the following frame carries it to the clients.
void giveMissiles(WorldGame& w, int32_t n) {
  w.as(w.server(), [&] { w.player(w.server())->setMissiles(n); });
  w.game.frame();
}

}  // namespace

// ---------------------------------------------------------------- the ring

TEST(ArrivalRing, ShieldsTheShipAndTheServerRemovesItAfterThreeSeconds) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  // Frames until the ring exists on the server.
  Ring* ring = nullptr;
  double born = 0.0;  // the start of the frame in which it came
  // Up to 400 frames are waited through. `born` marks the start of the frame in which the ring
  // first shows on the server.
  for (int f = 0; f < 400 && !ring; ++f) {
    born = w.game.time();
    w.game.frame();
    ring = ringOf(w, w.server());
  }
  ASSERT_NE(ring, nullptr);
  const int32_t id = ring->objectUID;
  // The ring is hidden on the server and drawn on the client, yet both shield the ship.
  EXPECT_TRUE(ring->bHidden);
  EXPECT_TRUE(w.ship(w.server())->isShielded());
  w.game.frame();
  Ring* copy = ringOf(w, w.client());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->objectUID, id);
  EXPECT_FALSE(copy->bHidden);
  EXPECT_EQ(copy->owner.get(), w.player(w.client()));
  EXPECT_TRUE(w.ship(w.client())->isShielded());
  // Shielded, the ship takes no damage.
  ASSERT_TRUE(w.untilFlying());
  w.as(w.server(), [&] {
    // A blow of 5000 to the shielded ship gives back 0 damage taken.
    EXPECT_EQ(w.ship(w.server())->takeDamage(nullptr, 5000, 1, 0, 0, 0, nullptr), 0);
  });
  double gone = -1.0;
  for (int f = 0; f < 400 && gone < 0; ++f) {
    w.game.frame();
    if (!w.server()->lookupObject(id)) gone = w.game.time();
  }
  ASSERT_GT(gone, 0.0);
  // Removed in the first tick after its 3 s (one frame of 0.015 s).
  EXPECT_GE(gone - born, 3.0 - 1e-9);
  EXPECT_LT(gone - born, 3.0 + 0.015 + 1e-9);
  // One more frame carries the removal to the client, after which neither side is shielded.
  w.game.frame();
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  EXPECT_FALSE(w.ship(w.server())->isShielded());
  EXPECT_FALSE(w.ship(w.client())->isShielded());
}

TEST(ArrivalRing, PulsesThenBurstsAndFadesOnClients) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  struct Case {
    double life;
    bool burst;
  } cases[] = {{3.0, false}, {1.0, false}, {0.4, false}, {0.3, true}, {0.1, true}, {0.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    Ring ring;
    // The extra 0.01 is eaten by the single 0.01 tick, so the ring is drawn at exactly c.life.
    ring.life = c.life + 0.01;
    // Ticked as a client, so the mesh is drawn and nothing is removed.
    w.as(w.client(), [&] { ring.tick(0.0, 0.01); });
    EXPECT_NEAR(ring.life, c.life, 1e-9);
    const float k = float((std::cos(8.0 * ring.life) + 1.0) * 0.5);
    const Vertex* v = ring.mesh->vertices.vertexData;
    if (!c.burst) {
      EXPECT_NEAR(v[0].x, 50.0f * (k + 1.0f), 1e-3);
      EXPECT_NEAR(v[1].x, 25.0f * k, 1e-3);
      EXPECT_EQ(ring.colour >> 24, 0xFFu);
    } else {
      EXPECT_NEAR(v[0].x, 800.0f * k + 50.0f, 1e-2);
      EXPECT_NEAR(v[1].x, 400.0f * k, 1e-2);
      // During the burst the alpha falls with the life. At 0.3 it is 0.3 x 649.352... = 194.8,
      // truncated to 194.
      EXPECT_EQ(ring.colour >> 24, uint32_t(ring.life * 649.3521728515625));
    }
    EXPECT_FALSE(ring.deleteMe);  // only the server removes a ring
  }
  // The server counts down without drawing and raises the removal flag at 0.
  Ring ring;
  ring.life = 0.005;
  // As the server, a life of 0.005 ticked by 0.01 stops at exactly 0, not below it, and the
  // removal flag goes up.
  w.as(w.server(), [&] { ring.tick(0.0, 0.01); });
  EXPECT_EQ(ring.life, 0.0);
  EXPECT_TRUE(ring.deleteMe);
}

TEST(ArrivalRing, HasThirtyTwoSegmentsAtDetailZero) {
  // The detail level is read when a ring is built, so it is set just before each ring and restored
  // afterwards.
  const int32_t kept = getDetailLevelOption();
  setDetailLevelOption(0);
  Ring coarse;
  setDetailLevelOption(1);
  Ring fine;
  setDetailLevelOption(kept);
  EXPECT_EQ(coarse.mesh->segmentCount, 32);
  EXPECT_EQ(fine.mesh->segmentCount, 64);
  EXPECT_TRUE(coarse.shieldsOwner);
}

// ---------------------------------------------------------------- energy pull

TEST(EnergyPull, AngleStaysInOneTurnWhicheverWayItSpins) {
  struct Case {
    float speed, dt;
    int ticks;
  } cases[] = {{-1.0f, 0.05f, 400}, {1.0f, 0.05f, 400}, {-50.0f, 0.3f, 100}, {1e6f, 0.1f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EnergyPullObject pull;
    pull.speed = c.speed;
    for (int i = 0; i < c.ticks; ++i) {
      pull.tick(0.0, c.dt);
      ASSERT_GE(pull.angle, 0.0f);
      ASSERT_LT(pull.angle, TWO_PI);
    }
  }
  EXPECT_EQ(EnergyPullObject::wrapAngle(std::nanf("")), 0.0f);
  EXPECT_EQ(EnergyPullObject::wrapAngle(INFINITY), 0.0f);
  EXPECT_NEAR(EnergyPullObject::wrapAngle(-0.5f), TWO_PI - 0.5f, 1e-5);
  // A tiny negative angle must come back as 0, not as a value at or beyond a full turn.
  EXPECT_EQ(EnergyPullObject::wrapAngle(-1e-9f), 0.0f);
}

TEST(EnergyPull, CirclesTheShipAndClientsTakeTheServersAngleEveryHundredthTick) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  EnergyPullObject* pull = nullptr;
  w.as(w.server(), [&] {
    pull = new EnergyPullObject();
    w.server()->registerObject(pull, 0);
    // The server builds a bar of length 80 for its player, then activates it and attaches it to
    // the ship so that the client gets a copy.
    pull->construct(w.player(w.server()), 80.0f, 1.0f, 0.5f);
    pull->netActivate();
    w.ship(w.server())->attachments.get()->netAddChild(pull);
  });
  w.game.frame();
  auto* copy = dynamic_cast<EnergyPullObject*>(w.client()->lookupObject(pull->objectUID));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->length, 80.0f);
  // The bar is hidden on the server and shown on the client.
  EXPECT_TRUE(pull->bHidden);
  EXPECT_FALSE(copy->bHidden);
  // Its sphere is among the enemies' targets on every machine.
  for (NetRole* r : w.game.roles()) {
    auto* own = dynamic_cast<EnergyPullObject*>(r->lookupObject(pull->objectUID));
    HitSphere* sphere = own->firstShape();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius, EnergyPullObject::SPHERE_RADIUS);
    bool listed = false;
    for (KezBase* p = w.controller(r)->enemyTargets.firstKezChild(); p; p = p->nextKezSibling())
      if (auto* proxy = dynamic_cast<GameObjectShapeProxy*>(p); proxy && proxy->getShape() == sphere) listed = true;
    EXPECT_TRUE(listed) << w.game.label(r);
  }
  // Bent to its circle: the bar's width over the length.
  EXPECT_NEAR(copy->bar->bend, copy->bar->width / 80.0f, 1e-6);
  w.game.frame();
  const PlayerObject* ship = w.ship(w.client());
  // The bar sits on a circle of radius 80 around the ship, at the angle phase + angle, and is
  // turned a quarter turn from that angle, along the circle.
  const float a = copy->phase + copy->angle;
  EXPECT_NEAR(copy->position.x, ship->position.x + std::cos(a) * 80.0f, 1e-3);
  EXPECT_NEAR(copy->position.y, ship->position.y + std::sin(a) * 80.0f, 1e-3);
  EXPECT_NEAR(copy->rotation.z, a + HALF_PI, 1e-5);
  // A client that has drifted is put right at the next hundredth tick.
  copy->angle = 3.0f;
  int corrected = -1;
  // The server's tick count is watched for the next multiple of 100 in a frame in which it ticked.
  for (int f = 0; f < 250 && corrected < 0; ++f) {
    w.game.frame();
    if (w.server()->tickedThisFrame && w.server()->tickCount % 100 == 0) corrected = w.server()->tickCount;
  }
  ASSERT_GT(corrected, 0);
  // One more frame lets the server's angle reach the client.
  w.game.frame();
  // The client now runs a tick behind the server's angle at most.
  EXPECT_NEAR(copy->angle, pull->angle, 0.1f);
}

// ---------------------------------------------------------------- missile and mine

TEST(SuperMissile, FromBelowHeadsUpAndExplodesInTheFirstTickWithinSixtyFourUnits) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  Blasts blasts(w);
  const double start = w.game.time();
  // The last argument false asks for a missile. Fired from 200 units below the origin, it heads
  // straight up at HALF_PI.
  w.as(w.server(), [&] { launcherOf(w, w.server())->fireAt(0.0f, -200.0f, 0.0f, false); });
  std::vector<SuperMissile*> made = childrenOf<SuperMissile>(w.layer(w.server(), GameController::PLAYER_SHOT_LAYER));
  ASSERT_EQ(made.size(), 1u);
  SuperMissile* missile = made[0];
  const int32_t id = missile->objectUID;
  EXPECT_NEAR(missile->heading, HALF_PI, 1e-6);
  EXPECT_NEAR(missile->rotation.z, HALF_PI, 1e-6);
  EXPECT_EQ(missile->speed, 25.0f);
  EXPECT_EQ(missile->owner.get(), w.player(w.server()));
  // Frames run until the server removes the missile, and one more frame carries the removal to the
  // client.
  for (int f = 0; f < 400 && w.server()->lookupObject(id); ++f) w.game.frame();
  w.game.frame();
  // Every role must see exactly one explosion of this missile and count one missile used.
  for (NetRole* r : w.game.roles()) {
    SCOPED_TRACE(w.game.label(r));
    EXPECT_EQ(r->lookupObject(id), nullptr);
    std::vector<Blasts::Seen> seen = blasts.on(r);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, id);
    EXPECT_EQ(seen[0].cls, &SuperMissile::classInfo);
    EXPECT_EQ(w.stats(r).missilesUsed, 1);
  }
  const Blasts::Seen s = blasts.on(w.server())[0];
  const float d = std::hypot(s.at.x, s.at.y);
  EXPECT_LT(d, 64.0f);
  // The tick before was still outside: at most one step (< 4 units) inside.
  EXPECT_GT(d, 64.0f - 4.0f);
  EXPECT_NEAR(s.at.x, 0.0f, 1e-3);
  // 136 units from 25 at 150 a second squared: about 1.2 s.
  EXPECT_NEAR(s.time - start, 1.2, 0.05);
}

TEST(SuperMine, ExplodesWhereItWasLaidInTheFirstTickItsFuseIsOut) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  Blasts blasts(w);
  const double start = w.game.time();
  // The last argument true lays a mine where it was fired, at (120, -150).
  w.as(w.server(), [&] { launcherOf(w, w.server())->fireAt(120.0f, -150.0f, 0.0f, true); });
  std::vector<SuperMine*> made = childrenOf<SuperMine>(w.layer(w.server(), GameController::PLAYER_SHOT_LAYER));
  ASSERT_EQ(made.size(), 1u);
  const int32_t id = made[0]->objectUID;
  w.game.frame();
  auto* copy = dynamic_cast<SuperMine*>(w.client()->lookupObject(id));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->position.x, 120.0f);
  // A mine that never goes off ends the loop after 200 frames, and the checks below then fail.
  for (int f = 0; f < 200 && w.server()->lookupObject(id); ++f) w.game.frame();
  w.game.frame();
  for (NetRole* r : w.game.roles()) {
    SCOPED_TRACE(w.game.label(r));
    EXPECT_EQ(r->lookupObject(id), nullptr);
    std::vector<Blasts::Seen> seen = blasts.on(r);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].cls, &SuperMine::classInfo);
    EXPECT_EQ(seen[0].at.x, 120.0f);
    EXPECT_EQ(seen[0].at.y, -150.0f);
    EXPECT_EQ(w.stats(r).missilesUsed, 1);
  }
  const double fuse = blasts.on(w.server())[0].time - start;
  // The fuse burns for at least 1 s and goes off within the first 0.015 s frame after that.
  EXPECT_GE(fuse, 1.0 - 1e-9);
  EXPECT_LT(fuse, 1.0 + 0.015 + 1e-9);
}

TEST(SuperMissile, BlastHitsEveryEnemyOnceWipesEnemyShotsAndShowsOnlyOnClients) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  // Each target is placed on every role. From here on, the flags are set on each role's own copy.
  StaticTarget* plain = StaticTarget::placeEverywhere(w.game, -200, 150, 24);
  StaticTarget* immune = StaticTarget::placeEverywhere(w.game, 200, 150, 24);
  StaticTarget* dormant = StaticTarget::placeEverywhere(w.game, 0, 250, 24);
  ASSERT_TRUE(plain && immune && dormant);
  for (NetRole* r : w.game.roles()) {
    // One target takes no damage, and another is exempt from collisions and must not be hit at
    // all.
    StaticTarget::copyOn(r, immune)->immune = true;
    StaticTarget::copyOn(r, dormant)->bCollisionExempt = 1;
  }
  // A second proxy of the same sphere: its owner is still hit once.
  for (NetRole* r : w.game.roles())
    w.controller(r)->enemyTargets.append(new GameObjectShapeProxy(StaticTarget::copyOn(r, plain)->sphere()));
  // An enemy shot in flight.
  w.as(w.server(), [&] {
    auto* laser = new BulletThickLaser();
    w.server()->registerObject(laser, 0);
    // An enemy shot starting at (0, 280) and heading straight down, which the blast must wipe
    // away.
    laser->launch(nullptr, 0.0f, 280.0f, 0.0f, -HALF_PI, 10.0f);
    laser->netActivate();
    w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->netAddChild(laser);
  });
  w.game.frame();
  ASSERT_EQ(w.layer(w.client(), GameController::ENEMY_SHOT_LAYER)->count(), 1u);
  // Launched far enough out to be seen on the client before it blows.
  w.as(w.server(), [&] { launcherOf(w, w.server())->fireAt(0.0f, -70.0f, 0.0f, false); });
  const int32_t id = childrenOf<SuperMissile>(w.layer(w.server(), GameController::PLAYER_SHOT_LAYER))[0]->objectUID;
  w.game.frame();
  // Each role's missile object is kept before it is removed, so the attacker of each hit can be
  // checked against it.
  std::map<NetRole*, KezBase*> missile;
  for (NetRole* r : w.game.roles()) missile[r] = r->lookupObject(id);
  ASSERT_NE(missile[w.client()], nullptr);
  w.game.runFrames(40);
  for (NetRole* r : w.game.roles()) {
    SCOPED_TRACE(w.game.label(r));
    EXPECT_EQ(r->lookupObject(id), nullptr);
    for (StaticTarget* t : {plain, immune}) {
      StaticTarget* copy = StaticTarget::copyOn(r, t);
      // Exactly one hit, even though the first target is listed through two proxies.
      ASSERT_EQ(copy->hits.size(), 1u);
      // The immune one takes nothing from it, but the hit reaches it all the same.
      EXPECT_EQ(copy->hits[0].damage, t == immune ? 0 : 10000);
      EXPECT_EQ(copy->hits[0].kindMask, 0);
      EXPECT_EQ(copy->hits[0].attacker, missile[r]);
    }
    EXPECT_TRUE(StaticTarget::copyOn(r, dormant)->hits.empty());
    EXPECT_EQ(w.layer(r, GameController::ENEMY_SHOT_LAYER)->count(), 0u);
  }
  // Effects only where something is drawn.
  EXPECT_TRUE(childrenOf<ShockRing>(w.layer(w.server(), GameController::EFFECT_LAYER)).empty());
  EXPECT_TRUE(childrenOf<ExplosionEmitter>(w.layer(w.server(), GameController::EFFECT_LAYER)).empty());
  EXPECT_EQ(childrenOf<ShockRing>(w.layer(w.client(), GameController::EFFECT_LAYER)).size(), 1u);
  std::vector<ExplosionEmitter*> bursts = childrenOf<ExplosionEmitter>(w.layer(w.client(), GameController::EFFECT_LAYER));
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]->count(), 40u);
}

// ---------------------------------------------------------------- the launcher

TEST(MissileLauncher, OnePressOneMissileWhileTheStockLastsAndTheShipFlies) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  auto missiles = [&](NetRole* r) {
    return childrenOf<SuperMissile>(w.layer(r, GameController::PLAYER_SHOT_LAYER)).size();
  };
  // None in stock: nothing.
  pressMissile(w);
  w.game.runFrames(3);
  EXPECT_EQ(missiles(w.server()), 0u);
  EXPECT_EQ(w.player(w.server())->missiles, 0);
  giveMissiles(w, 1);
  pressMissile(w);
  w.game.runFrames(3);
  EXPECT_EQ(missiles(w.server()), 1u);
  EXPECT_EQ(missiles(w.client()), 1u);
  EXPECT_EQ(w.player(w.server())->missiles, 0);
  EXPECT_EQ(w.player(w.client())->missiles, 0);
  // Holding the key fires nothing more; a new press with no stock neither.
  for (int f = 0; f < 5; ++f) pressMissile(w);
  EXPECT_LE(missiles(w.server()), 1u);
  // A ship that is not flying cannot fire.
  w.game.runSeconds(2.0);
  giveMissiles(w, 3);
  // A ship in its entering state cannot fire, so the stock of 3 is kept.
  w.as(w.server(), [&] { w.ship(w.server())->enterState(PlayerObject::STATE_ENTERING); });
  pressMissile(w);
  w.game.runFrames(3);
  EXPECT_EQ(missiles(w.server()), 0u);
  EXPECT_EQ(w.player(w.server())->missiles, 3);
}

TEST(MissileLauncher, TheServerChoosesTheMineAndEveryMachineBuildsIt) {
  struct Case {
    int gameType;
    bool unlocked;
    const ClassInfo* built;
  } cases[] = {{0, false, &SuperMissile::classInfo},
               {0, true, &SuperMine::classInfo},
               {2, true, &SuperMissile::classInfo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "game type " << c.gameType << (c.unlocked ? " with mines" : ""));
    ShotGame w(WorldGame::options(1, c.gameType));
    ASSERT_TRUE(w.flying);
    // The profile is shared by every role in this process, so it is reset after the press.
    // Otherwise later cases and tests would inherit it.
    global->profiles.getCurrentProfile().enabled[MissileLauncher::MINE_OPTION] = c.unlocked ? 1 : 0;
    giveMissiles(w, 2);
    pressMissile(w);
    w.game.runFrames(2);
    global->profiles.getCurrentProfile().enabled[MissileLauncher::MINE_OPTION] = 0;
    for (NetRole* r : w.game.roles()) {
      SCOPED_TRACE(w.game.label(r));
      KezBase* first = w.layer(r, GameController::PLAYER_SHOT_LAYER)->firstKezChild();
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->getClassInfo(), c.built);
    }
  }
}

TEST(MissileLauncher, AClientFollowsTheServersChoiceNotItsOwnProfile) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  // The option is on for every role, the client included. Only the server's choice, a missile,
  // must decide what the client builds.
  global->profiles.getCurrentProfile().enabled[MissileLauncher::MINE_OPTION] = 1;
  // The server says missile: the client, whose profile would lay mines, builds a missile.
  w.as(w.server(), [&] { launcherOf(w, w.server())->fireAt(0.0f, -200.0f, 0.0f, false); });
  w.game.frame();
  global->profiles.getCurrentProfile().enabled[MissileLauncher::MINE_OPTION] = 0;
  KezBase* first = w.layer(w.client(), GameController::PLAYER_SHOT_LAYER)->firstKezChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getClassInfo(), &SuperMissile::classInfo);
}
