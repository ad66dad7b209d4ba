// The tentacle turrets: a base that rides in its group's frame, no hit
// points (hits do nothing), the arm's segments by the Detail option, the
// head that keeps turning to its target while the arm's bend stays with the
// last aim, each gun's shot, effect and sound on the machines that should
// have them, a late joiner's copy, and calls from a peer with values that
// are no numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "game/core/GameMath.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Lasergun0.h"
#include "game/enemies/Lasergun1.h"
#include "game/enemies/Lasergun2.h"
#include "game/enemies/Lasergun4.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperBeamRed.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/Flare.h"
#include "game/weapons/ParticleTrailEmitter.h"
#include "support/EnemyWorld.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {

// The world with the engine on the stand-in data: the arm and the heads
// have their pictures, and sounds are found.
struct TentacleWorld : DataSandbox, EnemyWorld {
  explicit TentacleWorld(int gameType = 0) : EnemyWorld(EngineShotGame::engineOptions(1, gameType)) {}
};

// A group standing at `at`, in the wave layer.
EnemyGroup* holder(EnemyWorld& w, const Vector3& at) {
  EnemyGroup* g = w.group();
  w.as(w.server(), [&] { g->getMovementDriver()->setPlacement(at, 0.0f, 0.0f); });
  return g;
}

template <class T>
T* turret(EnemyWorld& w, EnemyGroup* g, const Vector3& base, float angle, bool style) {
  return w.make<T>([&](T* t) { t->start(base.x, base.y, 0.0f, angle, style); }, g);
}

float wrapped(float a) { return std::remainder(a, 2.0f * PI); }

// The sounds each role started, by name.
struct TentacleSounds {
  static inline std::vector<std::pair<NetRole*, std::string>> heard;
  TentacleSounds() {
    heard.clear();
    GameObject::soundStarted = [](Sound* s, float, float) {
      std::string name = "?";
      auto it = kez->resourceManager->resourceKeys.find(reinterpret_cast<KezBase*>(s));
      if (it != kez->resourceManager->resourceKeys.end()) name = it->second;
      heard.emplace_back(global->netRole, name);
    };
  }
  ~TentacleSounds() { GameObject::soundStarted = nullptr; }
  static int count(NetRole* r, const std::string& name) {
    int n = 0;
    for (auto& h : heard) n += h.first == r && h.second == name;
    return n;
  }
};

template <class T>
int countIn(KezBase* layer) {
  int n = 0;
  for (KezBase* c = layer->firstKezChild(); c; c = c->nextKezSibling()) n += dynamic_cast<T*>(c) != nullptr;
  return n;
}
}  // namespace

// The base rides in the group's frame on every machine under one id; the
// turret has no hit points, so a hit deals nothing and it stays.
TEST(TentacleEnemyStart, RidesInItsGroupAndTakesNoHits) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EnemyGroup* g = holder(w, Vector3(100.0f, 50.0f, 0.0f));
  auto* t = turret<Lasergun0>(w, g, Vector3(-20.0f, -20.0f, 0.0f), 5.0f * PI / 4.0f, true);
  w.game.runFrames(3);
  for (NetRole* r : w.game.roles()) {
    auto* copy = w.on(r, t);
    ASSERT_TRUE(copy) << w.game.label(r);
    MovementDriver* d = copy->getMovementDriver();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->weight, 1.0f);
    EXPECT_EQ(d->parent.get(), w.on(r, g));
    EXPECT_NEAR(d->worldPosition.x, 80.0f, 1e-3);
    EXPECT_NEAR(d->worldPosition.y, 30.0f, 1e-3);
    EXPECT_NEAR(copy->baseAngle, 5.0f * PI / 4.0f, 2e-3);
    EXPECT_EQ(copy->style, 1);
    EXPECT_EQ(copy->hitPoints, 0);
    ASSERT_TRUE(copy->firstShape());
  }
  EXPECT_EQ(w.serverHit(t, 1000), 0);
  w.game.runFrames(3);
  for (NetRole* r : w.game.roles()) {
    ASSERT_TRUE(w.on(r, t));
    EXPECT_EQ(w.on(r, t)->hitPoints, 0);
  }
}

