/*
 * Runs a wave enemy that charges and fires a horizontal laser on a repeating timer. The construct
 * call sets up motion, facing, hit points and a hit sphere, then enters the charge state after the
 * first delay; onStateEntered alternates charge and shot, each scheduling the other. On the shot
 * only the server looks for the first player sphere on the line and sends laserHit, which every
 * machine applies, while clients draw the beam.
 */
#include "game/enemies/Bugle.h"

#include <algorithm>
#include <cmath>

#include "engine/GameServices.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/enemies/EggShip.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Flare.h"
#include "game/weapons/LaserGreen.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(Bugle, "_04ec3e0f", Enemy);
KEZ_IMPLEMENT_CLASS(BugleConstructRPC, "_88b0d0b7", RPC);
KEZ_IMPLEMENT_CLASS(BugleFireRPC, "_edd7526a", RPC);
KEZ_IMPLEMENT_CLASS(BugleLaserHitRPC, "_f89ce786", RPC);

void (*Bugle::laserHitRaised)(Bugle*, HitSphere*) = nullptr;

namespace {
// The flash stands this far above the bugle.
const Vector3 FLASH_OFFSET(0.0f, 58.0f, 0.0f);

bool sideValid(int32_t s) { return s == 1 || s == -1; }
}  // namespace

Bugle::Bugle() : laserLength(float(GameField::WIDTH)) {
  basePoints = 15000;
  setLoot(0, 1.0f / 30.0f, 1);
  setImage(findSkin("bugle:0"));
}

// ---------------------------------------------------------------- calls

void Bugle::construct(double firstDelay, double interval, int32_t newSide) {
  BugleConstructRPC m(this, firstDelay, interval, newSide);
  m.run();
}

void Bugle::local_construct(double firstDelay, double interval, int32_t newSide) {
  setupMotion();
  // Negative delays and intervals count as 0; side 1 gives heading 0 and -1 gives π, with
  // headingDir (1,0,0) or (-1,0,0).
  fireInterval = std::max(interval, 0.0);
  side = newSide;
  heading = side == 1 ? 0.0f : EffectKit::PI;
  headingDir = Vector3(std::cos(heading), std::sin(heading), 0.0f);
  setHitPoints(scaleByPlanet(500, 150));
  addHitSphere(Vector3(-15.0f, -12.0f, 0.0f), 25.0f);
  // Example with firstDelay 2 and interval 3: charge at 2 s, shot at 2.5 s, charge at 5.5 s, shot
  // at 6 s, so shots come every interval + 0.5 s.
  local_setState(STATE_CHARGE, std::max(firstDelay, 0.0));
}

void Bugle::fire(float x, float y, float z, int32_t value) {
  BugleFireRPC m(this, Vector3(x, y, z), value);
  m.run();
}

void Bugle::laserHit(HitSphere* sphere) {
  BugleLaserHitRPC m(this, sphere);
  m.run();
}

void Bugle::local_laserHit(HitSphere* sphere) {
  // The hook sees the hit before the damage is forwarded at the sphere's own position.
  if (laserHitRaised) laserHitRaised(this, sphere);
  const Vector3 at = sphere->position;
  sphere->forwardHit(this, LASER_DAMAGE, LASER_KIND, at.x, at.y, at.z);
}

// ---------------------------------------------------------------- set-up and tick

void Bugle::netPostReplicate() {
  Enemy::netPostReplicate();
  if (sideValid(side)) setScale(float(side), 1.0f, 1.0f);
}

void Bugle::tick(double time, double dt) {
  now = time;
  followMotion(time, dt, true);
  const Vector3 flashAt = position + FLASH_OFFSET;
  // Renderable children, such as the flares the charge appends, stay at the flash point as the
  // bugle moves.
  for (KezBase* c = firstKezChild(); c; c = c->nextKezSibling())
    if (auto* child = dynamic_cast<Renderable*>(c)) child->setPosition(flashAt.x, flashAt.y, flashAt.z);
  Enemy::tick(time, dt);
}

