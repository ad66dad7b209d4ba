#pragma once
#include <cstdint>

#include "engine/KezMath.h"
#include "game/enemies/Enemy.h"

// An armoured ship that follows its driver, fires bursts of four eggs out of
// its back (three seconds after a burst's last egg the next one starts) and
// rings with ricochets when it is hit.
//
// Its eggs are the server's: it makes, launches and places each one and the
// clients receive them under the same id, so no shared draw is spent on them.
// Its ricochet sound is the one the sphere ship plays too.
class EggShip : public Enemy {
  KEZ_DECLARE_CLASS(EggShip)
 public:
  // The fire schedule (bursts of four, 0.25 s apart, every 3 s), its points,
  // its coins and its look.
  EggShip();

  // Follows the driver (place and angle), then the enemy's tick.
  void tick(double time, double dt) override;
  void onHit(float x, float y, float z, bool killed) override;
  // The server makes an egg at the muzzle; every client plays the pop.
  void onFire(float x, float y, float z, int32_t value) override;
  void onDestroyed(KezBase* attacker) override;

  // Remote call (server and every client).
  void construct();
  void local_construct();

  // Where the eggs leave the ship, in its own frame.
  static Vector3 muzzle() { return Vector3(-30.0f, 0.0f, 0.0f); }
  // Client roles only: a hit that did not kill plays one of the three
  // ricochets at the hit, at most once in half a second (`lastTime` is the
  // time of the last one, `now` the time of this hit).
  static void ricochet(double& lastTime, double now, const Vector3& at, bool killed);

  double lastRicochetTime = 0.0;
  // The time of the last tick (the clock of the ricochets' pause).
  double now = 0.0;
};

class EggShipConstructRPC : public TargetedRPC<EggShip> {
  KEZ_DECLARE_CLASS(EggShipConstructRPC)
 public:
  explicit EggShipConstructRPC(EggShip* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second driver would leave the first behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// The egg ship's own copies of the event calls' shapes: registered, never
// sent (the events travel through the enemy's calls).
class EggShipHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(EggShipHitRPC)
};

class EggShipFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(EggShipFireRPC)
};

class EggShipDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(EggShipDestroyedRPC)
};
