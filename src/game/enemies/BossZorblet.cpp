/*
 * Runs the giant zorblet boss and its three variants, whose constructors set stats and loot;
 * variant 1 also adds a cry and a camera blend on entry. construct sends a call that runs
 * local_construct on every machine, building the entry curve, hit points, bob phase and hit
 * spheres. tick lets the server append roaming Bezier legs, bobs and squashes the boss on every
 * machine through setTransform, and lets clients bend the wings and feet and pick the head
 * picture. onTransformChanged pushes the boss's world matrix into each drawn part. onFire drops
 * eggs from shared random draws, and serialize replicates the bob base and phase.
 */
#include "game/enemies/BossZorblet.h"

#include <algorithm>
#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/Quad.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/Feather.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(BossZorblet, "_b7af9f8c", Enemy);
KEZ_IMPLEMENT_CLASS(BossZorbletVariant1, "_ada3914d", BossZorblet);
KEZ_IMPLEMENT_CLASS(BossZorbletVariant2, "_ada3914e", BossZorblet);
KEZ_IMPLEMENT_CLASS(BossZorbletVariant3, "_ada3914f", BossZorblet);
KEZ_IMPLEMENT_CLASS(BossZorbletConstructRPC, "_c33f4d74", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletVariant1ConstructRPC, "_6d7880f5", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletHitRPC, "_0f06c51e", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletDestroyedRPC, "_f76dba52", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletFireRPC, "_0e27c047", RPC);

namespace {
constexpr float ZORBLET_BOSS_TANGENT = 200.0f;
constexpr double FEATHER_PAUSE = 0.1;
constexpr int32_t WING_SEGMENTS_DETAILED = 16;
constexpr int32_t WING_SEGMENTS_PLAIN = 8;
}  // namespace

BossZorblet::BossZorblet() {
  resistantMask = KIND_HEAVY;
  vulnerableMask = KIND_PLAIN | KIND_FORK;
  firstFireDelay = 3.0;
  minFireDelay = 0.0;
  maxFireDelay = 0.0;
  body.setImage(findSkin("zorbletBoss:0"));
  // Detail level 1 or more gives 16 segments per wing strip, and lower levels give 8. The count is
  // set before allocate is called on the strip.
  const int32_t segments = getDetailLevelOption() >= 1 ? WING_SEGMENTS_DETAILED : WING_SEGMENTS_PLAIN;
  for (int i = 0; i < 2; ++i) {
    BendQuad* strip = new BendQuad();
    strip->copyAppearance(dynamic_cast<Quad*>(findSkin("zorbletBossWing:0")));
    strip->segments = segments;
    strip->allocate();
    strip->setAnchor(ANCHOR_LEFT_MIDDLE);
    wingStrips[i] = strip;
    wings[i].setImage(strip);
    // bOwnsImage marks the strip as the wing's. wingStrips keeps the same two pointers so tick can
    // bend them.
    wings[i].bOwnsImage = 1;
    feet[i].setImage(findSkin("zorbletBoss:1"));
  }
  // Scale -1 on x mirrors the right wing and foot, so one picture serves both sides.
  wings[1].setScale(-1.0f, 1.0f, 1.0f);
  feet[1].setScale(-1.0f, 1.0f, 1.0f);
  headPictures = EffectKit::sheet("zorbletBossHead");
  head.setPosition(0.0f, -2.0f, 0.0f);
  // The parts follow the boss through their post matrices; the boss itself
  // has no picture to test against the view.
  for (Renderable* part : {&body, &wings[0], &wings[1], &feet[0], &feet[1], &head}) part->bSkipVisibility = 1;
}

BossZorblet::~BossZorblet() = default;

