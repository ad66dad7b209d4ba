#include "game/weapons/CollectiblePowerup.h"

#include "game/core/GameController.h"
#include "game/core/Global.h"
#include "game/net/NetRole.h"

KEZ_IMPLEMENT_CLASS(CollectiblePowerup, "_f87cd314", Collectible);
KEZ_IMPLEMENT_CLASS(CollectiblePowerupSpawnRPC, "_da4ce27c", RPC);

CollectiblePowerup::CollectiblePowerup() { setImage(findSkin("atom:0")); }

void CollectiblePowerup::spawn(const Vector3& at) {
  CollectiblePowerupSpawnRPC m(this, at);
  m.run();
}

void CollectiblePowerup::local_spawn(const Vector3& at) {
  setPosition(at.x, at.y, at.z);
  NetRole* r = global ? global->netRole : nullptr;
  const float fall = r ? r->netRandom.getF(50.0f) : 0.0f;
  velocity = Vector3(0.0f, -50.0f - fall, 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
}

void CollectiblePowerup::serialize(Packet& packet) {
  GameObject::serialize(packet);
  Vector3 v = velocity;
  packet.doVector2(&v);
  if (packet.mode == Packet::READ && !packet.failed()) velocity = v;
}