// The arm is a bend quad of 16 segments with the Detail option on, else 8,
// in the picture its style names.
TEST(TentacleEnemyArm, SegmentsFollowTheDetailOption) {
  const struct {
    int32_t detail, segments;
  } cases[] = {{0, 8}, {1, 16}, {2, 16}};
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EnemyGroup* g = holder(w, Vector3());
  for (auto k : cases) {
    setDetailLevelOption(k.detail);
    auto* t = turret<Lasergun2>(w, g, Vector3(), 0.0f, false);
    w.game.runFrames(2);
    for (NetRole* r : w.game.roles()) {
      BendQuad* arm = w.on(r, t)->arm();
      ASSERT_TRUE(arm) << k.detail;
      EXPECT_EQ(arm->segments, k.segments) << k.detail;
    }
  }
  setDetailLevelOption(MAX_DETAIL_LEVEL);
}

// The head sits near the arm's tip and turns to its target; when the base
// moves it keeps turning to the target from where it now is, while the
// arm's bend stays what the last aim gave it.
TEST(TentacleEnemyAim, HeadKeepsTrackingWhileTheBaseMoves) {
  TentacleWorld w;
  ASSERT_TRUE(w.started);
  EnemyGroup* g = holder(w, Vector3(0.0f, 150.0f, 0.0f));
  const float baseAngle = 7.0f * PI / 4.0f;
  auto* t = turret<Lasergun0>(w, g, Vector3(20.0f, -20.0f, 0.0f), baseAngle, true);
  w.game.runFrames(2);
  BendQuad* arm = t->arm();
  ASSERT_TRUE(arm);
  EXPECT_EQ(arm->width, 128.0f);
  // Unbent, the head is W - 10 out along the base angle.
  const Vector3 base = t->getMovementDriver()->worldPosition;
  EXPECT_NEAR(t->baseAngle, baseAngle, 4e-3);
  EXPECT_NEAR(t->position.x, base.x + 118.0f * std::cos(t->baseAngle), 0.05f);
  EXPECT_NEAR(t->position.y, base.y + 118.0f * std::sin(t->baseAngle), 0.05f);

  const Vector3 goal(-150.0f, -280.0f, 0.0f);
  w.as(w.server(), [&] { t->aim(goal.x, goal.y, 0.0f, 1.0f); });
  const float first = std::atan2(goal.y - base.y, goal.x - base.x);
  w.game.runSeconds(1.5);
  for (NetRole* r : w.game.roles()) {
    TentacleEnemy* c = w.on(r, t);
    EXPECT_NEAR(c->bend.value, angleDifference(baseAngle, first), 2e-3) << w.game.label(r);
    EXPECT_NEAR(wrapped(c->rotation.z - std::atan2(goal.y - c->position.y, goal.x - c->position.x)), 0.0f, 2e-3);
  }
  const float bent = t->bend.value;
  w.as(w.server(), [&] { g->getMovementDriver()->setPlacement(Vector3(250.0f, 100.0f, 0.0f), 0.0f, 0.0f); });
  w.game.runFrames(3);
  for (NetRole* r : w.game.roles()) {
    TentacleEnemy* c = w.on(r, t);
    EXPECT_NEAR(c->getMovementDriver()->worldPosition.x, 270.0f, 1e-3);
    EXPECT_EQ(c->bend.value, bent);
    EXPECT_NEAR(wrapped(c->rotation.z - std::atan2(goal.y - c->position.y, goal.x - c->position.x)), 0.0f, 0.02f)
        << w.game.label(r);
  }
}

namespace {
struct GunCase {
  const char* name;
  std::function<TentacleEnemy*(EnemyWorld&, EnemyGroup*)> make;
  const char* shotKey;
  float distance;
  const char* sound;
  // Flares the client shows at the muzzle; trail spawners (with Detail on).
  int flares, trails;
};

std::vector<GunCase> gunCases() {
  const Vector3 base(0.0f, 0.0f, 0.0f);
  return {
      {"Lasergun0", [=](EnemyWorld& w, EnemyGroup* g) { return turret<Lasergun0>(w, g, base, 0.0f, true); },
       "_4f88f772", 75.0f, "zap2", 0, 1},
      {"Lasergun1", [=](EnemyWorld& w, EnemyGroup* g) { return turret<Lasergun1>(w, g, base, 0.0f, true); },
       "_9464c3ff", 84.0f, nullptr, 1, 0},
      {"Lasergun2", [=](EnemyWorld& w, EnemyGroup* g) { return turret<Lasergun2>(w, g, base, 0.0f, true); },
       "_00013333", 20.0f, "tubePop", 0, 0},
      {"Lasergun4", [=](EnemyWorld& w, EnemyGroup* g) { return turret<Lasergun4>(w, g, base, 0.0f, true); },
       "_64be7f11", 60.0f, "zap3", 1, 0},
  };
}
}  // namespace

