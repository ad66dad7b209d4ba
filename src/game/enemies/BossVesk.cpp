/*
 * Runs the final blob boss. local_construct, reached on every machine through the construct call,
 * sets up motion, hit points, a falling entry curve and one hit sphere. tick moves the boss and
 * the inner blob with the driver. Only the server appends a new Bezier leg when the driver has no
 * active movement, and only clients compute wobble, scale, colour and spin. onHit and onDestroyed
 * add client-side feedback.
 */
#include "game/enemies/BossVesk.h"

#include <algorithm>
#include <cmath>

#include "engine/KezMath.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EggSplat.h"
#include "game/weapons/ShockRing.h"

KEZ_IMPLEMENT_CLASS(BossVesk, "_1fd43738", Enemy);
KEZ_IMPLEMENT_CLASS(BossVeskConstructRPC, "_24d26320", RPC);

namespace {
constexpr int32_t H = GameField::HEIGHT;
// The entry falls in 5 s, each leg takes 2 s.
constexpr float VESK_ENTRY_RATE = 0.2f;
constexpr float VESK_LEG_RATE = 0.5f;
constexpr float VESK_TANGENT = 300.0f;
}  // namespace

BossVesk::BossVesk() {
  basePoints = 1000000;
  setImage(findSkin("veskWhite:0"));
  inner.setImage(findSkin("veskVesk:0"));
}

float BossVesk::damage(int32_t hp) const {
  // A maximum of zero or less would divide by zero, so it counts as unhurt. Otherwise a maximum of
  // 200000 with 150000 left gives 0.25.
  if (maxHitPoints <= 0) return 0.0f;
  return std::clamp(float(maxHitPoints - hp) / float(maxHitPoints), 0.0f, 1.0f);
}

// r2 maps to x and r1 maps to y. r1 = r2 = 0.5 gives (0, 0), and r2 near 1 gives x near 350.
Vector3 BossVesk::legTarget(float r1, float r2) { return Vector3(700.0f * r2 - 350.0f, 500.0f * r1 - 250.0f, 0.0f); }

Vector3 BossVesk::arrivalTangent(const Vector3& from, const Vector3& to, float heading) {
  const Vector3 way = to - from;
  const float length = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
  // A target on the boss itself has no direction: it keeps its heading.
  if (!(length > 0.0f) || !std::isfinite(length))
    return Vector3(VESK_TANGENT * std::cos(heading), VESK_TANGENT * std::sin(heading), 0.0f);
  // The unit direction times 300. From (0, 0) to (30, 40) the length is 50, giving (180, 240).
  return Vector3(VESK_TANGENT * way.x / length, VESK_TANGENT * way.y / length, VESK_TANGENT * way.z / length);
}

Vector3 BossVesk::blobScale(float d, float c) {
  // s is 2 unhurt and 1 at full damage. a stretches x and shrinks y by the same factor, so x times
  // y stays s squared; c = 1 gives a = 1.15.
  const float s = 2.0f - d;
  const float a = 1.0f + 0.15f * c;
  return Vector3(s * a, s / a, s);
}

uint32_t BossVesk::innerColour(float d) {
  uint32_t out = 0;
  return interpolateColor(out, 0xFFFFFFFF, 0xFFFF00FF, d);
}

float BossVesk::nextSpin(float rate, float heading, float d) {
  const float bound = EffectKit::TWO_PI * d;
  // The bound grows with damage. At d = 0 the spin is held at 0; at d = 0.5 it stays within plus
  // or minus pi.
  return std::clamp(rate - 0.05f * std::cos(heading), -bound, bound);
}

// ---------------------------------------------------------------- set-up

void BossVesk::construct() {
  BossVeskConstructRPC m(this);
  m.run();
}

