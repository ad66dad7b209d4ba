#pragma once
#include <cstdint>

#include "engine/KezMath.h"
#include "engine/KezMethod.h"
#include "engine/ObjectRef.h"
#include "game/enemies/Enemy.h"

class Renderable;

// A comet: flies in a straight line through the field, spins, drags a
// flickering tail (a local child made on client roles only) and always has
// 300 hit points. It never fires; the server removes it once it is well
// beyond the view moving outwards.
//
// Replication, after the enemy's: velocity (x and y as 16-bit floats). From a
// peer a velocity that is no number fails the packet.
class Comet : public Enemy {
  KEZ_DECLARE_CLASS(Comet)
 public:
  // Spin and flicker from local draws, points, image and loot; on client
  // roles the tail.
  Comet();

  // Flies; the server removes it beyond the widened field; clients spin it
  // and place the tail.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // Sparks and a rock sound, on clients.
  void onDestroyed(KezBase* attacker) override;

  // Remote call (server and every client).
  void construct(float x, float y, float z, float speed, float heading, float scale);
  void local_construct(float x, float y, float z, float speed, float heading, float scale);

  float spinSpeed = 0.0f;
  float tailPhase = 0.0f;
  // A child of the comet on clients; null on the server, or once a host's
  // message has deleted the comet's children.
  Renderable* tail() const;
  ObjectRef tailLink;
  Vector3 velocity;
};

// The place, speed, heading and scale as 16-bit floats (z arrives as 0). From
// a peer a value that is no number, or a scale of 0 or less, drops the call.
class CometConstructRPC : public DriftConstructRPC<Comet> {
  KEZ_DECLARE_CLASS(CometConstructRPC)
 public:
  using DriftConstructRPC::DriftConstructRPC;
  bool isValid() const override { return validFor(KEZ_METHOD, "Comet", "scale"); }
};

// The comet's copy of the destroyed event's shape: registered, never sent.
class CometDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(CometDestroyedRPC)
};
