/*
 * Implements the egg projectile. launch sends a call that runs local_launch on every machine it
 * reaches, setting heading, place, velocity, angle and a frame chosen by two flags, then notifying
 * shotLaunched if set. Each tick moves the egg by its velocity. Only on the server does the tick
 * delete a dead egg, break it below its line and test it against the player targets. breakUp sends
 * a call whose local_break adds a splash to the banner layer and plays the break sound.
 */
#include "game/enemies/Egg.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/enemies/EggBreak.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(Egg, "_00013333", Bullet);
KEZ_IMPLEMENT_CLASS(EggLaunchRPC, "_769439db", RPC);
KEZ_IMPLEMENT_CLASS(EggBreakRPC, "_45140517", RPC);

namespace {
// Below breakHeight minus this the egg breaks.
constexpr float BREAK_LINE = 250.0f;
}  // namespace

Egg::Egg() {
  const float r = float(kezRand()) / 32768.0f;
  // Gives a break height in [-16, 0).
  breakHeight = 16.0f * r - 16.0f;
  setImage(findSkin("egg:0"));
}

void Egg::launch(float x, float y, float z, float angle, float speed, bool flagA, bool flagB) {
  EggLaunchRPC m(this, Vector3(x, y, z), angle, speed, flagA, flagB);
  m.run();
}

void Egg::local_launch(float x, float y, float z, float angle, float speed, bool flagA, bool flagB) {
  heading = angle;
  headingDir = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  setPosition(x, y, z);
  velocity = Vector3(speed * std::cos(angle), speed * std::sin(angle), 0.0f);
  setAngle(angle);
  // flagA false adds 1 and flagB true adds 2, e.g. the egg ship's (false, true) picks "egg:3".
  const int frame = (flagA ? 0 : 1) + (flagB ? 2 : 0);
  setImage(findSkin(Kez::format("egg:%d", frame)));
  if (shotLaunched) shotLaunched(this);
}

void Egg::breakUp() {
  EggBreakRPC m(this);
  m.run();
}

void Egg::local_break() {
  GameController* gc = controller();
  // Without a controller or that layer the splash is skipped, but the sound still plays.
  if (KezBase* ground = gc ? gc->getLayer(GameController::BANNER_LAYER) : nullptr)
    ground->append(new EggBreak(position.x, position.y, position.z));
  playSound(findSound("eggBreakSound"), position, -0.25f, 0.0f);
}

void Egg::tick(double, double dt) {
  const float step = float(dt);
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
  NetRole* r = role();
  // Clients only move the egg; the removal, the break and the hit are the server's.
  if (!r || !r->isServer) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  if (!isAlive()) deleteMe = 1;
  // Breaks between y = -266 and -250 depending on the drawn height.
  if (position.y < breakHeight - BREAK_LINE) {
    breakUp();
    deleteMe = 1;
  }
  // The first player sphere found at the egg's point takes the hit.
  if (GameController* gc = controller())
    if (HitSphere* shape = findHitInLayer(&gc->playerTargets, position, 0.0f)) hit(shape);
}

void Egg::serialize(Packet& packet) {
  Bullet::serialize(packet);
  Vector3 v = velocity;
  packet.doVector2(&v);
  // A failed read leaves the velocity unchanged.
  if (packet.mode == Packet::READ && !packet.failed()) velocity = v;
}

void EggLaunchRPC::serialize(Packet* p) {
  // The writing order here is the order the reader consumes.
  serializeTarget(p);
  p->doVector2(&point);
  p->doFloat16(&angle);
  p->doFloat16(&speed);
  p->doBool(&flagA);
  p->doBool(&flagB);
}

bool EggLaunchRPC::isValid() const {
  // A missing target or any non-finite value refuses the launch.
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
         std::isfinite(angle) && std::isfinite(speed);
}
