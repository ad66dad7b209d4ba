/*
 * Food pickup with nine kinds that spins while it falls and bounces. Once the type arrives,
 * netPostReplicate picks the image, food value and points, and adds that value to the wave's food
 * spawned. tick advances position and angle together and syncs on bounce frames. onCollect gives
 * food to the collecting player, an extra bonus for kind 8 and a bite sound on clients, then
 * counts the food collected.
 */
#include "game/weapons/CollectibleFood.h"

#include <cmath>
#include <cstdlib>

#include "engine/Kez.h"
#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/weapons/EffectKit.h"

KEZ_IMPLEMENT_CLASS(CollectibleFood, "_e75f9eea", Collectible);
KEZ_IMPLEMENT_CLASS(CollectibleFoodSpawnRPC, "_29cf6c52", RPC);
KEZ_IMPLEMENT_CLASS(CollectibleFoodSyncRPC, "_6d568da9", RPC);

CollectibleFood::CollectibleFood() : CollectibleBouncing(9) {
  // If randomPhase lies in [0, 1), the spin lies in [-2π, 2π); for example, 0.75 gives π per
  // second.
  spinSpeed = randomPhase() * 2.0f * EffectKit::TWO_PI - EffectKit::TWO_PI;
  angle = randomPhase() * EffectKit::TWO_PI;
}

void CollectibleFood::local_spawn(int32_t newType, const Vector3& at) {
  type = newType;
  burstFrom(at);
  notifySpawned();
}

void CollectibleFood::netPostReplicate() {
  static const struct {
    int32_t value, points;
  } KINDS[] = {{1, 100}, {10, 1000}, {1, 200}, {1, 400}, {1, 800}, {2, 1600}, {3, 3200}, {4, 6400}, {5, 12800}};
  // Only kinds 0..8 are accepted; any other is refused before the table is read.
  if (type < 0 || type > 8) {
    refuseKind("CollectibleFood::netPostReplicate", "game\\CollectibleFood");
    return;
  }
  // For example, type 3 loads "food:3", with value 1 and 400 points.
  setImage(findSkin(Kez::format("food:%d", type)));
  foodValue = KINDS[type].value;
  basePoints = KINDS[type].points;
  // The wave's food spawned grows each time this runs with a valid kind.
  if (GameController* gc = GameController::current()) gc->waveStats.foodSpawned += foodValue;
}

void CollectibleFood::tick(double time, double dt) {
  Collectible::tick(time, dt);
  if (bInert) return;
  Vector3 at;
  const bool bounced = fallAndBounce(velocity, acceleration, dt, at);
  // The angle accumulates without wrapping.
  angle = float(angle + dt * spinSpeed);
  const Vector3 turn(0.0f, 0.0f, angle);
  // Position and z rotation are set in one call, and the scale is left as it is.
  setTransform(image, &at, &turn, nullptr);
  if (bounced) sendAsServer([&] { sync(at, velocity); });
}

void CollectibleFood::onCollect(HitSphere* sphere) {
  Collectible::onCollect(sphere);
  // Food and the kind-8 bonus need a collecting player; the wave count below does not.
  if (PlayerInfo* owner = collector(sphere)) {
    owner->setFood(owner->food + foodValue);
    if (type == 8) owner->giveBonus(8, 0);
    NetRole* r = role();
    if (r && !r->isServer) {
      // Which bite is heard is this machine's own choice.
      static const char* const SMALL[] = {"eat1", "eat2", "eat3"};
      static const char* const LARGE[] = {"eat4", "eat5"};
      // Kinds 0..4 pick one of three small bites and kinds 5..8 one of two large ones.
      const char* name = type <= 4 ? SMALL[std::rand() % 3] : LARGE[std::rand() % 2];
      playSound(findSound(name), sphere->position, 0.0f, 0.1f);
    }
  }
  // Counted by food value, even when no player was found.
  if (GameController* gc = GameController::current()) gc->waveStats.foodCollected += foodValue;
}

void CollectibleFood::serialize(Packet& packet) {
  Collectible::serialize(packet);
  serializeKind(packet, type, 9, KEZ_METHOD, "food", "kind");
}
