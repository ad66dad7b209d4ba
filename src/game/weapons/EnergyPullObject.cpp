/*
 * Runs an energy bar that orbits its owner's ship. construct and setAngle send RPCs whose execute
 * calls the local_ versions. tick advances the angle and places and turns the bar on every
 * machine, but only a server role tests for player touches and resends the angle now and then. The
 * bar is an owned BendQuad whose bend and anchor shapeBar sets after local construction and after
 * replication. serialize checks every incoming value before any member changes.
 */
#include "game/weapons/EnergyPullObject.h"

#include <cmath>

#include "engine/Quad.h"
#include "game/play/GameController.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(EnergyPullObject, "_099659b3", SpecialObjectBase);
KEZ_IMPLEMENT_CLASS(EnergyPullObjectConstructRPC, "_0b3057db", RPC);
KEZ_IMPLEMENT_CLASS(EnergyPullObjectSetAngleRPC, "_be983a33", RPC);
KEZ_IMPLEMENT_CLASS(EnergyPullObjectTouchRPC, "_a293f43e", RPC);

namespace {
constexpr int32_t BAR_SEGMENTS = 8;
}  // namespace

EnergyPullObject::EnergyPullObject() : bar(new BendQuad()) {
  bar->copyAppearance(dynamic_cast<Quad*>(EffectKit::frame("energyPull2:0")));
  bar->segments = BAR_SEGMENTS;
  bar->allocate();
  setImage(bar);
  bOwnsImage = 1;
}

float EnergyPullObject::wrapAngle(float a) {
  // Non-finite input becomes 0 so that NaN never reaches cos or sin. For example, −1 gives fmod
  // −1, plus 2π that is about 5.283, and 7 gives about 0.717.
  if (!std::isfinite(a)) return 0.0f;
  float w = std::fmod(a, EffectKit::TWO_PI);
  if (w < 0.0f) w += EffectKit::TWO_PI;
  // A tiny negative remainder can round up to 2 pi itself.
  if (w >= EffectKit::TWO_PI) w = 0.0f;
  return w;
}

void EnergyPullObject::shapeBar() {
  // The bend is the bar's width over the orbit radius. A zero or non-finite length skips it rather
  // than dividing by zero; peers cannot send such lengths, because serialize and the construct RPC
  // refuse them.
  if (length != 0.0f && std::isfinite(length)) bar->setBend(bar->width / length);
  bar->setAnchor(4);
}

void EnergyPullObject::construct(PlayerInfo* player, float newLength, float newSpeed, float newPhase) {
  EnergyPullObjectConstructRPC m(this, player, newLength, newSpeed, newPhase);
  m.run();
}

void EnergyPullObject::local_construct(PlayerInfo* player, float newLength, float newSpeed, float newPhase) {
  local_setOwner(player);
  length = newLength;
  speed = newSpeed;
  phase = newPhase;
  shapeBar();
  NetRole* role = currentRole();
  if (role) {
    // The sphere sits at the bar's origin mapped through the current bend, so shapeBar must run
    // before it.
    addHitSphere(bar->skinToLocal(bar->origin), SPHERE_RADIUS);
  }
  // A server role keeps the bar hidden.
  if (role && role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    bHidden = 1;
  }
}

void EnergyPullObject::netPostReplicate() {
  // Proxies are made only while a controller exists. shapeBar runs regardless, so the bend follows
  // the replicated length.
  if (GameController* gc = GameController::current()) createShapeProxies(&gc->enemyTargets);
  shapeBar();
}

void EnergyPullObject::setAngle(float newAngle) {
  EnergyPullObjectSetAngleRPC m(this, newAngle);
  m.run();
}

void EnergyPullObject::tick(double, double dt) {
  // Each machine advances the angle itself; wrapping keeps it bounded in [0, 2π) however long the
  // bar lives.
  angle = wrapAngle(angle + speed * float(dt));
  const float a = phase + angle;
  if (PlayerObject* ship = getShip()) {
    // a = phase + angle. With length 100 and a = 0 the bar sits 100 units to the ship's right, and
    // the extra quarter turn at 326 lays it along the circle's tangent.
    setPosition(ship->position.x + std::cos(a) * length, ship->position.y + std::sin(a) * length, ship->position.z);
    setRotation(0.0f, 0.0f, a + HALF_PI);
  }
  NetRole* role = currentRole();
  if (!role || !role->isServer) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  // Clients integrate the angle themselves, so the server corrects their drift only on ticked
  // frames whose count is a multiple of 100.
  if (role->tickedThisFrame && role->tickCount % ANGLE_EVERY == 0) setAngle(angle);
  touchPlayers();
}

void EnergyPullObject::touchPlayers() {
  GameController* gc = GameController::current();
  if (!gc) return;
  // The early return after netCollide reports at most one contact per tick.
  for (KezBase* c = shapes.firstKezChild(); c; c = c->nextKezSibling()) {
    auto* own = dynamic_cast<HitSphere*>(c);
    if (!own || !own->bActive) continue;
    for (KezBase* p = gc->playerTargets.firstKezChild(); p; p = p->nextKezSibling()) {
      auto* proxy = dynamic_cast<GameObjectShapeProxy*>(p);
      HitSphere* other = proxy ? proxy->getShape() : nullptr;
      if (!other || !other->bActive) continue;
      if (!own->intersectsSphereSwept(*other)) continue;
      netCollide(own, other);
      return;
    }
  }
}

void EnergyPullObject::onCollision(HitSphere*, HitSphere*) {
  NetRole* role = currentRole();
  if (!role || !role->isServer) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  // Deletion happens only under a server role; clients lose the bar through replication.
  deleteMe = 1;
}

void EnergyPullObject::serialize(Packet& packet) {
  GameObject::serialize(packet);
  // The write and read order (speed, angle, phase, length) must match on both ends. On reading,
  // members are assigned only after every check passes, so a bad packet keeps the old state.
  float values[4] = {speed, angle, phase, length};
  for (float& v : values) packet.doFloat16(&v);
  if (packet.mode != Packet::READ || packet.failed()) return;
  for (float v : values) {
    if (!std::isfinite(v)) {
      packet.fail();
      return;
    }
  }
  // shapeBar divides by the length, so 0 is refused.
  if (values[3] == 0.0f) {
    packet.fail();
    return;
  }
  speed = values[0];
  angle = wrapAngle(values[1]);
  phase = values[2];
  length = values[3];
}

void EnergyPullObjectConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  p->doFloat16(&length);
  p->doFloat16(&speed);
  p->doFloat16(&phase);
}

bool EnergyPullObjectConstructRPC::isValid() const {
  // Mirrors the replication checks and also requires the owner reference to resolve.
  return target && owner && std::isfinite(length) && std::isfinite(speed) && std::isfinite(phase) && length != 0.0f;
}

void EnergyPullObjectSetAngleRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&angle);
}

bool EnergyPullObjectSetAngleRPC::isValid() const { return target && std::isfinite(angle); }