void BossVesk::local_construct() {
  NetRole* r = role();
  setupMotion();
  setHitPoints(maxHitPoints);
  MovementDriver* driver = getMovementDriver();
  auto* entry = new MovementBezier();
  if (r) r->registerObject(entry, 0);
  entry->setSpeed(VESK_ENTRY_RATE, true);
  entry->netActivate();
  entry->addPoint(0.0f, float(3 * H / 2), 0.0f, 0.0f);
  entry->addPoint(0.0f, float(H / 2), 0.0f, -10.0f);
  entry->addPoint(0.0f, float(-H / 2), 0.0f, -300.0f);
  if (driver) driver->netAddChild(entry);
  addHitSphere(Vector3(15.0f, 0.0f, 0.0f), 120.0f);
}

// ---------------------------------------------------------------- tick and drawing

void BossVesk::tick(double time, double dt) {
  now = time;
  MovementDriver* driver = getMovementDriver();
  if (driver) {
    driver->tick(time, dt);
    const Vector3 p = driver->worldPosition;
    setPosition(p.x, p.y, p.z);
    inner.setPosition(p.x, p.y, p.z);
  }
  NetRole* r = role();
  if (r && r->isServer && driver && !driver->getActiveMovement() && !deleteMe) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    // Two draws, in this order.
    const float r1 = float(kezRand()) / 32768.0f;
    const float r2 = float(kezRand()) / 32768.0f;
    const Vector3 target = legTarget(r1, r2);
    const Vector3 from = driver->worldPosition;
    const float heading = driver->worldAngle;
    // The leg leaves along the current heading, so it bends smoothly out of the last one, and
    // arrives along the way to its target.
    const Vector3 out(VESK_TANGENT * std::cos(heading), VESK_TANGENT * std::sin(heading), 0.0f);
    const Vector3 in = arrivalTangent(from, target, heading);
    auto* leg = new MovementBezier();
    r->registerObject(leg, 0);
    leg->setSpeed(VESK_LEG_RATE, true);
    leg->netActivate();
    leg->addPoint(from.x, from.y, out.x, out.y);
    leg->addPoint(target.x, target.y, in.x, in.y);
    driver->netAddChild(leg);
  }
  if (r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    const float d = damage(hitPoints);
    // The wobble runs down by 1 a second, so a hit's full wobble is gone after 1 s. c swings with
    // cos(16 t) inside that envelope.
    wobble = std::max(0.0f, wobble - float(dt));
    const float c = wobble * std::cos(16.0f * float(time));
    const Vector3 s = blobScale(d, c);
    setScale(s.x, s.y, s.z);
    const float b = 1.0f + 0.07f * c;
    inner.setScale(b, 1.0f / b, 1.0f);
    inner.colour = innerColour(d);
    spin = nextSpin(spin, driver ? driver->worldAngle : 0.0f, d);
    setAngle(rotation.z + spin * float(dt));
  }
  Enemy::tick(time, dt);
}

void BossVesk::render() {
  inner.render();
  Enemy::render();
}

// ---------------------------------------------------------------- events

void BossVesk::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  NetRole* r = role();
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  // Every hit restarts the wobble; the sound comes at most twice a second.
  wobble = 1.0f;
  // Example: with the last sound at 10.0, a hit at 10.4 stays silent and one at 10.6 plays. The
  // killing hit never plays it.
  if (killed || !(now > lastBubbleSound + BUBBLE_SOUND_GAP)) return;
  playSound(findSound("veskBubble"), Vector3(x, y, z), -0.25f, 0.5f);
  lastBubbleSound = now;
}

void BossVesk::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  NetRole* r = role();
  // Only clients make the ring, the splat, the sound and the camera blend. The server keeps just
  // the enemy's own handling.
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 p = position;
  EffectKit::addToEffectLayer([&]() -> KezBase* { return new ShockRing(p.x, p.y, p.z, 0xFFFFFFFF, 800.0f, 0.75, 0.5); });
  EffectKit::addToEffectLayer([&]() -> KezBase* { return new EggSplat(p.x, p.y, p.z, 2.0f); });
  playSound(findSound("explosionBoss"), p, 0.0f, 0.0f);
  if (GameController* gc = controller()) gc->local_blendCameras(0.12f, 2.5f);
}
