/*
 * Runs a rocket that follows its movement driver. construct sends the set-up to every machine: hit
 * points scaled by planet and one 24-unit sphere. On destruction, explode goes out as a call so
 * that clients show smoke, a sound and a camera blend. On clients each tick turns it to the
 * driver's heading, drops trail puffs behind it and plays its engine sound once.
 */
#include "game/enemies/Rocket.h"
#include "game/enemies/EnemyCommon.h"

#include <cmath>

#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/SmokeEmitter.h"

KEZ_IMPLEMENT_CLASS(Rocket, "_c757c1a8", Enemy);
KEZ_IMPLEMENT_CLASS(RocketConstructRPC, "_25d86410", RPC);
KEZ_IMPLEMENT_CLASS(RocketExplodeRPC, "_947ad47f", RPC);

Rocket::Rocket() {
  basePoints = 2500;
  setLoot(5, 1.0f, 1);
  setImage(findSkin("rocket:0"));
}

// ---------------------------------------------------------------- calls

void Rocket::construct() {
  RocketConstructRPC m(this);
  m.run();
}

void Rocket::local_construct() {
  setupMotion();
  setHitPoints(scaleByPlanet(100, 200));
  addHitSphere(Vector3(0.0f, 0.0f, 0.0f), 24.0f);
}

void Rocket::explode() {
  RocketExplodeRPC m(this);
  m.run();
}

void Rocket::local_explode() {
  NetRole* r = role();
  // The server, or a machine with no role, returns here; only clients make the explosion's
  // effects.
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 at = position;
  EffectKit::addToEffectLayer(
      [&]() -> KezBase* { return new SmokeEmitter(5, at.x, at.y, at.z, 20.0f, 100.0f, 0.0f, PI, 2.0, 2.0, 3.0f, 4.0f, 0xFF606060); });
  EffectKit::addToEffectLayer(
      [&]() -> KezBase* { return new SmokeEmitter(5, at.x, at.y, at.z, 20.0f, 80.0f, 0.0f, PI, 2.0, 2.0, 2.0f, 3.0f, 0xFFA0A0A0); });
  playSound(findSound("explosionMedium"), at, -0.25f, -0.25f);
  if (GameController* gc = controller()) gc->local_blendCameras(0.06f, 0.35f);
}

// ---------------------------------------------------------------- the tick

void Rocket::tick(double time, double dt) {
  MovementDriver* driver = getMovementDriver();
  // Motion is stepped first, so the heading and trail below read this frame's driver state.
  followMotion(time, dt, true);
  NetRole* r = role();
  if (driver && r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    const float h = driver->worldAngle;
    setAngle(h);
    trailTimer += dt;
    if (trailTimer >= trailInterval) {
      // Resetting to 0 instead of subtracting the interval drops any overshoot, so puffs come at
      // most one per interval.
      trailTimer = 0.0;
      const Vector3 at = driver->worldPosition;
      // Heading 0 gives back = pi, so the puff lands 25 units toward -x of the driver's place.
      const float back = h + PI;
      EffectKit::addToLayer(GameController::BANNER_LAYER, true, [&]() -> KezBase* {
        return new ExplosionEmitter(1, at.x + 25.0f * std::cos(back), at.y + 25.0f * std::sin(back), at.z, 10.0f, 50.0f,
                                    back, PI / 64.0f, 2.0, 2.0, 1.0f, 2.0f, 0xFFFF8080);
      });
    }
    // The flag is cleared after one play, so each client starts the engine sound once while the
    // rocket is alive.
    if (soundPending && isAlive()) {
      playSound(findSound("rocketSound"), position, -0.25f, 0.25f);
      soundPending = 0;
    }
  }
  Enemy::tick(time, dt);
}

// ---------------------------------------------------------------- events

void Rocket::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  // The enemy's own destroyed handling runs first; explode then goes out as a call so clients get
  // the effects.
  explode();
}
