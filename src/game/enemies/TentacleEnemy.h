#pragma once
#include <cstdint>

#include "engine/KezMath.h"
#include "engine/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/enemies/Enemy.h"

class BendQuad;
class Bullet;

// A gun on a bending arm: the arm grows from a base point in its holder's
// frame at a base angle, and the gun head sits near the arm's tip, turned
// towards the point it aims at. The arm's bend and the head both turn
// smoothly. It neither moves nor fires by itself: its holder (a saucer)
// tells it where to aim and when to shoot, through calls that run on every
// machine. It never gets hit points, so a shot that strikes it is spent on
// it without harming it; it goes with its holder.
//
// The head keeps turning towards the target however the base moves (the
// direction is taken afresh from the head every tick), while the arm's bend
// follows only the direction of the last aim.
//
// Replication, after the enemy's: style (bit), baseAngle (16-bit float),
// target (two 16-bit floats), then the bend's and the head's interpolators.
// From a peer a base angle or target that is no number fails the packet.
class TentacleEnemy : public Enemy {
  KEZ_DECLARE_CLASS(TentacleEnemy)
 public:
  // The arm's segments with the Detail option on, and with it off.
  static constexpr int32_t SEGMENTS_DETAILED = 16;
  static constexpr int32_t SEGMENTS_PLAIN = 8;
  // The head sits this far short of the arm's tip.
  static constexpr float HEAD_INSET = 10.0f;

  TentacleEnemy();

  // Driver and bend, then the head turned the short way to the target; the
  // arm at the base, the head at its tip; then the enemy's tick.
  void tick(double time, double dt) override;
  // The arm, then the head.
  void render() override;
  // The enemy's activation, then the arm's bend quad (made again only when
  // its style changed).
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  // What the gun fires from (x, y, z) along `angle`, on every machine. The
  // plain turret fires nothing.
  virtual void shoot(float x, float y, float z, float angle);

  // Remote calls (server and every client). `styleSet` picks the arm's
  // picture: set "tentacle:0", clear "tentacle:1".
  void start(float x, float y, float z, float angle, bool styleSet);
  void aim(float x, float y, float z, float turnRate);
  // Runs shoot everywhere.
  void netShoot(float x, float y, float z, float angle);
  void local_start(float x, float y, float z, float angle, bool styleSet);
  void local_aim(float x, float y, float z, float turnRate);

  // Told on each machine of every shot a turret is told to fire (before it
  // fires); the enemy lab and the tests follow the turrets through it.
  static void (*shootRaised)(TentacleEnemy* turret, float x, float y, float angle);

  // The arm's picture, once activated.
  BendQuad* arm() const;
  // Where the head belongs: the arm's point W/2 - HEAD_INSET along its
  // straight frame (W the arm's width), carried through the bend and the
  // arm's world matrix; the base itself before the arm has a picture.
  Vector3 headPlace();

  uint8_t style = 0;
  float baseAngle = 0.0f;
  Renderable tentacle;
  InterpolatedValue bend{5, 1.0f, true, false};
  InterpolatedValue aimAngle{5, 1.0f, true, true};
  Vector3 target;

 protected:
  // The projectile's way into the game on every machine: registered, started
  // by `launch`, activated and put among the enemy shots. Without a role or
  // a game nothing is made.
  template <class T, class Launch>
  static void fireShot(Launch&& launch);
  static bool canShoot();
  static void registerShot(Bullet* shot);
  static void addShot(Bullet* shot);
  // The muzzle `distance` along `angle` from (x, y, z).
  static Vector3 muzzle(float x, float y, float z, float angle, float distance);

 private:
  // The style the arm's picture was made for; -1 before it was made.
  int32_t armStyle = -1;
};

template <class T, class Launch>
void TentacleEnemy::fireShot(Launch&& launch) {
  if (!canShoot()) return;
  auto* shot = new T();
  registerShot(shot);
  launch(shot);
  addShot(shot);
}

// start: base point x, y (16-bit floats; z arrives as 0), base angle (16-bit
// float), style (bit). Once (a second driver would leave the first behind);
// from a peer a value that is no number drops the call.
class TentacleEnemyStartRPC : public TargetedRPC<TentacleEnemy> {
  KEZ_DECLARE_CLASS(TentacleEnemyStartRPC)
 public:
  TentacleEnemyStartRPC(TentacleEnemy* t = nullptr, const Vector3& at = Vector3(), float a = 0.0f, bool s = false)
      : TargetedRPC(3, t), point(at), angle(a), style(s) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_start(point.x, point.y, point.z, angle, style); }
  Vector3 point;
  float angle;
  bool style;
};

// aim: target x, y (16-bit floats; z arrives as 0), turn rate (16-bit float).
// From a peer a value that is no number drops the call.
class TentacleEnemyAimRPC : public TargetedRPC<TentacleEnemy> {
  KEZ_DECLARE_CLASS(TentacleEnemyAimRPC)
 public:
  TentacleEnemyAimRPC(TentacleEnemy* t = nullptr, const Vector3& at = Vector3(), float r = 0.0f)
      : TargetedRPC(3, t), point(at), rate(r) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_aim(point.x, point.y, point.z, rate); }
  Vector3 point;
  float rate;
};

// shoot: muzzle base x, y (16-bit floats; z arrives as 0), angle (16-bit
// float). From a peer a value that is no number drops the call.
class TentacleEnemyShootRPC : public TargetedRPC<TentacleEnemy> {
  KEZ_DECLARE_CLASS(TentacleEnemyShootRPC)
 public:
  TentacleEnemyShootRPC(TentacleEnemy* t = nullptr, const Vector3& at = Vector3(), float a = 0.0f)
      : TargetedRPC(3, t), point(at), angle(a) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override;
  Vector3 point;
  float angle;
};
