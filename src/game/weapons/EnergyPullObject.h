#pragma once
#include <cstdint>

#include "game/weapons/SpecialObjectBase.h"

class BendQuad;

// A bent energy bar ("energyPull2:0" bent to the arc of its circle) that
// circles its owner's ship `length` units out at `speed` radians a second
// from `phase`, and is removed by the server when a player touches it. Its
// one collision sphere (radius 32, at the image's origin through the bend)
// is among the enemies' targets. Nothing in the game makes one: the class
// can be spawned by its factory.
//
// Replication, after the world object's part: speed, angle, phase, length
// (16-bit floats). From a peer a value that is no finite number or a length
// of 0 fails the packet.
class EnergyPullObject : public SpecialObjectBase {
  KEZ_DECLARE_CLASS(EnergyPullObject)
 public:
  static constexpr float SPHERE_RADIUS = 32.0f;
  // Every this many network ticks the server sends its angle to the clients.
  static constexpr int32_t ANGLE_EVERY = 100;

  EnergyPullObject();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // Every machine, once constructed: the sphere's proxies among the enemies'
  // targets, the bend and the anchor.
  void netPostReplicate() override;
  // A player touched it: the server removes it.
  void onCollision(HitSphere* ownShape, HitSphere* otherShape) override;

  // Remote calls.
  void construct(PlayerInfo* player, float newLength, float newSpeed, float newPhase);  // server and clients
  void setAngle(float newAngle) override;                                              // clients only
  void local_construct(PlayerInfo* player, float newLength, float newSpeed, float newPhase);
  void local_setAngle(float newAngle) { angle = wrapAngle(newAngle); }

  // An angle brought into [0, 2 pi); one that is no finite number becomes 0.
  static float wrapAngle(float a);

  float length = 0.0f;
  float speed = 0.0f;
  float phase = 0.0f;
  float angle = 0.0f;
  BendQuad* bar;  // the owned image

 private:
  // The bar bent to its circle (its width over the length), anchored at its
  // left end.
  void shapeBar();
  // On the server: the first player shape that one of the own active shapes
  // touches is reported with netCollide.
  void touchPlayers();
};

// construct: the owner (a player), then length, speed and phase as 16-bit
// floats. From a peer a missing owner, a value that is no finite number or a
// length of 0 is refused.
class EnergyPullObjectConstructRPC : public TargetedRPC<EnergyPullObject> {
  KEZ_DECLARE_CLASS(EnergyPullObjectConstructRPC)
 public:
  EnergyPullObjectConstructRPC(EnergyPullObject* t = nullptr, PlayerInfo* o = nullptr, float l = 0.0f,
                               float s = 0.0f, float ph = 0.0f)
      : TargetedRPC(3, t), owner(o), length(l), speed(s), phase(ph) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(owner, length, speed, phase); }
  PlayerInfo* owner;
  float length, speed, phase;
};

// setAngle (clients only): the angle as a 16-bit float.
class EnergyPullObjectSetAngleRPC : public TargetedRPC<EnergyPullObject> {
  KEZ_DECLARE_CLASS(EnergyPullObjectSetAngleRPC)
 public:
  EnergyPullObjectSetAngleRPC(EnergyPullObject* t = nullptr, float a = 0.0f) : TargetedRPC(2, t), angle(a) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_setAngle(angle); }
  float angle;
};

// The touch call; registered, nothing sends it (the touch runs through the
// world object's contact call).
class EnergyPullObjectTouchRPC : public ShapesContactRPC<EnergyPullObject> {
  KEZ_DECLARE_CLASS(EnergyPullObjectTouchRPC)
 public:
  EnergyPullObjectTouchRPC(EnergyPullObject* t = nullptr, HitSphere* a = nullptr, HitSphere* b = nullptr)
      : ShapesContactRPC(t, a, b) {}
};
