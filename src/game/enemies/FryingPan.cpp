/*
 * Circles a frying pan around its owner's ship at the radius, speed and offset its construct call
 * sets. Every machine advances the orbit angle itself each tick and places and turns the pan from
 * the ship's position. The server also resends the angle now and then and alone checks collisions
 * with players. Clients play the pan's frames forward and back. The copy carries speed, angle,
 * offset and radius as 16-bit floats and is refused whole if any of them is not a number.
 */
#include "game/enemies/FryingPan.h"
#include "game/enemies/EnemyCommon.h"

#include <cmath>

#include "engine/KezRand.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EnergyPullObject.h"

KEZ_IMPLEMENT_CLASS(FryingPan, "_83c84a5e", SpecialObjectBase);
KEZ_IMPLEMENT_CLASS(FryingPanConstructRPC, "_e5f3ec46", RPC);
KEZ_IMPLEMENT_CLASS(FryingPanSetOrbitAngleRPC, "_90b79fbe", RPC);
KEZ_IMPLEMENT_CLASS(FryingPanTouchRPC, "_3c8e4f69", RPC);

FryingPan::FryingPan() {
  // The animation starts at a random phase drawn locally on each machine.
  animPhase = float(kezRand()) / 32768.0f;
  panSkin = EffectKit::sheet("fryingPan");
  setImage(findSkin("fryingPan:0"));
}

float FryingPan::advance(float angle, float speed, double dt) {
  // The angle brought back into [0, 2 pi) in one step, so a huge speed costs
  // no more than a small one.
  return EnergyPullObject::wrapAngle(angle + speed * float(dt));
}

void FryingPan::construct(PlayerInfo* player, float radius, float speed, float offset) {
  FryingPanConstructRPC m(this, player, radius, speed, offset);
  m.run();
}

void FryingPan::local_construct(PlayerInfo* player, float radius, float speed, float offset) {
  local_setOwner(player);
  orbitRadius = radius;
  orbitSpeed = speed;
  orbitOffset = offset;
  // The single hit sphere sits 14 units off the pan's origin along x, with radius 22.
  addHitSphere(Vector3(-14.0f, 0.0f, 0.0f), 22.0f);
}

void FryingPan::setOrbitAngle(float angle) {
  FryingPanSetOrbitAngleRPC m(this, angle);
  m.run();
}

// Any incoming angle is wrapped into [0, 2 pi) before it is stored.
void FryingPan::local_setOrbitAngle(float angle) { orbitAngle = EnergyPullObject::wrapAngle(angle); }

void FryingPan::netPostReplicate() {
  // The shapes enter the players' target list only once; without a current controller nothing is
  // marked, so a later call tries again.
  if (proxiesMade) return;
  if (GameController* gc = GameController::current()) {
    createShapeProxies(&gc->playerTargets);
    proxiesMade = 1;
  }
}

void FryingPan::tick(double, double dt) {
  orbitAngle = advance(orbitAngle, orbitSpeed, dt);
  const float a = orbitOffset + orbitAngle;
  // Without a ship the pan keeps its last place while its angle still advances.
  if (PlayerObject* ship = getShip()) {
    // Example: a ship at (0, 0), radius 50 and a = pi/2 put the pan at (0, 50), turned by 0.
    const Vector3 at(ship->position.x + orbitRadius * std::cos(a), ship->position.y + orbitRadius * std::sin(a),
                     ship->position.z);
    const Vector3 turn(0.0f, 0.0f, a - HALF_PI);
    setTransform(nullptr, &at, &turn, &scale);
  }
  NetRole* role = currentRole();
  if (role && role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    // The angle goes out only every ANGLE_EVERY-th tick, and only on a frame the role really
    // ticked; the clients then overwrite their own advanced angle with the server's.
    if (role->tickedThisFrame && role->tickCount % ANGLE_EVERY == 0) setOrbitAngle(orbitAngle);
    checkPlayerCollisions();
  }
  if (role && !role->isServer) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    animPhase += float(dt);
    animPhase -= std::floor(animPhase);
    // t rises from 0 to 0.5 and falls back, so the frames play forward then backward once a
    // second. Example: with 5 frames, phase 0.3 gives frame 2 and phase 0.8 gives frame 1.
    const float t = animPhase < 0.5f ? animPhase : 1.0f - animPhase;
    const int32_t frames = panSkin ? int32_t(panSkin->skins.size()) : 0;
    const int32_t frame = int32_t(2.0f * float(frames - 1) * t);
    if (frame >= 0 && frame < frames) setImage(panSkin->skins[size_t(frame)]);
  }
}

void FryingPan::serialize(Packet& packet) {
  GameObject::serialize(packet);
  // The fields are copied in first so that a write sends them; a read overwrites only the copies.
  float values[4] = {orbitSpeed, orbitAngle, orbitOffset, orbitRadius};
  for (float& v : values) packet.doFloat16(&v);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // All four values must be finite before any field changes, so a refused copy leaves the pan as
  // it was.
  for (float v : values) {
    if (!std::isfinite(v)) {
      NET_LOG("A frying pan's copy with a value that is no number; refused.");
      packet.fail();
      return;
    }
  }
  orbitSpeed = values[0];
  orbitAngle = EnergyPullObject::wrapAngle(values[1]);
  orbitOffset = values[2];
  orbitRadius = values[3];
}

void FryingPanConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  p->doFloat16(&radius);
  p->doFloat16(&speed);
  p->doFloat16(&offset);
}

bool FryingPanConstructRPC::isValid() const {
  if (!target) return false;
  // An owner is required and every orbit value must be a number; a missing target is dropped
  // without a log.
  if (owner && std::isfinite(radius) && std::isfinite(speed) && std::isfinite(offset)) return true;
  NET_LOG("A frying pan's construct without an owner or with a value that is no number; the call is dropped.");
  return false;
}

void FryingPanSetOrbitAngleRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&angle);
}

// A non-finite angle is dropped without a log; a finite one is wrapped when it is applied.
bool FryingPanSetOrbitAngleRPC::isValid() const { return target && std::isfinite(angle); }
