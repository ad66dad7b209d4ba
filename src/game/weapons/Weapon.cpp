/*
 * A weapon is a replicated object owned by a player. On the server, update turns the player's fire
 * button into shots, charges the ship's heat and fires through the fire-at call, whose local form
 * each weapon type supplies. The level and the owner change through calls of their own, and the
 * snapshot carries the flags, the press gap and the level. Helpers give subclasses the shot layer,
 * shot registration and release, a ship kick and a shot-counter field.
 */
#include "game/weapons/Weapon.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/play/GameController.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/DefaultWeapon.h"
#include "game/weapons/ForkWeapon.h"
#include "game/weapons/GatlingWeapon.h"
#include "game/weapons/LaserWeapon.h"
#include "game/weapons/LightningWeapon.h"
#include "game/weapons/NeutronWeapon.h"
#include "game/weapons/PlasmaWeapon.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(Weapon, "_d24b958a", GameObject);
KEZ_IMPLEMENT_CLASS(WeaponFireAtRPC, "_93cbbdf3", RPC);
KEZ_IMPLEMENT_CLASS(WeaponSetLevelRPC, "_680757fe", RPC);
KEZ_IMPLEMENT_CLASS(WeaponAttachToOwnerRPC, "_e1c7fa72", RPC);

void (*Weapon::fireStarted)(Weapon*, float, float, float) = nullptr;

// Maps a type code to a new instance of its subclass; any other code reaches ErrorManager::fail.
Weapon* Weapon::createByType(int32_t type) {
  switch (type) {
    case DEFAULT:
      return new DefaultWeapon();
    case NEUTRON:
      return new NeutronWeapon();
    case GATLING:
      return new GatlingWeapon();
    case FORK:
      return new ForkWeapon();
    case LASER:
      return new LaserWeapon();
    case LIGHTNING:
      return new LightningWeapon();
    case PLASMA:
      return new PlasmaWeapon();
    default:
      break;
  }
  ErrorManager::fail(KEZ_METHOD, "game\\Weapon", __LINE__, "Unknown weapon type.");
}

Weapon::Weapon() = default;

PlayerInfo* Weapon::getPlayer() const { return dynamic_cast<PlayerInfo*>(owner.get()); }

PlayerObject* Weapon::getShip() const {
  PlayerInfo* player = getPlayer();
  return player ? player->getShip() : nullptr;
}

// Null when there is no ship or when the ship's weapon is not a Weapon.
Weapon* Weapon::of(const PlayerObject* ship) { return ship ? dynamic_cast<Weapon*>(ship->getWeapon()) : nullptr; }

void Weapon::update(double time, double dt) {
  NetRole* role = currentRole();
  if (role && role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    // firing is worked out again every frame; wasFiring keeps last frame's value so that the start
    // and stop edges can be found.
    const bool wasFiring = firing != 0;
    firing = 0;
    float cost = shotCost;
    bool shoot = false;
    PlayerInfo* player = getPlayer();
    PlayerObject* ship = player ? player->getShip() : nullptr;
    // The button counts only while the ship exists and isActive(false) passes. A new press is
    // ignored until minPressGap has passed since the last shot.
    if (ship && ship->isActive(false) && player->bFire) {
      if (wasFiring) {
        heldTime += dt;
        firing = 1;
        // Held fire shoots each time heldTime reaches repeatInterval. With a 0.1 s interval at 60
        // frames a second, that is about every sixth frame.
        if (heldTime >= repeatInterval) shoot = true;
      } else if (lastShotTime + minPressGap <= time) {
        // A fresh press: one shot at once, at half the cost.
        firing = 1;
        heldTime = 0.0;
        shoot = true;
        cost = shotCost * 0.5f;
      }
    }
    // The edge hooks run before the shot, so startFiring comes before the first fire of a press.
    if (!wasFiring && firing) startFiring();
    if (wasFiring && !firing) stopFiring();
    if (shoot) {
      // The cost is taken from the ship's heat. With a shotCost of 10, for example, a press costs
      // 5 and each repeat after it costs 10.
      ship->setHeat(ship->heatLeft - cost);
      fire();
      lastShotTime = time;
      heldTime = 0.0;
    }
  }
  // Children tick on every machine, after the server's fire logic.
  KezBase::tick(time, dt);
}

