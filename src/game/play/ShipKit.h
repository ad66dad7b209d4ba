#pragma once
#include <cstdint>
#include <string>

#include "engine/Renderable.h"
#include "game/core/GameObject.h"

class KezBase;
class NetRole;
class PlayerInfo;

// The weapon a ship carries, as the ship sees it. The weapon types derive
// from it; it has no class record of its own (the weapons' records name the
// world object as their parent) and adds nothing to the wire.
class ShipWeapon : public GameObject {
 public:
  // The weapon's type number and its level (0 up).
  virtual int32_t weaponType() const = 0;
  virtual int32_t weaponLevel() const = 0;
  // Remote calls: the owner (the player), then level 0; and a new level.
  virtual void attachToOwner(KezBase* newOwner) = 0;
  virtual void setLevel(int32_t newLevel) = 0;
};

// The missile launcher a ship carries, as the ship sees it: the world object
// the ship registers, holds, ticks and draws, and the remote call that hands
// it to the ship's player.
class ShipLauncher {
 public:
  virtual GameObject* launcherObject() = 0;
  virtual void setLauncherOwner(KezBase* player) = 0;

 protected:
  ~ShipLauncher() = default;
};

// What a ship keeps among its attachments: whether it shields the ship
// (while attached the ship takes no damage and skips its collision test)
// and whether it is drawn beneath the ship. No class record of its own.
class ShipAttachment : public GameObject {
 public:
  uint8_t drawBeneathOwner = 0;
  uint8_t shieldsOwner = 0;
};

// A ship's engine flame, a local visual the ship places, ticks and draws.
class ShipExhaust : public Renderable {
 public:
  // The flame in a player's colour (an index outside 0..3 is fatal).
  virtual void colorizeExhaust(int32_t colorIndex) = 0;
  virtual void setFlame(float newLength, float newThrust) = 0;
  // Every particle stops being drawn until it respawns.
  virtual void stopParticles() = 0;
};

// What the players' ships need made by the game's weapons, which sit above
// the play of a game: the weapons set `installed` to their kit when the
// program starts. Everything is made at the moment the ship asks, so the
// order of creation, of ids and of random draws is the ship's.
class ShipKit {
 public:
  // The weapons' kit, or null before it is set (no ship is made then).
  static ShipKit* installed;

  // Whether a weapon of this type can be made: what a peer or a saved game
  // names is tested with it before anything is made.
  virtual bool canMakeWeapon(int32_t type) const = 0;
  // A weapon of a type canMakeWeapon accepts, not registered, without owner.
  virtual ShipWeapon* makeWeapon(int32_t type) const = 0;
  // The ship's missile launcher, not registered, without owner.
  virtual ShipLauncher* makeLauncher() const = 0;
  // The ship's engine flame.
  virtual ShipExhaust* makeExhaust() const = 0;
  // The shield ring of an arriving ship: made, registered under the role's
  // next id, given to the player and activated.
  virtual GameObject* makeArrivalRing(NetRole& role, PlayerInfo* player) const = 0;
  // A client's effects of a ship blowing up at `at`: smoke and sparks when
  // `detailed`, then the explosion.
  virtual void shipExploded(const Vector3& at, bool detailed) const = 0;
  // A client's text rising from `at` for `seconds`.
  virtual void risingText(const Vector3& at, const std::string& text, uint32_t colour, double seconds) const = 0;

 protected:
  ~ShipKit() = default;
};