void Bugle::onStateEntered() {
  NetRole* r = role();
  if (state == STATE_CHARGE) {
    if (r && !r->isServer) {
      RoleFlagScope clientSide(r->bExecutesOnServer, 0);
      const Vector3 at = position + FLASH_OFFSET;
      append(new Flare(at.x, at.y, at.z, 0xFFFFFFFF, 1.0f, 2.5, 3));
      playSound(findSound("bugleBeep"), position);
    }
    // Every machine: the server runs the delay, the clients wait for it.
    local_setState(STATE_SHOT, CHARGE_SECONDS);
  } else if (state == STATE_SHOT) {
    if (r && r->isServer) {
      RoleFlagScope serverSide(r->bExecutesOnClient, 0);
      fire(position.x, position.y, position.z, 0);
    }
    local_setState(STATE_CHARGE, fireInterval);
  }
}

Vector3 Bugle::muzzleInWorld() const {
  Vector3 at;
  // With side -1 the world matrix mirrors the muzzle's x offset of 48, so the beam starts on the
  // bugle's left.
  transformCoord(at, muzzle(), worldMatrix);
  return at;
}

HitSphere* Bugle::firstOnLine(const Vector3& from) const {
  GameController* gc = controller();
  if (!gc) return nullptr;
  // A zero-width beam from the muzzle along heading for laserLength; null when no sphere in
  // playerTargets crosses it.
  return Bullet::findInLayer(&gc->playerTargets, [&](HitSphere* s) {
    return s->intersectsBeam(from, heading, laserLength, 0.0f, nullptr, nullptr);
  });
}

void Bugle::onFire(float, float, float, int32_t) {
  // The beam starts at the muzzle; the call's x, y and z are not used.
  const Vector3 from = muzzleInWorld();
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    if (HitSphere* struck = firstOnLine(from)) laserHit(struck);
  }
  if (r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    GameController* gc = controller();
    if (KezBase* ground = gc ? gc->getLayer(GameController::BANNER_LAYER) : nullptr)
      ground->append(new LaserGreen(from.x, from.y, from.z, laserLength, heading, 0));
    playSound(findSound("bugleZap"), position);
  }
}

// ---------------------------------------------------------------- events

void Bugle::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  // lastRicochetSound and the last tick's time space out the ricochet sounds.
  EggShip::ricochet(lastRicochetSound, now, Vector3(x, y, z), killed);
}

void Bugle::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  NetRole* r = role();
  if (!r || r->isServer) return;
  const Vector3 at = position;
  const int32_t count = getDetailLevelOption() != 0 ? 10 : 5;
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new Sparks(count, at.x, at.y, at.z, 100.0f, 200.0f, 0.0f, EffectKit::TWO_PI, 0xFF8080FF, 1.0, 5.0f);
  });
  playSound(findSound("explosionSmall"), at, -0.25f, 0.0f);
}

// ---------------------------------------------------------------- replication

void Bugle::serialize(Packet& packet) {
  Enemy::serialize(packet);
  TimedState::serialize(packet);
  int32_t s = side;
  double interval = fireInterval;
  packet.doInt(&s);
  packet.doDouble16(&interval);
  // A read applies side and interval only if the packet is intact and both are valid, then
  // rebuilds heading and headingDir, which are not sent.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!sideValid(s) || !std::isfinite(interval)) {
    NET_LOG("A bugle's copy with side %d or an interval that is no number; refused.", s);
    packet.fail();
    return;
  }
  side = s;
  fireInterval = std::max(interval, 0.0);
  heading = side == 1 ? 0.0f : EffectKit::PI;
  headingDir = Vector3(std::cos(heading), std::sin(heading), 0.0f);
}

void BugleConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doDouble16(&firstDelay);
  p->doDouble16(&interval);
  p->doInt(&side);
}

bool BugleConstructRPC::isValid() const {
  if (!target || target->motion.get()) return false;
  if (sideValid(side) && std::isfinite(firstDelay) && std::isfinite(interval)) return true;
  NET_LOG("Bugle construct with side %d, delay %g, interval %g; the call is dropped.", side, firstDelay, interval);
  return false;
}

void BugleLaserHitRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &sphere);
}

bool BugleLaserHitRPC::isValid() const {
  if (!target) return false;
  if (sphere) return true;
  NET_LOG("A bugle's laser hit without a sphere; the call is dropped.");
  return false;
}
