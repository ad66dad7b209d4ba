/*
 * The launch call creates the missile on every machine and aims it at the origin; after that,
 * every machine moves it the same way on each tick. Only the server checks its distance from the
 * centre and sends the explode call, which runs SuperMine's blast with this missile's ring colour
 * and particle count. Clients animate its sheet and drive its exhaust. Speed is replicated so that
 * clients keep the server's pace.
 */
#include "game/weapons/SuperMissile.h"

#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(SuperMissile, "_e5e2cbc5", GameObject);
KEZ_IMPLEMENT_CLASS(SuperMissileLaunchRPC, "_c4fd316d", RPC);
KEZ_IMPLEMENT_CLASS(SuperMissileExplodeRPC, "_12edc919", RPC);

namespace {
constexpr uint32_t MISSILE_RING = 0xFFFF8000;
constexpr float EXHAUST_WIDTH = 16.0f;
constexpr float TAIL = -13.0f;
}  // namespace

SuperMissile::SuperMissile() {
  exhaust.width = EXHAUST_WIDTH;
  sheet = EffectKit::sheet("superMissile");
  setImage(EffectKit::frame("superMissile:0"));
}

void SuperMissile::launch(PlayerInfo* player, float x, float y, float z) {
  SuperMissileLaunchRPC m(this, player, Vector3(x, y, z));
  m.run();
}

void SuperMissile::local_launch(PlayerInfo* player, float x, float y, float z) {
  setOwner(player);
  setPosition(x, y, z);
  // The heading points from the launch point toward the origin. For example, from (0, 100) it is
  // atan2(-100, 0) = -pi/2, straight down.
  heading = std::atan2(-y, -x);
  headingDir = Vector3(std::cos(heading), std::sin(heading), 0.0f);
  setRotation(0.0f, 0.0f, heading);
  exhaust.position = Vector3(x, y, z);
  exhaust.reset();
  if (GameController* gc = GameController::current()) gc->waveStats.missilesUsed += 1;
}

void SuperMissile::tick(double time, double dt) {
  // Speed grows before the move, so a first step of 1/60 s already uses 25 + 2.5 = 27.5 units a
  // second.
  speed += ACCELERATION * float(dt);
  const Vector3 at = position + headingDir * (speed * float(dt));
  setPosition(at.x, at.y, at.z);
  NetRole* role = currentRole();
  if (role && role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    // 4096 is 64 squared, so comparing squares needs no square root. Testing deleteMe stops a
    // second explode on later ticks.
    if (!deleteMe && at.x * at.x + at.y * at.y + at.z * at.z < TRIGGER_SQUARED) {
      explode();
      deleteMe = 1;
    }
  } else if (role) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    // animation runs through 0..1 three times a second and, because of fmod, stays below 1.
    animation = std::fmod(animation + float(dt) * 3.0f, 1.0f);
    if (sheet && !sheet->skins.empty())
      setImage(sheet->skins[size_t(float(sheet->skins.size() - 1) * animation)]);
    // The exhaust starts 13 units behind the missile's origin, in the missile's own frame, and
    // points the opposite way to the heading.
    exhaust.position = local2world(Vector3(TAIL, 0.0f, 0.0f));
    exhaust.angle = heading + EffectKit::PI;
    exhaust.speed = speed;
    exhaust.tick(time, dt);
  }
  KezBase::tick(time, dt);
}

void SuperMissile::render() {
  NetRole* role = currentRole();
  // Only clients draw the exhaust, and they draw it under the missile.
  if (role && role->isClient()) exhaust.render();
  GameObject::render();
}

void SuperMissile::explode() {
  SuperMissileExplodeRPC m(this);
  m.run();
}

void SuperMissile::local_explode() {
  // 40 particles at Detail 1 or more, else 10; the blast itself limits its effects to clients.
  SuperMine::blast(this, MISSILE_RING, getDetailLevelOption() >= 1 ? 40 : 10);
}

void SuperMissile::serialize(Packet& packet) {
  GameObject::serialize(packet);
  float s = speed;
  packet.doFloat16(&s);
  // Writing, or a read that has already failed, leaves speed as it was.
  if (packet.mode != Packet::READ || packet.failed()) return;
  // A NaN or infinite speed fails the whole packet instead of being stored.
  if (!std::isfinite(s)) {
    packet.fail();
    return;
  }
  speed = s;
}

void SuperMissileLaunchRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  p->doVector2(&point);
}

bool SuperMissileLaunchRPC::isValid() const {
  // Refuses the call when its target or owner reference is missing or a coordinate of its point is
  // not finite.
  return target && owner && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