// Each gun's shot leaves its muzzle along the angle on every machine under
// one id; its flash or spray and its sound come on the client only.
TEST(TentacleEnemyShoot, EachGunItsShotEffectAndSound) {
  TentacleSounds sounds;
  const float angle = PI / 6.0f;
  for (const GunCase& k : gunCases()) {
    SCOPED_TRACE(k.name);
    TentacleWorld w;
    ASSERT_TRUE(w.started);
    EnemyGroup* g = holder(w, Vector3());
    TentacleEnemy* t = k.make(w, g);
    w.game.runFrames(2);
    TentacleSounds::heard.clear();
    w.as(w.server(), [&] { t->netShoot(100.0f, 40.0f, 0.0f, angle); });
    // Where it starts: the muzzle, before it moved.
    auto* made = dynamic_cast<Bullet*>(w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->firstKezChild());
    ASSERT_TRUE(made);
    EXPECT_NEAR(made->position.x, 100.0f + k.distance * std::cos(angle), 0.1f);
    EXPECT_NEAR(made->position.y, 40.0f + k.distance * std::sin(angle), 0.1f);
    EXPECT_NEAR(made->heading, angle, 2e-3);
    w.game.runFrames(1);
    std::vector<int32_t> ids;
    for (NetRole* r : w.game.roles()) {
      KezBase* shots = w.layer(r, GameController::ENEMY_SHOT_LAYER);
      auto* shot = dynamic_cast<Bullet*>(shots->firstKezChild());
      ASSERT_TRUE(shot) << w.game.label(r);
      EXPECT_EQ(shot->nextKezSibling(), nullptr);
      EXPECT_EQ(shot->getClassInfo()->name, k.shotKey);
      ids.push_back(shot->objectUID);
      KezBase* effects = w.layer(r, GameController::EFFECT_LAYER);
      const bool client = r != w.server();
      EXPECT_EQ(countIn<Flare>(effects), client ? k.flares : 0) << w.game.label(r);
      EXPECT_EQ(countIn<ParticleTrailEmitter>(effects), client ? k.trails : 0) << w.game.label(r);
      if (k.sound) {
        EXPECT_EQ(TentacleSounds::count(r, k.sound), client ? 1 : 0) << w.game.label(r);
      }
    }
    EXPECT_EQ(ids[0], ids[1]);
  }
}

// The red beam hangs on the gun that fired it and ends with it.
TEST(TentacleEnemyShoot, RedBeamEndsWithItsGun) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EnemyGroup* g = holder(w, Vector3());
  auto* t = turret<Lasergun1>(w, g, Vector3(), PI / 2.0f, true);
  w.game.runFrames(2);
  w.as(w.server(), [&] { t->netShoot(0.0f, 100.0f, 0.0f, -PI / 2.0f); });
  w.game.runFrames(2);
  for (NetRole* r : w.game.roles()) {
    auto* beam = dynamic_cast<BulletTaperBeamRed*>(w.layer(r, GameController::ENEMY_SHOT_LAYER)->firstKezChild());
    ASSERT_TRUE(beam) << w.game.label(r);
    EXPECT_EQ(beam->anchor.get(), w.on(r, t));
    EXPECT_NEAR(beam->maxAngle, PI / 16.0f, 1e-3);
    EXPECT_NEAR(beam->position.y, 16.0f, 0.1f);
  }
  w.as(w.server(), [&] { g->deleteMe = 1; });
  w.game.runFrames(4);
  for (NetRole* r : w.game.roles())
    EXPECT_EQ(countIn<BulletTaperBeamRed>(w.layer(r, GameController::ENEMY_SHOT_LAYER)), 0) << w.game.label(r);
}

