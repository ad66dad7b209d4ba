/*
 * Implements an egg-dropping ship that moves with its movement driver and fires on the enemy
 * schedule set in its constructor. local_construct, reached through the construct call, sets up
 * the driver, hit points rising with the planet, and one 40-unit hit sphere. On the server each
 * fire event makes an egg at the muzzle, registers it, launches it backwards and adds it to the
 * enemy shot layer; every machine plays the pop. tick stores the time so onHit can space out
 * ricochet sounds.
 */
#include "game/enemies/EggShip.h"

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Egg.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"

KEZ_IMPLEMENT_CLASS(EggShip, "_b72ce087", Enemy);
KEZ_IMPLEMENT_CLASS(EggShipConstructRPC, "_9b40722f", RPC);
KEZ_IMPLEMENT_CLASS(EggShipHitRPC, "_9831cf59", RPC);
KEZ_IMPLEMENT_CLASS(EggShipFireRPC, "_0ad5a6e2", RPC);
KEZ_IMPLEMENT_CLASS(EggShipDestroyedRPC, "_89d8744d", RPC);

namespace {
constexpr float EGG_SPEED = 200.0f;
constexpr double RICOCHET_PAUSE = 0.5;
}  // namespace

EggShip::EggShip() {
  // Equal delays give a fixed 3 s pause with no random spread.
  minFireDelay = maxFireDelay = 3.0;
  burstCount = 4;
  burstGap = 0.25;
  basePoints = 7000;
  // A 10% chance of four coins of a rolled type.
  setLoot(5, 0.1f, 4);
  setImage(findSkin("eggShip:0"));
}

void EggShip::construct() {
  EggShipConstructRPC m(this);
  m.run();
}

void EggShip::local_construct() {
  setupMotion();
  // 1000 plus 200 per planet after the first, e.g. planet 3 gives 1400.
  setHitPoints(scaleByPlanet(1000, 200));
  addHitSphere(Vector3(), 40.0f);
}

void EggShip::tick(double time, double dt) {
  // Stored before anything else, so a hit during this tick sees the current time.
  now = time;
  followMotion(time, dt);
  Enemy::tick(time, dt);
}

void EggShip::ricochet(double& lastTime, double now, const Vector3& at, bool killed) {
  NetRole* r = role();
  // E.g. last sound at 10.0: a hit at 10.4 is silent, one at 10.6 plays.
  if (killed || !r || r->isServer || now - lastTime <= RICOCHET_PAUSE) return;
  const int which = int(kezRand() % 3) + 1;
  playSound(findSound(Kez::format("ricochet%d", which)), at, -0.25f, 0.25f);
  // Only a played sound restarts the pause.
  lastTime = now;
}

void EggShip::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  ricochet(lastRicochetTime, now, Vector3(x, y, z), killed);
}

void EggShip::onFire(float, float, float, int32_t) {
  NetRole* r = role();
  if (r && r->isServer) {
    // The server's egg: its registration, launch, activation and place in
    // the shot layer reach the clients as calls.
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    GameController* gc = controller();
    KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
    MovementDriver* driver = getMovementDriver();
    if (layer) {
      Vector3 from;
      // Turns the muzzle from the ship's frame into world space.
      transformCoord(from, muzzle(), worldMatrix);
      // Adding π launches the egg opposite to where the ship faces.
      const float heading = (driver ? driver->worldAngle : rotation.z) + EffectKit::PI;
      auto* egg = new Egg();
      // Registered before the launch so the launch call can name it, then activated and placed in
      // that order.
      r->registerObject(egg, 0);
      egg->launch(from.x, from.y, from.z, heading, EGG_SPEED, false, true);
      egg->netActivate();
      layer->netAddChild(egg);
    }
  }
  playSound(findSound("tubePop"), position, 0.5f, 0.7f);
}

void EggShip::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  NetRole* r = role();
  // Only clients draw the explosion and play its sound.
  if (!r || r->isServer) return;
  const Vector3 at = position;
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new ExplosionEmitter(5, at.x, at.y, at.z, 25.0f, 100.0f, 0.0f, EffectKit::TWO_PI, 1.0, 2.0, 4.0f, 5.0f,
                                0xFFFF8080);
  });
  playSound(findSound("explosionMedium"), at, 0.0f, 0.5f);
}
