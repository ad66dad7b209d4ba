#pragma once

#include <cmath>

#include "game/weapons/Bullet.h"

// The enemies' simple bolts: a sprite that flies straight on at the speed it
// was launched with, hits the first player shape it reaches (swept along the
// ship's own movement, so a fast ship does not pass through it) and dies, or
// goes once it is no longer visible. The bolts have no owner: they count
// nothing, and the damage is the struck ship's business.
//
// Replication, after the world object's: speed (16-bit float). From a peer a
// speed that is not finite fails the packet and keeps the old one.
class EnemyBolt : public Bullet {
 public:
  static constexpr float HIT_MARGIN = 10.0f;

  void serialize(Packet& packet) override;
  // Flies; on the server the hit test against the players' shapes, then the
  // removal of a bolt that is no longer visible.
  void tick(double time, double dt) override;
  // The launch's local side: place, heading (and the sprite turned along
  // it) and speed; no owner.
  void local_launch(float x, float y, float z, float angle, float newSpeed);

  float speed = 0.0f;

 protected:
  explicit EnemyBolt(const char* sprite);
};

// The launch call of a bolt class T: position (x and y travel; z arrives as
// 0), heading and speed (16-bit floats). From a peer a place, heading or
// speed that is not finite is refused. Each bolt class registers its own
// message class on this form.
template <class T>
class BoltLaunchRPC : public TargetedRPC<T> {
 public:
  BoltLaunchRPC(T* t, const Vector3& at, float a, float s) : TargetedRPC<T>(3, t), point(at), angle(a), speed(s) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doVector2(&point);
    p->doFloat16(&angle);
    p->doFloat16(&speed);
  }
  bool isValid() const override {
    return this->target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
           std::isfinite(angle) && std::isfinite(speed);
  }
  void execute() override { this->target->local_launch(point.x, point.y, point.z, angle, speed); }
  Vector3 point;
  float angle, speed;
};
