#pragma once
#include <cstdint>

#include "engine/KezMath.h"
#include "engine/KezMethod.h"
#include "engine/Renderable.h"
#include "game/enemies/Enemy.h"

// A gift-wrapped box in two random bright colours (box and lid) that drifts
// in a straight line, turning slowly, and goes once it has left the field
// moving outwards. It holds coins by its size and bursts into smoke of its
// box colour with sleigh bells.
//
// Replication, after the enemy's: velocity (x and y as 16-bit floats).
class Present : public Enemy {
  KEZ_DECLARE_CLASS(Present)
 public:
  // Local draws in this order: the spin's size, its sign, the angle, then the
  // box's and the lid's colours.
  Present();

  // Drifts; the server removes it out of view beyond an edge moving out;
  // clients turn it and lay the lid over the box.
  void tick(double time, double dt) override;
  // The box, then the lid over it.
  void render() override;
  // The enemy's activation, then its coins: 1 to 5 by its size.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  // Smoke of the box's colour and sleigh bells, on clients.
  void onDestroyed(KezBase* attacker) override;

  // The coins a present of scale `s` holds: 1 at 0.25 or less, 5 at 1 or more.
  static int32_t coinsForScale(float s);

  // Remote call (server and every client).
  void construct(float x, float y, float z, float speed, float heading, float size);
  void local_construct(float x, float y, float z, float speed, float heading, float size);

  float spin = 0.0f;
  Vector3 velocity;
  Renderable lid;
};

// The place, speed, heading and size as 16-bit floats (z arrives as 0). From
// a peer a size of 0 or less, or a value that is no number, drops the call.
class PresentConstructRPC : public DriftConstructRPC<Present> {
  KEZ_DECLARE_CLASS(PresentConstructRPC)
 public:
  using DriftConstructRPC::DriftConstructRPC;
  bool isValid() const override { return validFor(KEZ_METHOD, "Present", "size"); }
};
