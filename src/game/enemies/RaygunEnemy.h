#pragma once
#include <cstdint>

#include "game/enemies/Enemy.h"

// The egg boss's guard: a gun that roams left and right inside its own
// stretch [xMin, xMax] of the field, its height swaying on a cosine of its x,
// stops, charges audibly for a second and fires a Vesk beam straight down,
// rests, and moves on. It never gets hit points, so shots that strike it are
// spent on it without effect and it cannot be destroyed; it has no fire
// schedule, no points and no loot.
//
// Its states run on every machine (the server runs the delays, the clients
// follow): 0 after set-up, waiting 7-8 s; 1 moving to a shared random x of
// its stretch; 2 charging (the sound on the clients), 1 s; 3 the beam, which
// the server's fire call makes on every machine from the server's place
// under the same id; 4 resting 1.5 s; then 1 again.
//
// Replication, after the enemy's: the timed state, xMin and xMax (16-bit
// floats). From a peer a stretch whose xMin lies right of its xMax fails the
// packet.
class RaygunEnemy : public Enemy {
  KEZ_DECLARE_CLASS(RaygunEnemy)
 public:
  static constexpr int32_t STATE_MOVE = 1;
  static constexpr int32_t STATE_CHARGE = 2;
  static constexpr int32_t STATE_FIRE = 3;
  static constexpr int32_t STATE_REST = 4;
  static constexpr double FIRST_DELAY_MIN = 7.0;
  static constexpr double CHARGE_SECONDS = 1.0;
  static constexpr double REST_SECONDS = 1.5;
  // Its height on its stretch (in its driver's frame), and its speed there.
  static constexpr float ROAM_Y = 150.0f;
  static constexpr float ROAM_SPEED = 150.0f;
  // The beam starts this far below the gun.
  static constexpr float BEAM_DROP = 120.0f;

  RaygunEnemy();

  // Drives its motion twice, takes the swayed place, on the server moves on
  // to the charge once it has arrived; then the enemy's tick.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  void onStateEntered() override;
  // The Vesk beam, straight down, on every machine.
  void onFire(float x, float y, float z, int32_t value) override;

  // Remote calls (server and every client).
  void construct(float newXMin, float newXMax);
  void fire(float x, float y, float z, int32_t value);
  void local_construct(float newXMin, float newXMax);

  // The height offset at x: 110 units of cosine over 2000 units of x, lowest
  // (-110) at x = 0.
  static float sway(float x);
  // Whether a stretch may be used: both ends finite, xMin not right of xMax.
  static bool stretchValid(float lo, float hi);

  float xMin = 0.0f;
  float xMax = 0.0f;
};

// construct(xMin, xMax) as two 16-bit floats. A stretch that is not valid is
// refused with a log line: by the wrapper before it is sent (an end that is
// no number would arrive as a finite one) and, from a peer, one whose xMin
// lies right of its xMax; a second construct is refused too.
class RaygunEnemyConstructRPC : public TargetedRPC<RaygunEnemy> {
  KEZ_DECLARE_CLASS(RaygunEnemyConstructRPC)
 public:
  RaygunEnemyConstructRPC(RaygunEnemy* t = nullptr, float lo = 0.0f, float hi = 0.0f)
      : TargetedRPC(3, t), xMin(lo), xMax(hi) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(xMin, xMax); }
  float xMin, xMax;
};

// fire: the enemy's fire event under the ray gun's own name.
class RaygunEnemyFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(RaygunEnemyFireRPC)
 public:
  RaygunEnemyFireRPC(RaygunEnemy* t = nullptr, const Vector3& at = Vector3(), int32_t v = 0)
      : EnemyFireRPC(t, at, v) {}
};
