#pragma once
#include "engine/Renderable.h"
#include "game/weapons/Collectible.h"

class Texture;

// A gift box of weapon type 0..6 that drifts down: collecting it gives the
// ship that weapon, or one level more when the ship has it already.
//
// Replication, after the pickup base: type (signed varint), velocity (two
// 16-bit floats; z arrives as 0).
class CollectibleGiftSpawnRPC;

class CollectibleGift : public CollectibleOfKind<CollectibleGift, CollectibleGiftSpawnRPC> {
  KEZ_DECLARE_CLASS(CollectibleGift)
 public:
  CollectibleGift();
  // The type's box and bow colours.
  void netPostReplicate() override;
  void render() override;
  void serialize(Packet& packet) override;
  void tick(double time, double dt) override;
  void onCollect(HitSphere* sphere) override;

  void local_spawn(int32_t newType, const Vector3& at);

  Texture* boxFrames = nullptr;
  Texture* bowFrames = nullptr;
  Renderable bow;
  float animPhase = 0.0f;
};

class CollectibleGiftSpawnRPC : public CollectibleSpawnRPC<CollectibleGift, 6> {
  KEZ_DECLARE_CLASS(CollectibleGiftSpawnRPC)
 public:
  using CollectibleSpawnRPC::CollectibleSpawnRPC;
};
