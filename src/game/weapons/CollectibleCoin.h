#pragma once
#include "game/weapons/Collectible.h"

class Texture;

// A coin of kind 0, 1 or 2 that bursts out of a dying enemy, falls, bounces
// off the sides and the floor line, and gives score when collected.
//
// Replication, after the pickup base: type (signed varint), velocity (two
// 16-bit floats; z arrives as 0).
class CollectibleCoin : public Collectible {
  KEZ_DECLARE_CLASS(CollectibleCoin)
 public:
  CollectibleCoin();
  // The kind's points, colour and scale.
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
  int32_t type = 3;
  Texture* frames = nullptr;
  float animPhase = 0.0f;
};

class CollectibleCoinSpawnRPC : public CollectibleSpawnRPC<CollectibleCoin, 2> {
  KEZ_DECLARE_CLASS(CollectibleCoinSpawnRPC)
 public:
  CollectibleCoinSpawnRPC(CollectibleCoin* t = nullptr, int32_t ty = 0, const Vector3& at = Vector3())
      : CollectibleSpawnRPC(t, ty, at) {}
};

class CollectibleCoinSyncRPC : public CollectibleSyncRPC<CollectibleCoin> {
  KEZ_DECLARE_CLASS(CollectibleCoinSyncRPC)
 public:
  CollectibleCoinSyncRPC(CollectibleCoin* t = nullptr, const Vector3& at = Vector3(), const Vector3& v = Vector3())
      : CollectibleSyncRPC(t, at, v) {}
};