BossZorbletVariant1::BossZorbletVariant1() {
  startHitPoints = 50000;
  basePoints = 10000;
  legSpeed = 60.0f;
  eggSpeedMin = 50.0f;
  eggSpeedMax = 150.0f;
  size = 1.0f;
  roam[BOTTOM] = 0.0f;
  firstFireDelay = 6.0;
  minFireDelay = 3.0;
  maxFireDelay = 10.0;
  setLoot(6, 1.0f, 1);
  setLoot(7, 1.0f, 1);
  setLoot(8, 1.0f, 1);
  setLoot(9, 1.0f, 5);
  setLoot(10, 1.0f, 10);
}

BossZorbletVariant2::BossZorbletVariant2() {
  startHitPoints = 60000;
  basePoints = 100000;
  legSpeed = 80.0f;
  eggSpeedMin = 50.0f;
  eggSpeedMax = 200.0f;
  size = 1.0f;
  roam[BOTTOM] = -100.0f;
  firstFireDelay = 3.0;
  minFireDelay = 0.25;
  maxFireDelay = 1.5;
  setLoot(1, 1.0f, 1);
  setLoot(6, 1.0f, 1);
  setLoot(7, 1.0f, 1);
  setLoot(8, 1.0f, 1);
  setLoot(9, 1.0f, 1);
  setLoot(10, 1.0f, 5);
}

BossZorbletVariant3::BossZorbletVariant3() {
  startHitPoints = 40000;
  basePoints = 100000;
  legSpeed = 100.0f;
  eggSpeedMin = 50.0f;
  eggSpeedMax = 250.0f;
  // size scales the hit spheres, egg offsets, drawn stretch and death effects. At 0.7 the sphere
  // radii become 35 and 22.4.
  size = 0.7f;
  roam[BOTTOM] = -100.0f;
  firstFireDelay = 3.0;
  minFireDelay = 0.5;
  maxFireDelay = 2.0;
  setLoot(0, 0.5f, 1);
  setLoot(1, 1.0f, 1);
  setLoot(7, 1.0f, 1);
  setLoot(8, 1.0f, 1);
  setLoot(9, 1.0f, 1);
  setLoot(10, 1.0f, 3);
}

// ---------------------------------------------------------------- helpers

int32_t BossZorblet::headFrame(float w, int32_t frames) {
  if (frames <= 0) return 0;
  // w is the hurt level. With 5 frames and w = 0.5, 1.25 times 0.5 is 0.625 of the way to frame 4,
  // which is 2.5 and truncates to 2. From w = 0.8 on, it reaches the last frame.
  const int32_t i = int32_t(lerpClamped(0.0f, float(frames - 1), 1.25f * w));
  return std::clamp(i, 0, frames - 1);
}

float BossZorblet::wingBend(float theta, float w, double time) {
  // The first term runs from 5 pi/16 at theta = 0 down to -pi/4 at theta = pi. When hurt, w adds a
  // fast flutter of up to 0.25 radians.
  return ((std::cos(theta) + 1.0f) / 2.0f) * (9.0f * PI / 16.0f) - PI / 4.0f +
         0.25f * w * float(std::cos(64.0 * time));
}

Vector3 BossZorblet::roamTarget(float r1, float r2) const {
  // r2 picks x between LEFT and RIGHT, and r1 picks y between BOTTOM and TOP. r1 = 0 with r2 = 1
  // gives (roam[RIGHT], roam[BOTTOM]).
  return Vector3(roam[LEFT] + (roam[RIGHT] - roam[LEFT]) * r2, roam[BOTTOM] + (roam[TOP] - roam[BOTTOM]) * r1, 0.0f);
}

float BossZorblet::heading() const {
  MovementDriver* driver = getMovementDriver();
  // Falls back to 0 with no driver, so tick's tilt and the legs' tangents still have a value.
  return driver ? driver->worldAngle : 0.0f;
}

// ---------------------------------------------------------------- calls

void BossZorblet::construct(float x) {
  BossZorbletConstructRPC m(this, x);
  m.run();
}

