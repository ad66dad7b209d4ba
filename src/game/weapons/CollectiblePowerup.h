#pragma once
#include "game/weapons/Collectible.h"

// A power-up atom (STAND-IN: see Collectible).
class CollectiblePowerup : public Collectible {
  KEZ_DECLARE_CLASS(CollectiblePowerup)
 public:
  CollectiblePowerup();
  void serialize(Packet& packet) override;

  // Remote call (server and every client).
  void spawn(const Vector3& at);
  void local_spawn(const Vector3& at);

  Vector3 velocity;
};

// spawn(position): x and y as 16-bit floats (z arrives as 0).
class CollectiblePowerupSpawnRPC : public TargetedRPC<CollectiblePowerup> {
  KEZ_DECLARE_CLASS(CollectiblePowerupSpawnRPC)
 public:
  CollectiblePowerupSpawnRPC(CollectiblePowerup* t = nullptr, const Vector3& at = Vector3())
      : TargetedRPC(3, t), point(at) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doVector2(&point);
  }
  void execute() override { target->local_spawn(point); }
  Vector3 point;
};
