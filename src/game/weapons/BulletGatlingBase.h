#pragma once
#include <cstdint>

#include "game/weapons/Bullet.h"

class ClipQuad;

// A streak shot: a long thin sprite anchored at its head, so the position is
// the head and the sprite trails behind it. It flies at a constant speed and
// strikes once: the server tests a ray along the streak's front part (at
// most `lengthFactor` of the sprite's length, and never more than it has
// flown) against the shape layer of its side (the enemies' for a shot with
// an owner, the players' otherwise), and the first shape in the layer's
// order that the ray touches takes the hit at the point of contact. The shot
// then records where its head was cut and flies on, no longer tested, until
// its tail has passed the cut point; only then does the server remove it (or
// earlier, once it leaves the field). Clients draw the sprite through a clip
// quad: the part not yet out of the muzzle (when `clipTail`) and the part
// beyond the cut point (when `clipHead`) are hidden.
//
// Replication, after the world object's part: velocity (x and y), cut
// distance, travelled distance and speed as 16-bit floats. From a peer a
// value that is not a finite number fails the copy and keeps the shot as it
// was.
class BulletGatlingBase : public Bullet {
  KEZ_DECLARE_CLASS(BulletGatlingBase)
 public:
  BulletGatlingBase();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // Remote calls (server and every client).
  void launch(KezBase* owner, float x, float y, float z, float angle, float speed);
  void setCutDistance(float d);
  void local_launch(KezBase* owner, float x, float y, float z, float angle, float speed);
  void local_setCutDistance(float d);

  // The sprite's length along the flight (0 without a sprite).
  float length() const;
  ClipQuad* clip() const;

  // Told on each machine where setCutDistance runs; the run-time tools
  // trace cuts through it.
  static void (*cutSet)(BulletGatlingBase* shot, float distance);

  uint8_t clipTail = 1;
  uint8_t clipHead = 1;
  float lengthFactor = 0.8f;
  float widthScale = 1.0f;
  uint8_t cut = 0;
  uint8_t playerShot = 0;
  Vector3 velocity;
  float cutDistance = 100000.0f;
  float travelled = 0.0f;
  float speed = 0.0f;

 protected:
  // Shows the named sprite through the clip quad.
  void setSource(const char* name);
  // The server's hit test of a flying shot.
  void strike();
};

// launch: owner, place (x and y travel; z arrives as 0), heading and speed
// as 16-bit floats.
class BulletGatlingBaseLaunchRPC : public TargetedRPC<BulletGatlingBase> {
  KEZ_DECLARE_CLASS(BulletGatlingBaseLaunchRPC)
 public:
  BulletGatlingBaseLaunchRPC(BulletGatlingBase* t = nullptr, KezBase* o = nullptr, const Vector3& at = Vector3(),
                             float a = 0.0f, float s = 0.0f)
      : TargetedRPC(3, t), owner(o), point(at), angle(a), speed(s) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_launch(owner, point.x, point.y, point.z, angle, speed); }
  KezBase* owner;
  Vector3 point;
  float angle, speed;
};

class BulletGatlingBaseSetCutDistanceRPC : public TargetedRPC<BulletGatlingBase> {
  KEZ_DECLARE_CLASS(BulletGatlingBaseSetCutDistanceRPC)
 public:
  BulletGatlingBaseSetCutDistanceRPC(BulletGatlingBase* t = nullptr, float d = 0.0f)
      : TargetedRPC(3, t), distance(d) {}
  void serialize(Packet* p) override;
  bool isValid() const override { return target && std::isfinite(distance); }
  void execute() override { target->local_setCutDistance(distance); }
  float distance;
};
