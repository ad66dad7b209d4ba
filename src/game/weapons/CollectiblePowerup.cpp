/*
 * Power-up atom that drifts down and raises the collector's weapon level by one. spawn runs a
 * targeted RPC whose execute calls local_spawn with the point. local_spawn places the atom, sets a
 * straight fall and counts it. While the atom has a target player, tick moves a halo onto it and
 * colours the halo, and render draws the halo first. serialize replicates the velocity and rejects
 * copies that are not finite.
 */
#include "game/weapons/CollectiblePowerup.h"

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

KEZ_IMPLEMENT_CLASS(CollectiblePowerup, "_f87cd314", Collectible);
KEZ_IMPLEMENT_CLASS(CollectiblePowerupSpawnRPC, "_da4ce27c", RPC);

namespace {
constexpr int32_t BONUS_POWER_UP = 5;
}  // namespace

CollectiblePowerup::CollectiblePowerup() {
  frames = findSheet("atom");
  animPhase = randomPhase();
  halo.bSkipVisibility = 1;
  halo.setImage(findSkin("circleBlur:1"));
  if (frames && !frames->skins.empty()) setImage(frames->skins.front());
}

void CollectiblePowerup::spawn(const Vector3& at) {
  // The message carries this object and the point; running it reaches local_spawn through execute.
  CollectiblePowerupSpawnRPC m(this, at);
  m.run();
}

void CollectiblePowerup::local_spawn(const Vector3& at) {
  setPosition(at.x, at.y, at.z);
  // Falls straight down at the speed drawFall returns.
  velocity = Vector3(0.0f, drawFall(), 0.0f);
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsSpawned += 1;
  notifySpawned();
}

void CollectiblePowerup::tick(double time, double dt) {
  Collectible::tick(time, dt);
  // Animation and halo updates stop once drift returns false.
  if (!drift(velocity, dt)) return;
  animate(frames, animPhase, dt);
  if (PlayerInfo* p = getTarget()) {
    // A player id outside the four colours (from a peer) keeps the halo's.
    if (p->playerID >= 0 && p->playerID < 4) halo.colour = p->playerID2color();
    halo.setPosition(position.x, position.y, position.z);
  }
}

void CollectiblePowerup::render() {
  // The halo is drawn before the atom, so it sits beneath it, and only when the atom is visible
  // and targeted.
  if (!bHidden && getTarget()) halo.render();
  GameObject::render();
}

void CollectiblePowerup::onCollect(HitSphere* sphere) {
  Collectible::onCollect(sphere);
  PlayerInfo* owner = collector(sphere);
  PlayerObject* ship = owner ? owner->getShip() : nullptr;
  Weapon* weapon = Weapon::of(ship);
  if (weapon) {
    // The level rises by one, capped at INT_MAX; for example, level 5 becomes 6.
    const int32_t level = weapon->level < INT_MAX ? weapon->level + 1 : weapon->level;
    ship->setWeapon(weapon->type, level);
    // The bonus carries the new level.
    owner->giveBonus(BONUS_POWER_UP, level);
    if (level == TOP_LEVEL) owner->giveBonus(BONUS_TOP_LEVEL, 0);
    playSound(findSound("powerupWeaponSound"), position);
  }
  // Counted even when the collector has no weapon.
  if (GameController* gc = GameController::current()) gc->waveStats.powerupsCollected += 1;
}

void CollectiblePowerup::serialize(Packet& packet) {
  Collectible::serialize(packet);
  // Works on a copy, so a failed or non-finite read leaves the velocity untouched.
  Vector3 v = velocity;
  packet.doVector2(&v);
  // When writing, the copy has already been sent; only a successful read goes on to the checks.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!finitePoint(v)) {
    NET_LOG("A power-up's copy with a velocity that is not finite; refused.");
    // Failing the packet refuses the whole copy, not just this field.
    packet.fail();
    return;
  }
  velocity = v;
}
