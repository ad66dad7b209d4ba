/*
 * Implements a comet enemy that drifts in a straight line. construct sends a call whose
 * local_construct sets up motion, hit points, one hit sphere and the drift velocity on every
 * machine the call reaches. Each tick moves it by velocity times dt and lets the server remove it
 * once it is past the field widened by twice its scaled image width. On clients the same tick
 * spins it and stretches the tail child along the heading. On clients its destruction adds sparks
 * and one of four rock sounds, and replication carries the velocity's x and y after the enemy's
 * state.
 */
#include "game/enemies/Comet.h"

#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/Renderable.h"
#include "engine/Skin.h"
#include "game/core/GameField.h"
#include "game/core/GameMath.h"
#include "game/core/HitSphere.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(Comet, "_04fb24f8", Enemy);
KEZ_IMPLEMENT_CLASS(CometConstructRPC, "_1e782ee0", RPC);
KEZ_IMPLEMENT_CLASS(CometDestroyedRPC, "_cde750be", RPC);

namespace {
constexpr int32_t HIT_POINTS = 300;
}  // namespace

Comet::Comet() {
  // drawSpin gives a magnitude in [0.25, 0.5) with a random sign.
  spinSpeed = drawSpin();
  const float r3 = float(kezRand()) / 32768.0f;
  // The flicker starts at a random phase in [0, 2π), so comets made together do not pulse in step.
  tailPhase = EffectKit::TWO_PI * r3;
  basePoints = 1000;
  setImage(findSkin("comet:0"));
  // The tail is drawn beneath the head.
  bChildrenFirst = 1;
  // Kind 0 is a powerup in rollLoot, so there is a 2% chance of one; kind 5 is a coin of a rolled
  // type, and a chance of 1.0 always passes because the roll stays below 1.
  setLoot(0, 0.02f, 1);
  setLoot(5, 1.0f, 1);
  NetRole* r = role();
  if (r && !r->isServer) {
    // Holds the role's bExecutesOnServer at 0 for this scope while the client-only tail is made
    // and appended.
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    auto* tail = new Renderable();
    tail->setImage(findSkin("cometTail:0"));
    append(tail);
    // The tail is reached later only through this link, so tail() yields null once the child is
    // gone.
    tailLink.set(tail);
  }
}

Renderable* Comet::tail() const { return static_cast<Renderable*>(tailLink.get()); }

// ---------------------------------------------------------------- calls

void Comet::construct(float x, float y, float z, float speed, float heading, float scale) {
  CometConstructRPC m(this, Vector3(x, y, z), speed, heading, scale);
  m.run();
}

void Comet::local_construct(float x, float y, float z, float speed, float heading, float scale) {
  setupMotion();
  setHitPoints(HIT_POINTS);
  // The sphere's radius follows the scale, e.g. scale 0.5 gives 50.
  addHitSphere(Vector3(0.0f, 0.0f, 0.0f), 100.0f * scale);
  // startDrift stores heading and place and returns speed along the heading, e.g. speed 100 at
  // heading 0 gives (100, 0, 0).
  velocity = startDrift(x, y, z, speed, heading);
  setAngle(heading + EffectKit::PI / 8.0f);
  setScale(scale, scale, 1.0f);
}

// ---------------------------------------------------------------- the tick

void Comet::tick(double time, double dt) {
  const float step = float(dt);
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
  // The margin is twice the scaled image width, e.g. width 64 at scale 0.5 gives 64; with no image
  // it is 0.
  const float m = 2.0f * (image ? image->width : 0.0f) * scale.x;
  // With whenOutOfView false a living comet is removed too, as soon as it is beyond an edge and
  // not moving back.
  removeOnceGone(velocity, GameField::HALF_WIDTH + m, GameField::HALF_HEIGHT + m, false);
  NetRole* r = role();
  if (r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    setAngle(rotation.z + spinSpeed * step);
    // The phase advances 64 radians per second and is wrapped, so it never grows without bound.
    tailPhase = float(wrapAngle(tailPhase + 64.0f * step));
    if (Renderable* tail = this->tail()) {
      const float s = 2.6f * scale.x;
      // The tail's centre sits 60·s ahead along the heading, e.g. 156 units at scale 1.
      const Vector3 at(position.x + 60.0f * s * std::cos(heading), position.y + 60.0f * s * std::sin(heading),
                       position.z);
      const Vector3 turn(0.0f, 0.0f, heading);
      // The length pulses ±10% with the phase while the width stays s.
      const Vector3 size(s * (1.0f + 0.1f * std::cos(tailPhase)), s, 1.0f);
      tail->setTransform(nullptr, &at, &turn, &size);
    }
  }
  // The enemy's tick runs last, after the comet's own movement.
  Enemy::tick(time, dt);
}

// ---------------------------------------------------------------- events

void Comet::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  showOnClient([&](const Vector3& at, float s) {
    // Twice the sparks when the detail option is on.
    const int32_t count = getDetailLevelOption() != 0 ? 20 : 10;
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      return new Sparks(count, at.x, at.y, at.z, 50.0f * s, 300.0f * s, 0.0f, EffectKit::TWO_PI, 0xFFC040FF, 1.0,
                        6.0f * s);
    });
    // Picks rock1 to rock4.
    const int which = int(kezRand() % 4) + 1;
    playSound(findSound(Kez::format("rock%d", which)), at, 0.5f, 1.0f);
  });
}

// ---------------------------------------------------------------- replication

void Comet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vector3 v = velocity;
  // Only x and y travel.
  packet.doVector2(&v);
  // Only a successful read goes on to check and store.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
    NET_LOG("A comet's copy with a speed that is no number; refused.");
    packet.fail();
    return;
  }
  // z is forced to 0 whatever was held before.
  velocity = Vector3(v.x, v.y, 0.0f);
}

