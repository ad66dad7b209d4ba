/*
 * Gift box that drifts down and carries a weapon type. A separate bow sprite is drawn over the
 * box. local_spawn drops the box straight down and counts a spawned power-up. netPostReplicate
 * colours the box and the bow by type. tick keeps the bow's frame and position matched to the box.
 * onCollect switches the collector's ship to that weapon, or raises its level when the type
 * matches.
 */
#include "game/weapons/CollectibleGift.h"

#include <climits>
#include <cmath>

#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/weapons/Weapon.h"

KEZ_IMPLEMENT_CLASS(CollectibleGift, "_e76010ac", Collectible);
KEZ_IMPLEMENT_CLASS(CollectibleGiftSpawnRPC, "_26127894", RPC);

namespace {
// Bonus id given with the weapon type as its argument.
constexpr int32_t BONUS_WEAPON_SWITCH = 4;
}  // namespace

CollectibleGift::CollectibleGift() : CollectibleOfKind(7) {
  boxFrames = findSheet("giftbox");
  bowFrames = findSheet("giftbow");
  bow.bSkipVisibility = 1;
  animPhase = randomPhase();
  if (boxFrames && !boxFrames->skins.empty()) setImage(boxFrames->skins.front());
  // The bow starts on its sheet's first frame when the sheet has skins.
  if (bowFrames && !bowFrames->skins.empty()) bow.setImage(bowFrames->skins.front());
}

void CollectibleGift::local_spawn(int32_t newType, const Vector3& at) {
  type = newType;
  setPosition(at.x, at.y, at.z);
  // The fall is vertical only; x and z speed are zero.
  velocity = Vector3(0.0f, drawFall(), 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
  notifySpawned();
}

void CollectibleGift::netPostReplicate() {
  static const uint32_t BOX[] = {0xFFC00000, 0xFF00C000, 0xFFFF8000, 0xFF0040FF, 0xFF00C0C0, 0xFFC000C0, 0xFF808080};
  static const uint32_t BOW[] = {0xFFFF4000, 0xFF80FF00, 0xFFFFFF00, 0xFF0080FF, 0xFFC0FFFF, 0xFFFF80FF, 0xFF404040};
  // Types 0..6 index both colour tables; any other type is refused.
  if (type < 0 || type > 6) {
    refuseKind("CollectibleGift::netPostReplicate", "game\\CollectibleGift");
    return;
  }
  colour = BOX[type];
  bow.colour = BOW[type];
}

void CollectibleGift::tick(double time, double dt) {
  Collectible::tick(time, dt);
  // When drift returns false, animation and bow updates stop for this tick.
  if (!drift(velocity, dt)) return;
  const int32_t frame = animate(boxFrames, animPhase, dt);
  // The bow shows the same frame index as the box; an index that is negative or past the bow sheet
  // leaves the bow's image unchanged.
  if (bowFrames && frame >= 0 && size_t(frame) < bowFrames->skins.size()) bow.setImage(bowFrames->skins[size_t(frame)]);
  bow.setPosition(position.x, position.y, position.z);
}

void CollectibleGift::render() {
  GameObject::render();
  if (bHidden) return;
  // The bow is drawn after the box, so it sits on top, and it is skipped when the gift is hidden.
  bow.render();
}

void CollectibleGift::onCollect(HitSphere* sphere) {
  Collectible::onCollect(sphere);
  PlayerInfo* owner = collector(sphere);
  PlayerObject* ship = owner ? owner->getShip() : nullptr;
  Weapon* weapon = Weapon::of(ship);
  // Nothing changes without a ship weapon or when Weapon::canCreate rejects the type.
  if (weapon && Weapon::canCreate(type)) {
    int32_t level = weapon->level;
    if (type == weapon->type) {
      // For example, a type-0 gift on a type-0 weapon at level 3 gives level 4; a gift of another
      // type switches weapons and keeps level 3.
      level = level < INT_MAX ? level + 1 : level;
      // The top-level bonus comes only from a same-type gift that lands exactly on TOP_LEVEL.
      if (level == TOP_LEVEL) owner->giveBonus(BONUS_TOP_LEVEL, 0);
    }
    ship->setWeapon(type, level);
    // The switch bonus is given even when the type was already held.
    owner->giveBonus(BONUS_WEAPON_SWITCH, type);
    playSound(findSound("switchWeaponSound"), position);
  }
  // Counted whether or not a weapon changed.
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsCollected += 1;
}

void CollectibleGift::serialize(Packet& packet) {
  Collectible::serialize(packet);
  serializeKind(packet, type, 7, KEZ_METHOD, "gift", "type");
}
