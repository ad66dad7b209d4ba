#pragma once
#include "game/weapons/Collectible.h"

class Texture;

// A coin of kind 0, 1 or 2 that bursts out of a dying enemy, falls, bounces
// off the sides and the floor line, and gives score when collected.
//
// Replication, after the pickup base: type (signed varint), velocity (two
// 16-bit floats; z arrives as 0).
class CollectibleCoinSpawnRPC;
class CollectibleCoinSyncRPC;

class CollectibleCoin : public CollectibleBouncing<CollectibleCoin, CollectibleCoinSpawnRPC, CollectibleCoinSyncRPC> {
  KEZ_DECLARE_CLASS(CollectibleCoin)
 public:
  CollectibleCoin();
  // The kind's points, colour and scale.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void tick(double time, double dt) override;
  void onCollect(HitSphere* sphere) override;
  void local_spawn(int32_t newType, const Vector3& at);

  Texture* frames = nullptr;
  float animPhase = 0.0f;
};

class CollectibleCoinSpawnRPC : public CollectibleSpawnRPC<CollectibleCoin, 2> {
  KEZ_DECLARE_CLASS(CollectibleCoinSpawnRPC)
 public:
  using CollectibleSpawnRPC::CollectibleSpawnRPC;
};

class CollectibleCoinSyncRPC : public CollectibleSyncRPC<CollectibleCoin> {
  KEZ_DECLARE_CLASS(CollectibleCoinSyncRPC)
 public:
  using CollectibleSyncRPC::CollectibleSyncRPC;
};
