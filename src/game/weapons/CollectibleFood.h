#pragma once
#include "game/weapons/Collectible.h"

// Food of kind 0..8 that bursts out of a dying enemy, spins, falls and
// bounces like a coin; collecting it gives score and food (missiles).
//
// Replication, after the pickup base: type (signed varint), velocity (two
// 16-bit floats; z arrives as 0).
class CollectibleFoodSpawnRPC;
class CollectibleFoodSyncRPC;

class CollectibleFood : public CollectibleBouncing<CollectibleFood, CollectibleFoodSpawnRPC, CollectibleFoodSyncRPC> {
  KEZ_DECLARE_CLASS(CollectibleFood)
 public:
  CollectibleFood();
  // The kind's image, food value and points; the food released counts it.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void tick(double time, double dt) override;
  void onCollect(HitSphere* sphere) override;
  void local_spawn(int32_t newType, const Vector3& at);

  int32_t foodValue = 0;
  float spinSpeed = 0.0f;
  float angle = 0.0f;
};

class CollectibleFoodSpawnRPC : public CollectibleSpawnRPC<CollectibleFood, 8> {
  KEZ_DECLARE_CLASS(CollectibleFoodSpawnRPC)
 public:
  using CollectibleSpawnRPC::CollectibleSpawnRPC;
};

class CollectibleFoodSyncRPC : public CollectibleSyncRPC<CollectibleFood> {
  KEZ_DECLARE_CLASS(CollectibleFoodSyncRPC)
 public:
  using CollectibleSyncRPC::CollectibleSyncRPC;
};
