#pragma once
#include <cstdint>

#include "game/weapons/SpecialObjectBase.h"

class Texture;

// A frying pan that circles its owner's ship `orbitRadius` units out at
// `orbitSpeed` radians a second, swinging back and forth through its frames
// once a second. Its sphere is among the players' shapes (enemy shots stop on
// it), and on the server it reports what it touches among the enemies'
// shapes; a touch does nothing more. The server puts the clients' orbit angle
// right every hundredth network tick. Nothing in the game makes one: the
// class can be spawned by its factory.
//
// Replication, after the world object's: orbitSpeed, orbitAngle,
// orbitOffset, orbitRadius (16-bit floats).
class FryingPan : public SpecialObjectBase {
  KEZ_DECLARE_CLASS(FryingPan)
 public:
  // Every this many network ticks the server sends its angle to the clients.
  static constexpr int32_t ANGLE_EVERY = 100;

  // The first frame of "fryingPan" and a local animation phase.
  FryingPan();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // Every machine, once constructed: the sphere's proxies among the
  // players' shapes.
  void netPostReplicate() override;

  // Remote calls: construct on the server and every client, setOrbitAngle
  // on the clients only.
  void construct(PlayerInfo* player, float radius, float speed, float offset);
  void setOrbitAngle(float angle);
  void local_construct(PlayerInfo* player, float radius, float speed, float offset);
  void local_setOrbitAngle(float angle);

  // The orbit angle after `dt` more seconds, in [0, 2 pi) however large the
  // speed (one that is no finite number leaves 0).
  static float advance(float angle, float speed, double dt);

  Texture* panSkin = nullptr;
  float animPhase = 0.0f;
  float orbitRadius = 0.0f;
  float orbitSpeed = 0.0f;
  float orbitOffset = 0.0f;
  float orbitAngle = 0.0f;

 private:
  uint8_t proxiesMade = 0;
};

// construct: the owner (a player), then radius, speed and offset as 16-bit
// floats. From a peer a missing owner or a value that is no finite number is
// refused with a log line.
class FryingPanConstructRPC : public TargetedRPC<FryingPan> {
  KEZ_DECLARE_CLASS(FryingPanConstructRPC)
 public:
  FryingPanConstructRPC(FryingPan* t = nullptr, PlayerInfo* o = nullptr, float r = 0.0f, float s = 0.0f,
                        float off = 0.0f)
      : TargetedRPC(3, t), owner(o), radius(r), speed(s), offset(off) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(owner, radius, speed, offset); }
  PlayerInfo* owner;
  float radius, speed, offset;
};

// setOrbitAngle (clients only): the angle as a 16-bit float.
class FryingPanSetOrbitAngleRPC : public TargetedRPC<FryingPan> {
  KEZ_DECLARE_CLASS(FryingPanSetOrbitAngleRPC)
 public:
  FryingPanSetOrbitAngleRPC(FryingPan* t = nullptr, float a = 0.0f) : TargetedRPC(RUNS_ON_CLIENTS, t), angle(a) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_setOrbitAngle(angle); }
  float angle;
};

// The touch call; registered, nothing sends it (the touch runs through the
// world object's contact call).
class FryingPanTouchRPC : public ShapesContactRPC<FryingPan> {
  KEZ_DECLARE_CLASS(FryingPanTouchRPC)
 public:
  FryingPanTouchRPC(FryingPan* t = nullptr, HitSphere* a = nullptr, HitSphere* b = nullptr)
      : ShapesContactRPC(t, a, b) {}
};
