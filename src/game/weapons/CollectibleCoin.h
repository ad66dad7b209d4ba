#pragma once
#include "game/weapons/Collectible.h"

// A coin of kind 0, 1 or 2 (STAND-IN: see Collectible).
class CollectibleCoin : public Collectible {
  KEZ_DECLARE_CLASS(CollectibleCoin)
 public:
  CollectibleCoin();
  // The kind's points, colour and scale.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  int32_t lootType() const override { return type; }

  // Remote call (server and every client).
  void spawn(int32_t newType, const Vector3& at);
  void local_spawn(int32_t newType, const Vector3& at);

  int32_t type = 3;
  Vector3 velocity;
};

class CollectibleCoinSpawnRPC : public CollectibleSpawnRPC<CollectibleCoin, 2> {
  KEZ_DECLARE_CLASS(CollectibleCoinSpawnRPC)
 public:
  CollectibleCoinSpawnRPC(CollectibleCoin* t = nullptr, int32_t ty = 0, const Vector3& at = Vector3())
      : CollectibleSpawnRPC(t, ty, at) {}
};
