/*
 * Runs a drifting present. The constructor draws its spin, tilt and two colours on each machine.
 * construct sends the set-up to every machine, and tick moves it by its velocity each frame. Its
 * coin loot is set after replication from its scale. Only the velocity's x and y travel in its
 * packet. Clients alone turn it and lay the lid over the box.
 */
#include "game/enemies/Present.h"

#include <cmath>

#include "engine/KezRand.h"
#include "game/core/GameField.h"
#include "game/core/GameMath.h"
#include "game/core/HitSphere.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/SmokeEmitter.h"

KEZ_IMPLEMENT_CLASS(Present, "_1f838ac1", Enemy);
KEZ_IMPLEMENT_CLASS(PresentConstructRPC, "_ae74ace9", RPC);

Present::Present() {
  spin = drawSpin();
  const float tilt = float(kezRand()) / 32768.0f;
  basePoints = 1000;
  setLoot(0, 1.0f / 60.0f, 1);
  setLoot(1, 1.0f / 30.0f, 1);
  setImage(findSkin("present:0"));
  // A tilt of 0 gives -pi/4, a tilt of 0.5 gives 0, and a tilt of 1 gives +pi/4.
  setAngle(tilt * (EffectKit::PI / 2.0f) - EffectKit::PI / 4.0f);
  const uint32_t box = randomBrightColor();
  const uint32_t top = randomBrightColor();
  colour = box;
  lid.colour = top;
  lid.setImage(findSkin("present:1"));
}

// Maps scale 0.25..1 onto 1..5 and truncates. Scale 0.625 gives 3.0, so 3 coins; scale 0.5 gives
// 2.33, so 2 coins.
int32_t Present::coinsForScale(float s) { return int32_t(remapClamped(1.0f, 5.0f, 0.25f, 1.0f, s)); }

// ---------------------------------------------------------------- calls

void Present::construct(float x, float y, float z, float speed, float heading, float size) {
  PresentConstructRPC m(this, Vector3(x, y, z), speed, heading, size);
  m.run();
}

void Present::local_construct(float x, float y, float z, float speed, float heading, float size) {
  setupMotion();
  setHitPoints(100);
  // The sphere sits 10 units up and its radius grows with size: size 2 gives a radius of 96.
  addHitSphere(Vector3(0.0f, 10.0f, 0.0f), 48.0f * size);
  velocity = startDrift(x, y, z, speed, heading);
  setScale(size, size, 1.0f);
}

void Present::netPostReplicate() {
  Enemy::netPostReplicate();
  // Runs after the enemy's own step, so the coin count uses scale.x as replication left it.
  setLoot(5, 1.0f, coinsForScale(scale.x));
}

// ---------------------------------------------------------------- the tick

void Present::tick(double time, double dt) {
  const float step = float(dt);
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
  // The bounds passed are half the field's width and half its height.
  removeOnceGone(velocity, float(GameField::WIDTH / 2), float(GameField::HEIGHT / 2), true);
  NetRole* r = role();
  if (r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    setAngle(rotation.z + spin * step);
    // The lid copies the box's position, rotation and scale, so it must come after setAngle to
    // pick up this frame's turn.
    lid.setTransform(nullptr, &position, &rotation, &scale);
  }
  Enemy::tick(time, dt);
}

void Present::render() {
  Enemy::render();
  lid.render();
}

// ---------------------------------------------------------------- events

void Present::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  // The effects go through showOnClient, which supplies the place and a factor s. That factor
  // scales the smoke's radii and particle sizes.
  showOnClient([&](const Vector3& at, float s) {
    const uint32_t smoke = colour;
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      return new SmokeEmitter(5, at.x, at.y, at.z, 10.0f * s, 100.0f * s, 0.0f, EffectKit::TWO_PI, 2.0, 3.0, 2.0f * s,
                              5.0f * s, smoke);
    });
    playSound(findSound("sleighBells"), at, 0.0f, 0.5f);
  });
}

// ---------------------------------------------------------------- replication

void Present::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vector3 v = velocity;
  packet.doVector2(&v);
  // Only a good read replaces velocity; a write or a failed read leaves it as it is.
  if (packet.mode != Packet::READ || packet.failed()) return;
  // z is forced to 0 because only x and y were on the wire.
  velocity = Vector3(v.x, v.y, 0.0f);
}

