#include "game/weapons/CollectibleFood.h"

#include <cmath>

#include "engine/Kez.h"
#include "game/core/GameController.h"
#include "game/net/NetLog.h"

KEZ_IMPLEMENT_CLASS(CollectibleFood, "_e75f9eea", Collectible);
KEZ_IMPLEMENT_CLASS(CollectibleFoodSpawnRPC, "_29cf6c52", RPC);

void CollectibleFood::spawn(int32_t newType, const Vector3& at) {
  CollectibleFoodSpawnRPC m(this, newType, at);
  m.run();
}

void CollectibleFood::local_spawn(int32_t newType, const Vector3& at) {
  type = newType;
  float angle = 0.0f, speed = 0.0f;
  drawBurst(angle, speed);
  setPosition(at.x, at.y, at.z);
  velocity = Vector3(std::cos(angle) * speed, std::sin(angle) * speed, 0.0f);
}

void CollectibleFood::netPostReplicate() {
  static const struct {
    int32_t value, points;
  } KINDS[] = {{1, 100}, {10, 1000}, {1, 200}, {1, 400}, {1, 800}, {2, 1600}, {3, 3200}, {4, 6400}, {5, 12800}};
  if (type < 0 || type > 8) return;
  setImage(findSkin(Kez::format("food:%d", type)));
  foodValue = KINDS[type].value;
  basePoints = KINDS[type].points;
  if (GameController* gc = GameController::current()) gc->waveStats.foodSpawned += foodValue;
}

void CollectibleFood::serialize(Packet& packet) {
  GameObject::serialize(packet);
  int32_t t = type;
  Vector3 v = velocity;
  packet.doInt(&t);
  packet.doVector2(&v);
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (t < 0 || t > 9) {
    NET_LOG("A food's copy of kind %d; refused.", t);
    packet.fail();
    return;
  }
  type = t;
  velocity = v;
}
