#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "engine/ObjectRef.h"
#include "game/net/RPC.h"

class GameObject;

// A collision sphere attached at an offset to the game object that owns it (a
// child of the owner's shape list). It follows the owner's world matrix,
// remembers where it was before the last update so that fast movement does not
// skip a hit, answers the point, sphere, beam and cone tests of the collision
// code, and hands a hit to its owner's damage handler.
//
// From a peer: a sphere with children, a damage factor that is not a finite number fails the packet
// (the factor is the one value that travels as a raw float); the owner must be
// a game object.
//
// Replication, after the object base's child list: the owner (object
// reference), bActive, bPrimary (bits), offset (two 16-bit floats), radius
// (16-bit float), damageFactor (4 raw bytes), position (two 16-bit floats).
// Reading also sets previousPosition to the position.
class HitSphere : public KezBase {
  KEZ_DECLARE_CLASS(HitSphere)
 public:
  // The swept tests look at no more places than this, however far the sphere
  // moved in one update.
  static constexpr int MAX_SWEPT_STEPS = 64;

  HitSphere() = default;

  void serialize(Packet& packet) override;
  // A sphere takes no children (they would be lost from the tree): the call
  // does nothing.
  void addChild(KezBase* child) override;

  // previousPosition := position; with an owner, position := offset through
  // the owner's world matrix.
  virtual void updatePosition();

  // |point - position|^2 < (margin + radius)^2 (strict).
  bool containsPoint(const Vector3& point, float margin) const;
  // The point test against the sphere swept from its position back towards
  // its previous position (the previous position itself is not tested).
  bool containsPointSwept(const Vector3& point, float margin) const;
  // |position - other.position|^2 < (radius + other.radius)^2.
  bool intersectsSphere(const HitSphere& other) const;
  // The sphere test swept along this sphere's own movement; the other sphere
  // is taken where it is now.
  bool intersectsSphereSwept(const HitSphere& other) const;
  // A beam from `origin` in direction `angle`, `length` long and `halfWidth`
  // wide on each side. Both out-pointers may be null; the length test at the
  // far end is made only when hitDistance is asked for.
  bool intersectsBeam(const Vector3& origin, float angle, float length, float halfWidth, float* hitDistance,
                      float* hitAngle) const;
  // A cone with its apex at `origin`, its axis at `angle` and the full
  // aperture `spread`; with checkCrossing, a sphere that crossed the axis
  // between two updates counts as inside.
  bool intersectsCone(const Vector3& origin, float angle, float spread, bool checkCrossing) const;

  // The owner's damage handler with this sphere as the struck one; 0 without
  // an owner.
  int32_t forwardHit(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z);

  // The debug picture: the circle "debugCircle:0" at the sphere, tinted by its
  // flags, with the damage factor written at its centre when it is not 1.
  void drawDebug();

  // Remote calls (server and every client).
  // Owner, offset (x and y travel) and radius, then updatePosition.
  void configure(GameObject* owner, const Vector3& offset, float radius);
  void setActive(bool flag);
  void setPrimary(bool flag);
  void setDamageFactor(float factor);

  void local_configure(GameObject* owner, const Vector3& offset, float radius);
  void local_setActive(bool flag) { bActive = flag ? 1 : 0; }
  void local_setPrimary(bool flag) { bPrimary = flag ? 1 : 0; }
  void local_setDamageFactor(float factor) { damageFactor = factor; }

  // The owning game object, or null.
  GameObject* getOwnerObject() const;

  Vector3 position;
  float radius = 0.0f;
  uint8_t bActive = 1;
  uint8_t bPrimary = 0;
  float damageFactor = 1.0f;
  Vector3 previousPosition;
  // The owning game object (the tree parent is the owner's shape list).
  ObjectRef parentObject;
  Vector3 offset;

 private:
  // The swept test: true when `target` lies within `reach` of one of the
  // places between the position and the previous one.
  bool sweptReaches(const Vector3& target, float reach) const;
};

class HitSphereConfigureRPC : public TargetedRPC<HitSphere> {
  KEZ_DECLARE_CLASS(HitSphereConfigureRPC)
 public:
  HitSphereConfigureRPC(HitSphere* t = nullptr, GameObject* o = nullptr, const Vector3& off = Vector3(),
                        float r = 0.0f)
      : TargetedRPC(3, t), owner(o), offset(off), radius(r) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_configure(owner, offset, radius); }
  GameObject* owner;
  Vector3 offset;
  float radius;
};

class HitSphereSetActiveRPC : public TargetedRPC<HitSphere> {
  KEZ_DECLARE_CLASS(HitSphereSetActiveRPC)
 public:
  HitSphereSetActiveRPC(HitSphere* t = nullptr, bool f = false) : TargetedRPC(3, t), flag(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setActive(flag); }
  bool flag;
};

class HitSphereSetPrimaryRPC : public TargetedRPC<HitSphere> {
  KEZ_DECLARE_CLASS(HitSphereSetPrimaryRPC)
 public:
  HitSphereSetPrimaryRPC(HitSphere* t = nullptr, bool f = false) : TargetedRPC(3, t), flag(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setPrimary(flag); }
  bool flag;
};

class HitSphereSetDamageFactorRPC : public TargetedRPC<HitSphere> {
  KEZ_DECLARE_CLASS(HitSphereSetDamageFactorRPC)
 public:
  HitSphereSetDamageFactorRPC(HitSphere* t = nullptr, float f = 0.0f) : TargetedRPC(3, t), factor(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setDamageFactor(factor); }
  float factor;
};