void BossZorblet::local_construct(float x) {
  NetRole* r = role();
  setupMotion();
  // The entry: from above the field's top down into its upper half. The
  // field's height, never a window's, so every machine flies the same path.
  auto* entry = new MovementBezier();
  if (r) r->registerObject(entry, 0);
  entry->setSpeed(legSpeed, false);
  entry->netActivate();
  const float h = float(GameField::HEIGHT);
  // Both points have downward tangents of 200, so the boss enters straight down at x from 0.75 h
  // to 0.25 h.
  entry->addPoint(x, 0.75f * h, 0.0f, -ZORBLET_BOSS_TANGENT);
  entry->addPoint(x, 0.25f * h, 0.0f, -ZORBLET_BOSS_TANGENT);
  if (MovementDriver* driver = getMovementDriver()) driver->netAddChild(entry);
  setHitPoints(startHitPoints);
  // Drawn from the role's netRandom, the same stream onFire uses for its eggs, rather than
  // kezRand. Without a role the phase is 0.
  const float phase = r ? r->netRandom.getF(1.0f) : 0.0f;
  bobPhase = phase;
  // One body sphere below the centre and one on each wing, every radius multiplied by size.
  const struct {
    float x, y, radius;
  } spheres[] = {{0.0f, -32.0f, 50.0f}, {64.0f, 0.0f, 32.0f}, {-64.0f, 0.0f, 32.0f}};
  for (const auto& s : spheres) {
    addHitSphere(Vector3(s.x, s.y, 0.0f), s.radius * size);
  }
}

// The call is refused once the target has motion, which means it is already set up. It is also
// refused when x is NaN or infinite, because x becomes both entry points' x.
bool BossZorbletConstructRPC::isValid() const {
  if (!target || target->motion.get()) return false;
  if (std::isfinite(x)) return true;
  NET_LOG("A giant zorblet's entry that is no number; the call is dropped.");
  return false;
}

void BossZorbletVariant1::construct(float x) {
  BossZorbletVariant1ConstructRPC m(this, x);
  m.run();
}

void BossZorbletVariant1::local_construct(float x) {
  BossZorblet::local_construct(x);
  playSoundFlat(findSound("zorbBossCry"));
  NetRole* r = role();
  // Only the client role blends the camera. The cry plays wherever this runs.
  if (GameController* gc = controller(); gc && onClientRole(r)) gc->blendCameras(0.025f, 2.0f);
}

bool BossZorbletVariant1ConstructRPC::isValid() const {
  if (!target || target->motion.get()) return false;
  if (std::isfinite(x)) return true;
  NET_LOG("A giant zorblet's entry that is no number; the call is dropped.");
  return false;
}

// ---------------------------------------------------------------- the tick

