#pragma once
#include <cmath>
#include <cstdint>

#include "game/core/GameObject.h"
#include "game/core/WeaponTypes.h"
#include "game/net/RPC.h"
#include "game/play/ShipKit.h"

class Bullet;
class PlayerInfo;
class PlayerObject;

// Base of the player's weapon types: one per ship, it turns the fire button
// into shots. Only the server reads the button: a fresh press shoots when
// the last shot is at least minPressGap old, at half the heat cost; a held
// button shoots again each time it has been held repeatInterval, at the full
// cost. Each shot lowers the ship's heat and sends `fireAt` with the ship's
// place; every machine then runs the type's fire routine and creates the same
// projectiles under the same ids. The level (0 up) picks each type's pattern.
//
// Replication, after the world object's part: the two flag bytes together as
// one signed varint, minPressGap as a 16-bit float, then the level as a
// signed varint, so a machine that joins later fires, counts power-ups and
// scores with the same level as the others. From a peer a flag word beyond
// 16 bits, a gap that is not a finite number or a level below -1 fails the
// packet.
class Weapon : public ShipWeapon {
  KEZ_DECLARE_CLASS(Weapon)
 public:
  using Type = WeaponTypes::Type;
  using enum WeaponTypes::Type;

  // The weapon of a type, not registered and without an owner. A type it
  // cannot make is the program's own misuse: fatal "Unknown weapon type.".
  static Weapon* createByType(int32_t type);
  // Whether createByType makes this type; what arrives from a peer is tested
  // with it before anything is made.
  static constexpr bool canCreate(int32_t type) { return WeaponTypes::canCreate(type); }

  Weapon();

  // The weapon's tick is `update`.
  void tick(double time, double dt) override { update(time, dt); }
  void serialize(Packet& packet) override;

  // The server's fire-button timing (nothing on a client), then the children
  // and the timed state.
  virtual void update(double time, double dt);
  // fireAt at the place of the owner's ship; without an owner or ship nothing.
  virtual void fire();
  virtual void startFiring() {}
  virtual void stopFiring() {}
  // The type's fire routine at (x, y, z), on every machine.
  virtual void local_fireAt(float, float, float) {}
  // Stores the level; on the server of a solo game a level above 0 is also
  // the profile's saved weapon level.
  virtual void local_setLevel(int32_t newLevel);

  // Remote calls (server and every client).
  void fireAt(float x, float y, float z);
  void setLevel(int32_t newLevel) override;
  // The owner (the player), then setLevel(0).
  void attachToOwner(KezBase* newOwner) override;
  void local_attachToOwner(KezBase* newOwner);

  // The owning player and its ship, or null.
  PlayerInfo* getPlayer() const;
  PlayerObject* getShip() const;
  // The weapon a ship carries, or null (no ship, or a ship without one).
  static Weapon* of(const PlayerObject* ship);

  int32_t weaponType() const override { return type; }
  int32_t weaponLevel() const override { return level; }

  // The swing of the weapons that count their shots: -1, 0, 1, 0 as the
  // count's low two bits run 0 to 3, so every count swings alike everywhere.
  static int32_t swingOf(int32_t counter) {
    const int32_t s = (counter & 3) - 1;
    return s == 2 ? 0 : s;
  }

  // Told on each machine of every fireAt that runs there, before the type's
  // fire routine; the run-time tools trace shots through it.
  static void (*fireStarted)(Weapon* weapon, float x, float y, float z);

  int32_t type = NONE;
  double repeatInterval = 1.0;
  double minPressGap = 0.1;
  uint8_t flags[2] = {0, 0};
  double lastShotTime = 0.0;
  double heldTime = 0.0;
  float shotCost = 0.0f;
  uint8_t firing = 0;
  int32_t level = -1;

 protected:
  // The player-shot layer of the running game, or null without a role or a
  // game. Every machine runs the fire routines with the same world: without
  // the layer none makes a shot, so the ids stay in step.
  static KezBase* shotLayer();
  // A new shot takes the next id of the running role...
  static void registerShot(Bullet* shot);
  // ...and once launched it is activated and added to the layer.
  static void releaseShot(Bullet* shot, KezBase* layer);
  // The recoil of a shot on the owner's ship; none without an owner or ship.
  void kickShip(float thrust, float decay);
  // The weapons that count their shots (fork, gatling) send the count after
  // the base's fields as a signed varint; any value a peer sends is usable.
  void serializeShotCounter(Packet& packet, int32_t* counter);
  // The count after one more shot, wrapping past the largest value.
  static int32_t nextCount(int32_t counter) { return int32_t(uint32_t(counter) + 1u); }
};

// fireAt: the place (x and y travel; z arrives as 0). From a peer a place
// that is not finite is refused.
class WeaponFireAtRPC : public TargetedRPC<Weapon> {
  KEZ_DECLARE_CLASS(WeaponFireAtRPC)
 public:
  WeaponFireAtRPC(Weapon* t = nullptr, const Vector3& at = Vector3()) : TargetedRPC(3, t), point(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override;
  Vector3 point;
};

// The own fire message of a weapon type (class T): the weapon, then x and y
// as two 16-bit floats (z arrives as 0), like fireAt; running it is T's fire
// routine. The types register one each for the class ids; nothing sends them.
template <class T>
class WeaponTypeFireRPC : public TargetedRPC<T> {
 public:
  WeaponTypeFireRPC(T* t, const Vector3& at) : TargetedRPC<T>(3, t), point(at) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doVector2(&point);
  }
  bool isValid() const override {
    return this->target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
  }
  void execute() override { this->target->local_fireAt(point.x, point.y, point.z); }
  Vector3 point;
};

// The own level message of a weapon type (class T): the weapon, then the
// level as a signed varint, like setLevel; running it is T's level routine.
// The types that build by level register one each for the class ids; nothing
// sends them.
template <class T>
class WeaponTypeSetLevelRPC : public TargetedRPC<T> {
 public:
  WeaponTypeSetLevelRPC(T* t, int32_t l) : TargetedRPC<T>(3, t), level(l) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doInt(&level);
  }
  void execute() override { this->target->local_setLevel(level); }
  int32_t level;
};

class WeaponSetLevelRPC : public TargetedRPC<Weapon> {
  KEZ_DECLARE_CLASS(WeaponSetLevelRPC)
 public:
  WeaponSetLevelRPC(Weapon* t = nullptr, int32_t l = 0) : TargetedRPC(3, t), level(l) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setLevel(level); }
  int32_t level;
};

class WeaponAttachToOwnerRPC : public TargetedRPC<Weapon> {
  KEZ_DECLARE_CLASS(WeaponAttachToOwnerRPC)
 public:
  WeaponAttachToOwnerRPC(Weapon* t = nullptr, KezBase* o = nullptr) : TargetedRPC(3, t), owner(o) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_attachToOwner(owner); }
  KezBase* owner;
};
