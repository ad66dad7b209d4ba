#pragma once
#include <cstdint>

#include "game/enemies/Rocket.h"

// The homing rocket: in its first server tick it plots one curved path
// through the ship of a player the server picks (or the field's centre when
// there is none) and 100 units beyond, flies it at its speed and explodes by
// itself at the path's end, for no points and no loot.
//
// Replication, after the enemy's: speed (16-bit float).
class RocketVariant : public Rocket {
  KEZ_DECLARE_CLASS(RocketVariant)
 public:
  // The rocket's tick; then on the server the path's plan (first tick) or
  // the explosion at its end; every machine clears planPending.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // The path's second point and tangent for a rocket at `from` heading
  // `heading` towards `target`: 100 beyond it along the line to it; a target
  // on the rocket itself is passed along the heading.
  static void aimThrough(const Vector3& from, float heading, const Vector3& target, Vector3& end, Vector3& tangent);

  // Remote call (server and every client).
  void construct(float newSpeed);
  void local_construct(float newSpeed);

  uint8_t planPending = 1;
  float speed = 0.0f;
};

// The speed as a 16-bit float; from a peer one that is not above 0 drops the
// call (the path would never end).
class RocketVariantConstructRPC : public TargetedRPC<RocketVariant> {
  KEZ_DECLARE_CLASS(RocketVariantConstructRPC)
 public:
  RocketVariantConstructRPC(RocketVariant* t = nullptr, float s = 0.0f) : TargetedRPC(3, t), speed(s) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doFloat16(&speed);
  }
  bool isValid() const override;
  void execute() override { target->local_construct(speed); }
  float speed;
};
