#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"

class GameController;
class HitSphere;
class NetRole;

// Base of every projectile: the players' shots, the arcs and beams, the
// enemies' bolts and the eggs. It adds to the world object its damage kind
// (a bit mask the struck object tests against its own masks), its damage and
// whether it dies at its first impact, and the impact with its two remote
// calls; it does not move. Each family supplies a launch call and a tick
// that moves it, tests for hits (on the server only) and ends its life.
//
// Every machine creates a projectile under the same id inside a call that
// runs everywhere, and moves it itself; only the server decides a hit, which
// it reports with `hit`, run everywhere at each machine's own position of the
// projectile. None of the three fields travels: every machine's constructor
// sets them alike. From a peer a copy whose position, rotation or heading is
// not a finite number fails the packet and keeps what the object had.
class Bullet : public GameObject {
  KEZ_DECLARE_CLASS(Bullet)
 public:
  Bullet();
  // Tells shotRemoved.
  ~Bullet() override;

  void serialize(Packet& packet) override;

  // Hands the hit to the struck shape's object (no shape: no damage); on the
  // server a shot that dies on impact raises its removal flag; a shot with an
  // owner counts one hit in the wave's statistics.
  virtual void onImpact(HitSphere* struckShape, float x, float y, float z);

  // Remote calls (server and every client). `hit` is made by the server's
  // hit tests only; each machine then runs `hitAt` at its own position.
  void hit(HitSphere* struckShape);
  void hitAt(HitSphere* struckShape, float x, float y, float z);
  void local_hit(HitSphere* struckShape);

  // The first shape of a shape layer, in the layer's order, whose centre lies
  // strictly within its radius plus `margin` of `point`. Shapes that are
  // gone, inactive or whose object is exempt from collisions are skipped.
  static HitSphere* findHitInLayer(KezBase* layer, const Vector3& point, float margin);
  // The first shape of a shape layer, in the layer's order, that passes
  // `test`, skipping the same shapes.
  static HitSphere* findInLayer(KezBase* layer, const std::function<bool(HitSphere*)>& test);

  // The role that runs, and its game sequencer; null without them.
  static NetRole* role();
  static GameController* controller();

  // Told on each machine of every launch, impact (before it is applied) and
  // projectile deleted there; the run-time tools trace shots through them.
  static void (*shotLaunched)(Bullet* shot);
  static void (*shotImpact)(Bullet* shot, HitSphere* struckShape, float x, float y, float z);
  static void (*shotRemoved)(Bullet* shot);

  int32_t kind = 0;
  int32_t damage = 1;
  uint8_t diesOnImpact = 1;

 protected:
  // Sends the hitAt message of the nearest class up the chain that has its
  // own copy.
  virtual void runHitAt(HitSphere* struckShape, float x, float y, float z);
  // The launch that the straight shots share: owner, position, heading (and
  // the sprite turned along it), and one shot fired in the wave's statistics
  // on this machine.
  void launchStraight(KezBase* newOwner, float x, float y, float z, float angle);
  // The tick of the shots at a constant speed: one step along the heading;
  // on the server the hit test against the enemies' shapes with `margin`,
  // then a shot that has left the field asks to be removed.
  void flyStraight(float speed, float margin, double dt);
};

class BulletHitRPC : public TargetedRPC<Bullet> {
  KEZ_DECLARE_CLASS(BulletHitRPC)
 public:
  BulletHitRPC(Bullet* t = nullptr, HitSphere* s = nullptr) : TargetedRPC(3, t), shape(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_hit(shape); }
  HitSphere* shape;
};

// hitAt: the shape and the point (x and y travel; z arrives as 0). From a
// peer a point that is not finite is refused. The projectile classes that
// have their own copy derive from it under their own names.
class BulletHitAtRPC : public TargetedRPC<Bullet> {
  KEZ_DECLARE_CLASS(BulletHitAtRPC)
 public:
  BulletHitAtRPC(Bullet* t = nullptr, HitSphere* s = nullptr, const Vector3& at = Vector3())
      : TargetedRPC(3, t), shape(s), point(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->onImpact(shape, point.x, point.y, point.z); }
  HitSphere* shape;
  Vector3 point;
};

// The launch call of a family of straight shots (class T and its tiers):
// owner (object reference), position (x and y travel; z arrives as 0) and
// heading (16-bit float). From a peer a place or heading that is not finite
// is refused. Each family registers its own message class on this form.
template <class T>
class StraightLaunchRPC : public TargetedRPC<T> {
 public:
  StraightLaunchRPC(T* t, KezBase* o, const Vector3& at, float a)
      : TargetedRPC<T>(3, t), owner(o), point(at), angle(a) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    rpcDoReference(p, &owner);
    p->doVector2(&point);
    p->doFloat16(&angle);
  }
  bool isValid() const override {
    return this->target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
           std::isfinite(angle);
  }
  void execute() override { this->target->local_launch(owner, point.x, point.y, point.z, angle); }
  KezBase* owner;
  Vector3 point;
  float angle;
};
