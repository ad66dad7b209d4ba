#pragma once
#include "game/weapons/Collectible.h"

// Food of kind 0..8 (STAND-IN: see Collectible).
class CollectibleFood : public Collectible {
  KEZ_DECLARE_CLASS(CollectibleFood)
 public:
  // The kind's image, food value and points; the food released counts it.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  int32_t lootType() const override { return type; }

  // Remote call (server and every client).
  void spawn(int32_t newType, const Vector3& at);
  void local_spawn(int32_t newType, const Vector3& at);

  int32_t foodValue = 0;
  int32_t type = 9;
  Vector3 velocity;
};

class CollectibleFoodSpawnRPC : public CollectibleSpawnRPC<CollectibleFood, 8> {
  KEZ_DECLARE_CLASS(CollectibleFoodSpawnRPC)
 public:
  CollectibleFoodSpawnRPC(CollectibleFood* t = nullptr, int32_t ty = 0, const Vector3& at = Vector3())
      : CollectibleSpawnRPC(t, ty, at) {}
};
