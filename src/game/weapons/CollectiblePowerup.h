#pragma once
#include "engine/Renderable.h"
#include "game/weapons/Collectible.h"

class Texture;

// A power-up atom that drifts down and raises the level of the collector's
// weapon; one reserved for a player glows in that player's colour.
//
// Replication, after the pickup base: velocity (two 16-bit floats; z
// arrives as 0).
class CollectiblePowerup : public Collectible {
  KEZ_DECLARE_CLASS(CollectiblePowerup)
 public:
  CollectiblePowerup();
  void render() override;
  void serialize(Packet& packet) override;
  void tick(double time, double dt) override;
  void onCollect(HitSphere* sphere) override;

  // Remote call (server and every client).
  void spawn(const Vector3& at);
  void local_spawn(const Vector3& at);

  Texture* frames = nullptr;
  float animPhase = 0.0f;
  Renderable halo;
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
  bool isValid() const override { return target && Collectible::finitePoint(point); }
  void execute() override { target->local_spawn(point); }
  Vector3 point;
};