// With the Detail option off the thick laser comes without its spray.
TEST(TentacleEnemyShoot, NoSprayWithoutDetail) {
  TentacleWorld w;
  ASSERT_TRUE(w.started);
  setDetailLevelOption(0);
  EnemyGroup* g = holder(w, Vector3());
  auto* t = turret<Lasergun0>(w, g, Vector3(), 0.0f, true);
  w.game.runFrames(2);
  w.as(w.server(), [&] { t->netShoot(0.0f, 0.0f, 0.0f, 0.0f); });
  w.game.runFrames(1);
  EXPECT_EQ(countIn<BulletThickLaser>(w.layer(w.client(), GameController::ENEMY_SHOT_LAYER)), 1);
  EXPECT_EQ(countIn<ParticleTrailEmitter>(w.layer(w.client(), GameController::EFFECT_LAYER)), 0);
  EXPECT_EQ(t->arm()->segments, 8);
  setDetailLevelOption(MAX_DETAIL_LEVEL);
}

// A client that joins later gets the turret's style, base angle, target,
// bend and head from the copy, and builds its arm in the right picture.
TEST(TentacleEnemyCopy, LateJoinerAgrees) {
  TentacleWorld w(NetRole::GAME_LAN);
  ASSERT_TRUE(w.started);
  EnemyGroup* g = holder(w, Vector3(0.0f, 100.0f, 0.0f));
  auto* t = turret<Lasergun4>(w, g, Vector3(-40.0f, 0.0f, 0.0f), 3.0f * PI / 4.0f, false);
  w.game.runFrames(2);
  w.as(w.server(), [&] { t->aim(-300.0f, -200.0f, 0.0f, 0.5f); });
  w.game.runSeconds(1.0);
  w.server()->maxNodes = 2;
  Client& late = w.game.addClient();
  for (int i = 0; i < 200 && !(late.root && w.on(&late, t)); ++i) w.game.frame();
  w.game.runFrames(2);
  auto* c = w.on(&late, t);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->style, 0);
  EXPECT_NEAR(c->baseAngle, 3.0f * PI / 4.0f, 2e-3);
  EXPECT_NEAR(c->target.x, -300.0f, 0.1f);
  EXPECT_NEAR(c->target.y, -200.0f, 0.1f);
  EXPECT_NEAR(c->bend.end, t->bend.end, 2e-3);
  EXPECT_NEAR(c->bend.value, t->bend.value, 0.02f);
  EXPECT_NEAR(wrapped(c->rotation.z - t->rotation.z), 0.0f, 0.02f);
  ASSERT_TRUE(c->arm());
  EXPECT_EQ(c->arm()->width, 128.0f);
  EXPECT_EQ(c->arm()->texture, t->arm()->texture);
  EXPECT_NEAR(c->position.x, t->position.x, 0.5f);
  EXPECT_NEAR(c->position.y, t->position.y, 0.5f);
}

// From a peer, start, aim and shoot with a value that is no number are
// dropped; a second start is dropped too.
TEST(TentacleEnemyPeer, CallsWithNoNumbersAreDropped) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  EnemyGroup* g = holder(w, Vector3());
  auto* t = turret<Lasergun0>(w, g, Vector3(), 0.0f, true);
  auto* fresh = w.make<Lasergun0>([](Lasergun0*) {});
  const float nan = std::nanf(""), inf = INFINITY;
  EXPECT_TRUE(TentacleEnemyStartRPC(fresh, Vector3(1, 2, 0), 0.5f, true).isValid());
  EXPECT_FALSE(TentacleEnemyStartRPC(t, Vector3(1, 2, 0), 0.5f, true).isValid());
  EXPECT_FALSE(TentacleEnemyStartRPC(fresh, Vector3(nan, 2, 0), 0.5f, true).isValid());
  EXPECT_FALSE(TentacleEnemyStartRPC(fresh, Vector3(1, 2, 0), inf, true).isValid());
  EXPECT_TRUE(TentacleEnemyAimRPC(t, Vector3(1, 2, 0), 1.0f).isValid());
  EXPECT_FALSE(TentacleEnemyAimRPC(t, Vector3(1, inf, 0), 1.0f).isValid());
  EXPECT_FALSE(TentacleEnemyAimRPC(t, Vector3(1, 2, 0), nan).isValid());
  EXPECT_TRUE(TentacleEnemyShootRPC(t, Vector3(1, 2, 0), 0.0f).isValid());
  EXPECT_FALSE(TentacleEnemyShootRPC(t, Vector3(nan, 2, 0), 0.0f).isValid());
  EXPECT_FALSE(TentacleEnemyShootRPC(t, Vector3(1, 2, 0), -inf).isValid());
  EXPECT_FALSE(TentacleEnemyShootRPC(nullptr, Vector3(1, 2, 0), 0.0f).isValid());
}
