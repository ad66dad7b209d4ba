/*
 * On the first server tick after construction, the rocket plans one two-point Bezier path and
 * hangs it under its movement driver. The path runs from the driver's position to a point past a
 * randomly found player's ship, or past the origin when there is none. Later, once the driver has
 * no child path, the server explodes the rocket and marks it for deletion. The speed given to the
 * construct call runs on every machine, becomes the path's speed and is replicated.
 */
#include "game/enemies/RocketVariant.h"

#include <cmath>

#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(RocketVariant, "_86bb21da", Rocket);
KEZ_IMPLEMENT_CLASS(RocketVariantConstructRPC, "_6953e5c2", RPC);

namespace {
constexpr float OVERSHOOT = 100.0f;
constexpr float ROCKET_VARIANT_TANGENT = 200.0f;
}  // namespace

void RocketVariant::construct(float newSpeed) {
  RocketVariantConstructRPC m(this, newSpeed);
  m.run();
}

void RocketVariant::local_construct(float newSpeed) {
  Rocket::local_construct();
  speed = newSpeed;
}

void RocketVariant::aimThrough(const Vector3& from, float heading, const Vector3& target, Vector3& end,
                               Vector3& tangent) {
  const float dx = target.x - from.x, dy = target.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  Vector3 d(std::cos(heading), std::sin(heading), 0.0f);
  // Example: from (0,0) to target (30,40) gives length 50, direction (0.6,0.8), end (90,120) and
  // tangent (120,160); a zero or non-finite length keeps the heading's direction instead.
  if (length > 0.0f && std::isfinite(length)) d = Vector3(dx / length, dy / length, 0.0f);
  end = Vector3(target.x + OVERSHOOT * d.x, target.y + OVERSHOOT * d.y, 0.0f);
  tangent = Vector3(ROCKET_VARIANT_TANGENT * d.x, ROCKET_VARIANT_TANGENT * d.y, 0.0f);
}

void RocketVariant::tick(double time, double dt) {
  Rocket::tick(time, dt);
  NetRole* r = role();
  MovementDriver* driver = getMovementDriver();
  if (r && r->isServer && driver && !deleteMe) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    if (planPending) {
      RootObject* root = RootObject::of(r);
      PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
      PlayerObject* ship = player ? player->getShip() : nullptr;
      const Vector3 target = ship ? ship->position : Vector3(0.0f, 0.0f, 0.0f);
      const Vector3 from = driver->localPosition;
      const float h = driver->angle;
      Vector3 end, tangent;
      aimThrough(from, h, target, end, tangent);
      auto* path = new MovementBezier();
      r->registerObject(path, 0);
      path->setSpeed(speed, false);
      path->netActivate();
      path->addPoint(from.x, from.y, ROCKET_VARIANT_TANGENT * std::cos(h), ROCKET_VARIANT_TANGENT * std::sin(h));
      path->addPoint(end.x, end.y, tangent.x, tangent.y);
      driver->netAddChild(path);
    } else if (!driver->firstChild) {
      // Reached only after the planning tick: a driver with no child path left means the path has
      // been flown to its end.
      explode();
      deleteMe = 1;
    }
  }
  // Cleared on every machine whatever happened above, so planning is tried only on the first tick.
  planPending = 0;
}

void RocketVariant::serialize(Packet& packet) {
  Enemy::serialize(packet);
  float s = speed;
  packet.doFloat16(&s);
  // The speed changes only on a read that succeeded.
  if (packet.mode != Packet::READ || packet.failed()) return;
  speed = s;
}

bool RocketVariantConstructRPC::isValid() const {
  if (!target || target->motion.get()) return false;
  if (std::isfinite(speed) && speed > 0.0f) return true;
  NET_LOG("Homing rocket at speed %g; the call is dropped.", double(speed));
  return false;
}
