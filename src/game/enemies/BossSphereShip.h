#pragma once
#include <cstdint>

#include "game/enemies/Enemy.h"

// Planet 5's boss: one spinning sphere with 100000 hit points (never scaled
// by the number of players) that comes in from the top and then moves in
// eased straight legs between random points of the field (x -300..300, y
// -150..200); each new leg starts with a cross of four green taper beams
// anchored to it. Its spin (client side, not replicated) speeds up and slows
// down with its horizontal motion. It has no fire schedule: its shots come
// from its legs. Lightning shots hurt it a quarter more. It rings with the
// egg ship's ricochets when hit, and its death leaves the other enemy shots
// flying.
class BossSphereShip : public Enemy {
  KEZ_DECLARE_CLASS(BossSphereShip)
 public:
  static constexpr int32_t HIT_POINTS = 100000;
  // The spin rate stays within this many radians a second either way.
  static constexpr float MAX_SPIN = 6.2831855f;
  // The legs' targets lie within these bounds.
  static constexpr float LEG_MIN_X = -300.0f, LEG_MAX_X = 300.0f, LEG_MIN_Y = -150.0f, LEG_MAX_Y = 200.0f;

  // Its look, points, the one power-up it carries, the lightning mask.
  BossSphereShip();

  // Follows its driver's place; on the server a new leg (first the beam
  // cross) whenever the last has ended; on the clients the spin; then the
  // enemy's tick.
  void tick(double time, double dt) override;
  void onHit(float x, float y, float z, bool killed) override;
  // The beam cross, on every machine.
  void onFire(float x, float y, float z, int32_t value) override;
  void onDestroyed(KezBase* attacker) override;

  // Remote calls (server and every client).
  void construct();
  void fire(float x, float y, float z, int32_t value);
  void local_construct();

  // The leg target of the server's two draws r1, r2 in [0, 1).
  static Vector3 legTarget(float r1, float r2);
  // The spin rate after one frame with the driver heading `heading`: it
  // changes by 0.05 cos(heading) each frame, whatever the frame's length,
  // and stays within +-2 pi.
  static float nextSpin(float rate, float heading);

  double lastRicochetTime = 0.0;
  float spinRate = 0.0f;
  // The time of the last tick (the clock of the ricochets' pause).
  double now = 0.0;
};

class BossSphereShipConstructRPC : public TargetedRPC<BossSphereShip> {
  KEZ_DECLARE_CLASS(BossSphereShipConstructRPC)
 public:
  explicit BossSphereShipConstructRPC(BossSphereShip* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second driver would leave the first behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// fire: the enemy's fire event under the sphere ship's own name.
class BossSphereShipFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(BossSphereShipFireRPC)
 public:
  BossSphereShipFireRPC(BossSphereShip* t = nullptr, const Vector3& at = Vector3(), int32_t v = 0)
      : EnemyFireRPC(t, at, v) {}
};

// The boss's own copies of the hit and destroyed calls' shapes: registered,
// never sent (the events travel through the enemy's calls).
class BossSphereShipHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(BossSphereShipHitRPC)
};

class BossSphereShipDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(BossSphereShipDestroyedRPC)
};
