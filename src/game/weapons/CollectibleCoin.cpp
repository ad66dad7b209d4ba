/*
 * Coin pickup with three kinds. local_spawn sets the kind, places the coin with burstFrom, counts
 * it in the current wave's stats and calls notifySpawned. Once the type arrives, netPostReplicate
 * turns it into points, colour and scale. tick moves the coin each frame and sends a sync on
 * frames where fallAndBounce returns true. onCollect plays the coin sound and counts the pickup.
 */
#include "game/weapons/CollectibleCoin.h"

#include <cmath>

#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(CollectibleCoin, "_e75df90b", Collectible);
KEZ_IMPLEMENT_CLASS(CollectibleCoinSpawnRPC, "_87f9a3b3", RPC);
KEZ_IMPLEMENT_CLASS(CollectibleCoinSyncRPC, "_5ce818aa", RPC);

CollectibleCoin::CollectibleCoin() : CollectibleBouncing(3) {
  frames = findSheet("coin");
  animPhase = randomPhase();
  // With no sheet, or a sheet without skins, the image stays unset.
  if (frames && !frames->skins.empty()) setImage(frames->skins.front());
}

void CollectibleCoin::local_spawn(int32_t newType, const Vector3& at) {
  type = newType;
  burstFrom(at);
  if (GameController* gc = GameController::current()) gc->waveStats.coinsSpawned += 1;
  notifySpawned();
}

void CollectibleCoin::netPostReplicate() {
  static const struct {
    int32_t points;
    uint32_t colour;
    float scale;
  } KINDS[] = {{100, 0xFFCE6504, 0.6f}, {1000, 0xFFC0C0C0, 0.8f}, {10000, 0xFFFAD156, 1.0f}};
  // A type outside 0..2 is refused, and points and colour keep their previous values.
  if (type < 0 || type > 2) {
    refuseKind("CollectibleCoin::netPostReplicate", "game\\CollectibleCoin");
    return;
  }
  // For example, type 1 gives 1000 points and scale 0.8.
  basePoints = KINDS[type].points;
  colour = KINDS[type].colour;
  // Kind 2 keeps its current scale, so the table's 1.0 for it is never applied.
  if (type < 2) setScaleXY(KINDS[type].scale);
}

void CollectibleCoin::tick(double time, double dt) {
  Collectible::tick(time, dt);
  if (bInert) return;
  Vector3 at;
  const bool bounced = fallAndBounce(velocity, acceleration, dt, at);
  setPosition(at.x, at.y, at.z);
  // A sync goes out only on bounce frames, carrying the position just set and the velocity after
  // the bounce.
  if (bounced) sendAsServer([&] { sync(at, velocity); });
  NetRole* r = role();
  // Only a role that is not the server animates; servers and role-less runs skip it.
  if (r && !r->isServer) animate(frames, animPhase, dt);
}

void CollectibleCoin::onCollect(HitSphere* sphere) {
  Collectible::onCollect(sphere);
  playSound(findSound("coinSound"), position, 0.0f, 0.3f);
  if (GameController* gc = GameController::current()) gc->waveStats.coinsCollected += 1;
}

void CollectibleCoin::serialize(Packet& packet) {
  Collectible::serialize(packet);
  // The type is written and read with a bound of 3 kinds.
  serializeKind(packet, type, 3, KEZ_METHOD, "coin", "kind");
}