void BossZorblet::tick(double time, double dt) {
  // Kept for onHit, whose feather and pluck pauses are measured against the last tick's time.
  now = time;
  MovementDriver* driver = getMovementDriver();
  if (driver) driver->tick(time, dt);
  NetRole* r = role();
  if (driver && r && r->isServer && !driver->firstChild && !deleteMe) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    // r1 sets the target's y and r2 its x in roamTarget, so the two draws must stay in this order.
    const float r1 = float(kezRand()) / 32768.0f;
    const float r2 = float(kezRand()) / 32768.0f;
    const Vector3 target = roamTarget(r1, r2);
    // The leg starts at the driver's local position with a tangent along the driver's angle, so it
    // leaves the way the boss is heading.
    const Vector3 from = driver->localPosition;
    const float a = driver->angle;
    auto* leg = new MovementBezier();
    r->registerObject(leg, 0);
    leg->setSpeed(legSpeed, false);
    leg->netActivate();
    leg->addPoint(from.x, from.y, ZORBLET_BOSS_TANGENT * std::cos(a), ZORBLET_BOSS_TANGENT * std::sin(a));
    // A leg that ends where it starts has no direction of its own: it keeps
    // the boss's heading.
    const float dx = target.x - from.x, dy = target.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Example: from (0, 0) to (30, 40), the length is 50 and the end tangent is (120, 160).
    if (length > 0.0f)
      leg->addPoint(target.x, target.y, ZORBLET_BOSS_TANGENT * dx / length, ZORBLET_BOSS_TANGENT * dy / length);
    else
      leg->addPoint(target.x, target.y, ZORBLET_BOSS_TANGENT * std::cos(a), ZORBLET_BOSS_TANGENT * std::sin(a));
    driver->netAddChild(leg);
  }
  // Advances half a cycle per second, so one bob takes 2 s. fmod keeps the phase from reaching 1.
  bobPhase = float(std::fmod(double(bobPhase) + 0.5 * dt, 1.0));
  const float theta = TWO_PI * bobPhase;
  const float c = std::cos(theta);
  // Without a driver, the last base position stays, including one read by serialize.
  if (driver) basePosition = driver->worldPosition;
  const float w = hurt;
  // At c = 1 and w = 0, s is 1.03125, widening x and narrowing y. w adds a sin(4 pi w) ripple of
  // at most 0.05 w.
  const float s = 1.0f + c / 32.0f + std::sin(2.0f * TWO_PI * w) * 0.05f * w;
  // The boss bobs 16 units either side of its base and is lowest at c = 1.
  const Vector3 at(basePosition.x, basePosition.y - 16.0f * c, basePosition.z);
  // The tilt is up to pi/16 against the heading's cosine: heading 0 tilts by -pi/16, and heading
  // pi/2 gives no tilt.
  const Vector3 turn(0.0f, 0.0f, -(PI / 16.0f) * std::cos(heading()));
  const Vector3 stretch(s * size, size / s, 1.0f);
  // Only the boss itself is moved here. The drawn parts follow through the post matrices that
  // onTransformChanged sets.
  setTransform(nullptr, &at, &turn, &stretch);
  if (onClientRole(r)) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    // hurt only changes in this block and in onHit's client part, so the flutter and head frames
    // are driven from client state.
    const float b = wingBend(theta, w, time);
    for (BendQuad* strip : wingStrips) strip->setBend(b);
    feet[0].setAngle(-b / 8.0f);
    feet[1].setAngle(b / 8.0f);
    // With no head sheet, or an empty one, the head keeps its current picture.
    const int32_t frames = headPictures ? int32_t(headPictures->skins.size()) : 0;
    if (frames > 0) head.setImage(headPictures->skins[size_t(headFrame(w, frames))]);
    // hurt falls by 2 a second, so a full hurt of 1 is gone in 0.5 s.
    hurt = std::max(0.0f, float(double(w) - 2.0 * dt));
  }
  Enemy::tick(time, dt);
}

void BossZorblet::render() {
  // Wings and feet come first, then the body and head over them, then the enemy's own drawing.
  wings[0].render();
  wings[1].render();
  feet[0].render();
  feet[1].render();
  body.render();
  head.render();
  Enemy::render();
}

void BossZorblet::onTransformChanged() {
  Enemy::onTransformChanged();
  // Each drawn part takes the boss's world matrix as its post matrix, which carries the bob, tilt
  // and squash onto it.
  for (Renderable* part : {&body, &wings[0], &wings[1], &feet[0], &feet[1], &head}) part->setPostMatrix(worldMatrix);
}

// ---------------------------------------------------------------- events

