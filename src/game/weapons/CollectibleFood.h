#pragma once
#include "game/weapons/Collectible.h"

// Food of kind 0..8 that bursts out of a dying enemy, spins, falls and
// bounces like a coin; collecting it gives score and food (missiles).
//
// Replication, after the pickup base: type (signed varint), velocity (two
// 16-bit floats; z arrives as 0).
class CollectibleFood : public Collectible {
  KEZ_DECLARE_CLASS(CollectibleFood)
 public:
  CollectibleFood();
  // The kind's image, food value and points; the food released counts it.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void tick(double time, double dt) override;
  void onCollect(HitSphere* sphere) override;
  int32_t lootType() const override { return type; }

  // Remote calls (server and every client).
  void spawn(int32_t newType, const Vector3& at);
  void local_spawn(int32_t newType, const Vector3& at);
  void sync(const Vector3& at, const Vector3& v);

  Vector3 acceleration{0.0f, -256.0f, 0.0f};
  int32_t foodValue = 0;
  int32_t type = 9;
  float spinSpeed = 0.0f;
  float angle = 0.0f;
};

class CollectibleFoodSpawnRPC : public CollectibleSpawnRPC<CollectibleFood, 8> {
  KEZ_DECLARE_CLASS(CollectibleFoodSpawnRPC)
 public:
  CollectibleFoodSpawnRPC(CollectibleFood* t = nullptr, int32_t ty = 0, const Vector3& at = Vector3())
      : CollectibleSpawnRPC(t, ty, at) {}
};

class CollectibleFoodSyncRPC : public CollectibleSyncRPC<CollectibleFood> {
  KEZ_DECLARE_CLASS(CollectibleFoodSyncRPC)
 public:
  CollectibleFoodSyncRPC(CollectibleFood* t = nullptr, const Vector3& at = Vector3(), const Vector3& v = Vector3())
      : CollectibleSyncRPC(t, at, v) {}
};