void Weapon::fire() {
  PlayerObject* ship = getShip();
  if (!ship) return;
  // Shots start from the ship's position.
  fireAt(ship->position.x, ship->position.y, ship->position.z);
}

void Weapon::fireAt(float x, float y, float z) {
  WeaponFireAtRPC m(this, Vector3(x, y, z));
  m.run();
}

void Weapon::setLevel(int32_t newLevel) {
  WeaponSetLevelRPC m(this, newLevel);
  m.run();
}

void Weapon::local_setLevel(int32_t newLevel) {
  // The field changes on every machine. Only the server of a local game saves a positive level to
  // the current profile.
  level = newLevel;
  NetRole* role = currentRole();
  if (!role || !role->isServer) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  if (level > 0 && role->gameType == NetRole::GAME_LOCAL && global)
    global->profiles.getCurrentProfile().savedWeaponLevel = level;
}

void Weapon::attachToOwner(KezBase* newOwner) {
  WeaponAttachToOwnerRPC m(this, newOwner);
  m.run();
}

void Weapon::local_attachToOwner(KezBase* newOwner) {
  setOwner(newOwner);
  // Attaching starts the weapon at level 0, through the level call rather than by writing the
  // field.
  setLevel(0);
}

void Weapon::serialize(Packet& packet) {
  GameObject::serialize(packet);
  // The two flag bytes are packed into one int, low byte first; for example, flags 0x01 and 0x02
  // give 0x0201.
  int32_t word = int32_t(flags[0]) | int32_t(flags[1]) << 8;
  float gap = float(minPressGap);
  int32_t copiedLevel = level;
  packet.doInt(&word);
  packet.doFloat16(&gap);
  packet.doInt(&copiedLevel);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // A read that fails this check leaves all three fields as they were: a packed word outside 16
  // bits, a non-finite gap, or a level below -1.
  if (word < 0 || word > 0xFFFF || !std::isfinite(gap) || copiedLevel < -1) {
    packet.fail();
    return;
  }
  flags[0] = uint8_t(word & 0xFF);
  flags[1] = uint8_t(word >> 8);
  minPressGap = gap;
  // Only the field: whatever the level built (beams, arcs) travels in the
  // same snapshot as registered objects of its own, so building it again
  // here would make objects the other machines do not hold.
  level = copiedLevel;
}

KezBase* Weapon::shotLayer() {
  GameController* gc = GameController::current();
  // Null without a role or without a controller.
  return currentRole() && gc ? gc->getLayer(GameController::PLAYER_SHOT_LAYER) : nullptr;
}

void Weapon::registerShot(Bullet* shot) { currentRole()->registerObject(shot, 0); }

void Weapon::releaseShot(Bullet* shot, KezBase* layer) {
  // The shot is activated before it joins the layer.
  shot->netActivate();
  layer->netAddChild(shot);
}

void Weapon::kickShip(float thrust, float decay) {
  if (PlayerObject* ship = getShip()) ship->setThrust(thrust, decay);
}

void Weapon::serializeShotCounter(Packet& packet, int32_t* counter) {
  int32_t value = *counter;
  packet.doInt(&value);
  // Only a successful read writes the counter back; writing leaves it alone.
  if (packet.mode == Packet::READ && !packet.failed()) *counter = value;
}

void WeaponFireAtRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
}

void WeaponFireAtRPC::execute() {
  // The hook sees every executed fire before the weapon's own local_fireAt runs.
  if (Weapon::fireStarted) Weapon::fireStarted(target, point.x, point.y, point.z);
  target->local_fireAt(point.x, point.y, point.z);
}

bool WeaponFireAtRPC::isValid() const {
  // Refused when the target is missing or any coordinate is not finite.
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

void WeaponSetLevelRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The level travels as one int after the target.
  p->doInt(&level);
}

void WeaponAttachToOwnerRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
}