void BossZorblet::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  NetRole* r = role();
  if (!onClientRole(r)) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  hurt = 1.0f;
  // Feathers come at most once per 0.1 s of tick time.
  if (now > lastFeatherTime + FEATHER_PAUSE) {
    const float a = std::atan2(y - position.y, x - position.x);
    // kezRand % 3 gives 0 to 2 feathers at the higher detail levels, and % 2 gives 0 or 1.
    const int count = kezRand() % (getDetailLevelOption() >= 1 ? 3 : 2);
    for (int i = 0; i < count; ++i) {
      const float r1 = float(kezRand()) / 32768.0f;
      const float r2 = float(kezRand()) / 32768.0f;
      // The angle spans a + pi/2 to a + 3 pi/2, a half circle centred opposite the hit's direction
      // from the centre. The distance runs from 50 up to 200.
      const float angle = a + PI * r2 + PI / 2.0f;
      const float distance = 50.0f + 150.0f * r1;
      EffectKit::addToEffectLayer([&]() -> KezBase* { return new Feather(x, y, z, angle, distance); });
    }
    lastFeatherTime = now;
  }
  if (!killed && now > lastPluckTime + PLUCK_PAUSE) {
    // Picks one of zorbPluck1 to zorbPluck6. It never plays on the killing hit and plays at most
    // once per PLUCK_PAUSE.
    const int which = kezRand() % 6 + 1;
    playSound(findSound(Kez::format("zorbPluck%d", which)), Vector3(x, y, z), -0.25f, -0.1f);
    lastPluckTime = now;
  }
}

void BossZorblet::onFire(float x, float y, float z, int32_t) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  // Every machine runs this with the same world: without a shot layer none
  // makes an egg or draws, so the ids and draws stay in step.
  if (r && layer) {
    // Three netRandom draws in a fixed order: x offset, y offset, then extra speed. Every machine
    // must repeat the same sequence to stay in step.
    const float dx = r->netRandom.getF(100.0f) - 50.0f;
    const float dy = r->netRandom.getF(50.0f) - 50.0f;
    auto* egg = new Egg();
    r->registerObject(egg, 0);
    const float extra = r->netRandom.getF(eggSpeedMax - eggSpeedMin);
    // The offsets scale with size. The egg heads straight down (-pi/2) at eggSpeedMin plus the
    // extra draw.
    egg->launch(x + dx * size, y + dy * size, z, -PI / 2.0f, eggSpeedMin + extra, true, false);
    egg->netActivate();
    layer->netAddChild(egg);
  }
  // The drop sound plays even when no shot layer exists and no egg is made.
  playSound(findSound("eggDrop"), Vector3(x, y, z), -0.25f, 0.25f);
}

void BossZorblet::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  GameController* gc = controller();
  // Eggs and shots still in flight vanish with the boss on every machine.
  if (KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr) layer->netDeleteChildren();
  NetRole* r = role();
  // The smoke, sparks, explosion, sounds and camera blend below are for clients only.
  if (!onClientRole(r)) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 p = position;
  // k scales each effect's spread, speeds and sizes, so variant 3's 0.7 boss gives a smaller
  // burst.
  const float k = size;
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new SmokeEmitter(20, p.x, p.y, p.z, 50.0f * k, 500.0f * k, 0.0f, TWO_PI, 0.25, 0.5, 5.0f * k, 10.0f * k,
                            0xFFFFFFFF);
  });
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new Sparks(20, p.x, p.y, p.z, 300.0f * k, 500.0f * k, 0.0f, TWO_PI, 0, 0.4, 5.0f * k);
  });
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new ExplosionEmitter(10, p.x, p.y, p.z, 50.0f * k, 200.0f * k, 0.0f, TWO_PI, 0.3, 0.6, 3.0f * k, 6.0f * k,
                                0xFFFF8080);
  });
  playSound(findSound("explosionBoss"), p, 0.0f, 0.0f);
  playSound(findSound("zorbBossDie"), p, 0.0f, 0.0f);
  if (gc) gc->blendCameras(0.05f, 2.0f);
}

// ---------------------------------------------------------------- replication

void BossZorblet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vector3 base = basePosition;
  float phase = bobPhase;
  // Only x and y travel, and the phase goes as a 16-bit float, coarser than the local value.
  packet.doVector2(&base);
  packet.doFloat16(&phase);
  // On a write or a failed read nothing changes. A read keeps the local z, since only x and y were
  // sent.
  if (packet.mode != Packet::READ || packet.failed()) return;
  basePosition = Vector3(base.x, base.y, basePosition.z);
  bobPhase = phase;
}
