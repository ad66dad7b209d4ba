#include "game/weapons/CollectibleGift.h"

#include "game/core/GameController.h"
#include "game/core/Global.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"

KEZ_IMPLEMENT_CLASS(CollectibleGift, "_e76010ac", Collectible);
KEZ_IMPLEMENT_CLASS(CollectibleGiftSpawnRPC, "_26127894", RPC);

CollectibleGift::CollectibleGift() {
  setImage(findSkin("giftbox:0"));
  bow.setImage(findSkin("giftbow:0"));
  bow.bSkipVisibility = 1;
}

void CollectibleGift::spawn(int32_t newType, const Vector3& at) {
  CollectibleGiftSpawnRPC m(this, newType, at);
  m.run();
}

void CollectibleGift::local_spawn(int32_t newType, const Vector3& at) {
  type = newType;
  setPosition(at.x, at.y, at.z);
  NetRole* r = global ? global->netRole : nullptr;
  const float fall = r ? r->netRandom.getF(50.0f) : 0.0f;
  velocity = Vector3(0.0f, -50.0f - fall, 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
}

void CollectibleGift::netPostReplicate() {
  static const uint32_t BOX[] = {0xFFC00000, 0xFF00C000, 0xFFFF8000, 0xFF0040FF, 0xFF00C0C0, 0xFFC000C0, 0xFF808080};
  static const uint32_t BOW[] = {0xFFFF4000, 0xFF80FF00, 0xFFFFFF00, 0xFF0080FF, 0xFFC0FFFF, 0xFFFF80FF, 0xFF404040};
  if (type < 0 || type > 6) return;
  colour = BOX[type];
  bow.colour = BOW[type];
}

void CollectibleGift::render() {
  GameObject::render();
  bow.setPosition(position.x, position.y, position.z);
  bow.render();
}

void CollectibleGift::serialize(Packet& packet) {
  GameObject::serialize(packet);
  int32_t t = type;
  Vector3 v = velocity;
  packet.doInt(&t);
  packet.doVector2(&v);
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (t < 0 || t > 7) {
    NET_LOG("A gift's copy of type %d; refused.", t);
    packet.fail();
    return;
  }
  type = t;
  velocity = v;
}
