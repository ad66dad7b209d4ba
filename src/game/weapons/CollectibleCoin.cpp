#include "game/weapons/CollectibleCoin.h"

#include <cmath>

#include "game/core/GameController.h"
#include "game/net/NetLog.h"

KEZ_IMPLEMENT_CLASS(CollectibleCoin, "_e75df90b", Collectible);
KEZ_IMPLEMENT_CLASS(CollectibleCoinSpawnRPC, "_87f9a3b3", RPC);

CollectibleCoin::CollectibleCoin() { setImage(findSkin("coin:0")); }

void CollectibleCoin::spawn(int32_t newType, const Vector3& at) {
  CollectibleCoinSpawnRPC m(this, newType, at);
  m.run();
}

void CollectibleCoin::local_spawn(int32_t newType, const Vector3& at) {
  type = newType;
  float angle = 0.0f, speed = 0.0f;
  drawBurst(angle, speed);
  setPosition(at.x, at.y, at.z);
  velocity = Vector3(std::cos(angle) * speed, std::sin(angle) * speed, 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.coinsSpawned += 1;
}

void CollectibleCoin::netPostReplicate() {
  static const struct {
    int32_t points;
    uint32_t colour;
    float scale;
  } KINDS[] = {{100, 0xFFCE6504, 0.6f}, {1000, 0xFFC0C0C0, 0.8f}, {10000, 0xFFFAD156, 1.0f}};
  if (type < 0 || type > 2) return;
  basePoints = KINDS[type].points;
  colour = KINDS[type].colour;
  setScaleXY(KINDS[type].scale);
}

void CollectibleCoin::serialize(Packet& packet) {
  GameObject::serialize(packet);
  int32_t t = type;
  Vector3 v = velocity;
  packet.doInt(&t);
  packet.doVector2(&v);
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (t < 0 || t > 3) {
    NET_LOG("A coin's copy of kind %d; refused.", t);
    packet.fail();
    return;
  }
  type = t;
  velocity = v;
}
