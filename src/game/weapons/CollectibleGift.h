#pragma once
#include "engine/Renderable.h"
#include "game/weapons/Collectible.h"

// A gift box of weapon type 0..6 (STAND-IN: see Collectible).
class CollectibleGift : public Collectible {
  KEZ_DECLARE_CLASS(CollectibleGift)
 public:
  CollectibleGift();
  // The type's box and bow colours.
  void netPostReplicate() override;
  void render() override;
  void serialize(Packet& packet) override;
  int32_t lootType() const override { return type; }

  // Remote call (server and every client).
  void spawn(int32_t newType, const Vector3& at);
  void local_spawn(int32_t newType, const Vector3& at);

  Renderable bow;
  int32_t type = 7;
  Vector3 velocity;
};

class CollectibleGiftSpawnRPC : public CollectibleSpawnRPC<CollectibleGift, 6> {
  KEZ_DECLARE_CLASS(CollectibleGiftSpawnRPC)
 public:
  CollectibleGiftSpawnRPC(CollectibleGift* t = nullptr, int32_t ty = 0, const Vector3& at = Vector3())
      : CollectibleSpawnRPC(t, ty, at) {}
};
