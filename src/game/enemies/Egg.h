#pragma once
#include <cstdint>

#include "game/weapons/Bullet.h"

// The egg that zorblets, the egg ship and several bosses drop on the
// players: a projectile flying straight at a constant speed. On the server it
// hits the first player sphere it reaches, leaves when it is out of the
// field, and breaks (a splash on the clients) once it falls below a random
// height near the bottom.
//
// Every machine makes the egg under the same id inside the dropping enemy's
// fire event and launches it there. Replication, after the world object's:
// velocity (two 16-bit floats). From a peer a launch whose values are no
// numbers is refused.
class Egg : public Bullet {
  KEZ_DECLARE_CLASS(Egg)
 public:
  // The image "egg:0" and the break height, a local draw in [-16, 0).
  Egg();

  // Flies; on the server: removal out of the field, the break, the hit test.
  // The children are not ticked.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // Remote calls: launch runs on the server and every client, break on the
  // clients only (the splash and its sound).
  void launch(float x, float y, float z, float angle, float speed, bool flagA, bool flagB);
  void breakUp();
  void local_launch(float x, float y, float z, float angle, float speed, bool flagA, bool flagB);
  void local_break();

  Vector3 velocity;
  float breakHeight = 0.0f;
};

class EggLaunchRPC : public TargetedRPC<Egg> {
  KEZ_DECLARE_CLASS(EggLaunchRPC)
 public:
  EggLaunchRPC(Egg* t = nullptr, const Vector3& at = Vector3(), float a = 0, float s = 0, bool fa = false,
               bool fb = false)
      : TargetedRPC(3, t), point(at), angle(a), speed(s), flagA(fa), flagB(fb) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_launch(point.x, point.y, point.z, angle, speed, flagA, flagB); }
  Vector3 point;
  float angle, speed;
  bool flagA, flagB;
};

class EggBreakRPC : public TargetedRPC<Egg> {
  KEZ_DECLARE_CLASS(EggBreakRPC)
 public:
  explicit EggBreakRPC(Egg* t = nullptr) : TargetedRPC(RUNS_ON_CLIENTS, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_break(); }
};
