#pragma once
#include <cstdint>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"

// Base of the pickups (coins, food, gifts, power-ups).
//
// STAND-IN until the pickups are built: the classes are registered, each has
// its spawn call with the shared draws, the statistics and the look of its
// kind, and it is drawn where it was spawned. Pickups neither move nor are
// collected yet; the pickups' own work replaces these classes whole.
class Collectible : public GameObject {
  KEZ_DECLARE_CLASS(Collectible)
 public:
  Collectible() { radiusFactor = 0.75f; }
  // The kind as the loot roll passed it (-1 for a kind without one).
  virtual int32_t lootType() const { return -1; }

 protected:
  // The shared draws of a pickup that bursts out: angle, then speed.
  static void drawBurst(float& angle, float& speed);
};

// spawn(type, position): the type as a signed varint, x and y as 16-bit
// floats (z arrives as 0). From a peer a type outside 0..`last` is refused.
template <class T, int32_t last>
class CollectibleSpawnRPC : public TargetedRPC<T> {
 public:
  CollectibleSpawnRPC(T* t, int32_t ty, const Vector3& at) : TargetedRPC<T>(3, t), type(ty), point(at) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doInt(&type);
    p->doVector2(&point);
  }
  bool isValid() const override { return this->target && type >= 0 && type <= last; }
  void execute() override { this->target->local_spawn(type, point); }
  int32_t type;
  Vector3 point;
};
