#pragma once
#include <cstdint>

#include "engine/KezMath.h"
#include "game/enemies/Enemy.h"

class HitSphere;

// A wave enemy that faces right (side 1) or left (side -1, its picture
// mirrored) and, on a fixed rhythm, beeps and flashes, then half a second
// later fires a green laser along its facing across the whole field: the
// first player ship on the line takes 100 damage.
//
// Its states: 0 when made; 1 (beep and flash) after the first delay; 2 (the
// shot) 0.5 s later; 1 again after the fire interval, and so on. Every
// machine runs the states; the server alone decides the shot and its hit.
//
// Replication, after the enemy's: the timed state, side (signed varint),
// fireInterval (16-bit float). From a peer a side other than 1 or -1, or an
// interval that is no finite number, fails the packet.
class Bugle : public Enemy {
  KEZ_DECLARE_CLASS(Bugle)
 public:
  static constexpr int32_t STATE_CHARGE = 1;
  static constexpr int32_t STATE_SHOT = 2;
  static constexpr double CHARGE_SECONDS = 0.5;
  static constexpr int32_t LASER_DAMAGE = 100;
  static constexpr int32_t LASER_KIND = 2;

  // The laser's reach (the game field's width), points, loot and look.
  Bugle();

  // Follows the driver's place (its facing stays), keeps the flash over it,
  // then the enemy's tick.
  void tick(double time, double dt) override;
  // The enemy's activation, then the picture mirrored by the side.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void onStateEntered() override;
  void onHit(float x, float y, float z, bool killed) override;
  void onDestroyed(KezBase* attacker) override;
  // The laser: on the server the hit of the first ship on its line, on the
  // clients its flash and sound.
  void onFire(float x, float y, float z, int32_t value) override;

  // Remote calls (server and every client).
  void construct(double firstDelay, double interval, int32_t newSide);
  void fire(float x, float y, float z, int32_t value);
  void laserHit(HitSphere* sphere);
  void local_construct(double firstDelay, double interval, int32_t newSide);
  void local_laserHit(HitSphere* sphere);

  // The muzzle in the bugle's own frame, and where it is in the world (the
  // world matrix mirrors it with the side).
  static Vector3 muzzle() { return Vector3(48.0f, -15.0f, 0.0f); }
  Vector3 muzzleInWorld() const;
  // The first player shape on the laser's line from `from`, or null.
  HitSphere* firstOnLine(const Vector3& from) const;

  // Told on each machine of every laser hit; the enemy lab traces through it.
  static void (*laserHitRaised)(Bugle* bugle, HitSphere* sphere);

  float laserLength;
  double lastRicochetSound = 0.0;
  int32_t side = 0;
  double fireInterval = 0.0;
  // The time of the last tick (the clock of the ricochets' pause).
  double now = 0.0;
};

// construct: first delay and fire interval (16-bit floats), side (signed
// varint). From a peer a side other than 1 or -1, or a delay or interval
// that is no finite number, is refused; a negative one counts as 0.
class BugleConstructRPC : public TargetedRPC<Bugle> {
  KEZ_DECLARE_CLASS(BugleConstructRPC)
 public:
  BugleConstructRPC(Bugle* t = nullptr, double d = 0.0, double i = 0.0, int32_t s = 1)
      : TargetedRPC(3, t), firstDelay(d), interval(i), side(s) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(firstDelay, interval, side); }
  double firstDelay, interval;
  int32_t side;
};

// fire: the enemy's fire event under the bugle's own name.
class BugleFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(BugleFireRPC)
 public:
  BugleFireRPC(Bugle* t = nullptr, const Vector3& at = Vector3(), int32_t v = 0) : EnemyFireRPC(t, at, v) {}
};

// laserHit: the struck sphere. From a peer a reference that is no sphere, or
// none, is refused.
class BugleLaserHitRPC : public TargetedRPC<Bugle> {
  KEZ_DECLARE_CLASS(BugleLaserHitRPC)
 public:
  BugleLaserHitRPC(Bugle* t = nullptr, HitSphere* s = nullptr) : TargetedRPC(3, t), sphere(s) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_laserHit(sphere); }
  HitSphere* sphere;
};
