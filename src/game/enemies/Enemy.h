#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"

class GameController;
class MovementDriver;
class NetRole;

// Base of every enemy, hazard and boss: hit points, a motion driver that
// moves it along the paths the builders queue, a burst-fire schedule, an
// eleven-kind loot table with a list of carried collectibles, the damage
// arithmetic that turns a hit into lost hit points, and three events (hit,
// fire, destroyed) raised as calls that run on every machine.
//
// The server decides everything: it alone runs the fire schedule, removes an
// enemy whose path is over, rolls loot and hands out carried items; the
// clients follow through the calls. The events' visual side (damage numbers,
// subclasses' sounds and effects) runs on client roles only.
//
// Construction, as the builders do it on the server (or inside a call every
// machine runs): construct the class, register it, send the class's construct
// call (its local side sets up motion, hit points, loot and spheres on every
// machine), netActivate (the class's set-up of fire times, points and look),
// then queue its path and put it into a group or layer.
//
// Replication, after the world object's: carriedItems and motion (object
// references), hitPoints (signed varint). From a peer a carried-items list
// that is not a plain object, or a driver that is not a driver, fails the
// packet and keeps what the enemy had.
class Enemy : public GameObject {
  KEZ_DECLARE_CLASS(Enemy)
 public:
  static constexpr int LOOT_KINDS = 11;
  // The most damage one hit can deal.
  static constexpr int64_t MAX_DAMAGE = 2147483647;

  Enemy();
  // The carried-items list, then the driver, go with the enemy: through the
  // world's destroy call when registered, deleted here otherwise.
  ~Enemy() override;

  // Removal at the end of the path and the fire schedule (server only), then
  // the children. Subclasses first follow their driver (followMotion).
  void tick(double time, double dt) override;
  // The world object's drawing; with debug bit 0x100 also the driver's path
  // and the hit points.
  void render() override;
  // The enemy's activation on every machine: its shapes enter the enemies'
  // shape layer (once).
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  MovementDriver* getMovementDriver() const override;

  // The damage a hit deals after the struck sphere's factor, the kind masks,
  // the difficulty and the number of players; raises hit and destroyed.
  int32_t takeDamage(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z,
                     HitSphere* shape) override;

  // The events, on every machine.
  virtual void onHit(float x, float y, float z, bool killed);
  virtual void onDestroyed(KezBase* attacker);
  virtual void onFire(float x, float y, float z, int32_t value);
  // Server: hands the carried items (rolled first when there are none) to the
  // pickup layer.
  virtual void dropCarriedItems();

  // The driver (registered, with its anchor, activated) and the carried-items
  // list; counts the enemy as spawned when `counted`.
  void setupMotion();
  // base + perPlanet x max(0, planet - 1).
  static int32_t scaleByPlanet(int32_t base, int32_t perPlanet);
  // The enemy's driver's world placement becomes its own: position, and the
  // angle unless `keepAngle`.
  void followMotion(double time, double dt, bool keepAngle = false);
  // A straight flight's start: the enemy stands at (x, y, z) facing
  // `heading`; returns its velocity, `speed` along the heading.
  Vector3 startDrift(float x, float y, float z, float speed, float heading);
  // Server: the enemy goes once it has left the field of the given half
  // sizes moving along `v`; with `whenOutOfView`, only once it is out of view
  // too.
  void removeOnceGone(const Vector3& v, float halfWidth, float halfHeight, bool whenOutOfView);
  // Clients: `show` runs as the client's own doing, with the enemy's place
  // and scale (the server makes no smoke, sparks or sounds of its own).
  void showOnClient(const std::function<void(const Vector3& at, float scale)>& show);
  void setLoot(int kind, float chance, int32_t count);
  // Server: makes the loot table's items as children of carriedItems.
  void rollLoot();
  // The highest weapon type a gift may carry on the game's planet.
  static int32_t highestGiftType();
  // A coin of loot kind 5: 0, then 1 on a first draw below 0.25, then 2 on a
  // second draw below 0.0625 (two local draws).
  static int32_t rollCoinType();
  KezBase* getCarriedItems() const { return carriedItems.get(); }

  // Remote calls (server and every client).
  void setHitPoints(int32_t n);
  void fire(float x, float y, float z, int32_t value);
  void hit(float x, float y, float z, bool killed);
  void destroyed(KezBase* attacker);
  void carryItem(KezBase* item);
  void local_setHitPoints(int32_t n);
  void local_carryItem(KezBase* item);

  // The role that runs and its game sequencer; null without them.
  static NetRole* role();
  static GameController* controller();
  // The number of players of the game (out-of-game ones too); at least 1.
  static int32_t playerCount();
  // The game's planet (0 without a game).
  static int32_t planet();
  // A client's look: a spin of 0.25 to 0.5 radians a second either way, from
  // two draws of the C generator (its size, then its sign).
  static float drawSpin();
  // True when an object at `at` moving by `v` has left the field of
  // half-extents (halfWidth, halfHeight) for good: beyond one of its edges
  // and not moving back.
  static bool leftField(const Vector3& at, const Vector3& v, float halfWidth, float halfHeight);

  // Told on each machine of every enemy event and loot item; the enemy lab
  // traces through them.
  static void (*hitTaken)(Enemy* enemy, int32_t damage);
  static void (*fireRaised)(Enemy* enemy, float x, float y, float z, int32_t value);
  static void (*destroyedRaised)(Enemy* enemy);
  // A staged enemy tells its new stage.
  static void (*stageChanged)(Enemy* enemy, int32_t stage);

  ObjectRef motion;
  uint8_t counted = 1;
  int32_t hitPoints = 0;
  double minFireDelay = 0.0;
  double maxFireDelay = 0.0;
  double firstFireDelay = 0.0;
  int32_t burstCount = 1;
  double burstGap = 0.0;
  float lootChance[LOOT_KINDS] = {};
  int32_t lootCount[LOOT_KINDS] = {};
  double nextFireTime = 0.0;
  int32_t shotCounter = 0;
  ObjectRef carriedItems;
  // Damage kinds the enemy ignores, takes at 0.85 and at 1.25.
  int32_t immuneMask = 0;
  int32_t resistantMask = 0;
  int32_t vulnerableMask = 0;

 private:
  // The shapes went into the shape layer on this machine.
  uint8_t proxiesMade = 0;
  // The driver and the list were made without a role: the enemy deletes them.
  uint8_t ownsParts = 0;
};

// The check of DriftConstructRPC's values, with its log line.
bool driftValuesValid(const std::string& method, const char* name, const char* sizeWord, const Vector3& at,
                      float speed, float heading, float size);

class EnemySetupMotionRPC : public TargetedRPC<Enemy> {
  KEZ_DECLARE_CLASS(EnemySetupMotionRPC)
 public:
  explicit EnemySetupMotionRPC(Enemy* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second driver would leave the first behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->setupMotion(); }
};

class EnemySetHitPointsRPC : public TargetedRPC<Enemy> {
  KEZ_DECLARE_CLASS(EnemySetHitPointsRPC)
 public:
  EnemySetHitPointsRPC(Enemy* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), hitPoints(n) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setHitPoints(hitPoints); }
  int32_t hitPoints;
};

// The hit event: x and y travel as 16-bit floats (z arrives as 0) and the
// killed flag as a bit. From a peer a place that is no number is refused.
// The classes that register their own copy of the event's shape derive from
// it under their own names.
class EnemyHitRPC : public TargetedRPC<Enemy> {
  KEZ_DECLARE_CLASS(EnemyHitRPC)
 public:
  EnemyHitRPC(Enemy* t = nullptr, const Vector3& at = Vector3(), bool k = false)
      : TargetedRPC(3, t), point(at), killed(k) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->onHit(point.x, point.y, point.z, killed); }
  Vector3 point;
  bool killed;
};

// The fire event: x and y as 16-bit floats (z arrives as 0), the value as a
// signed varint. From a peer a place that is no number is refused.
class EnemyFireRPC : public TargetedRPC<Enemy> {
  KEZ_DECLARE_CLASS(EnemyFireRPC)
 public:
  EnemyFireRPC(Enemy* t = nullptr, const Vector3& at = Vector3(), int32_t v = 0)
      : TargetedRPC(3, t), point(at), value(v) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override;
  Vector3 point;
  int32_t value;
};

// The destroyed event: the attacker (any object, or none).
class EnemyDestroyedRPC : public TargetedRPC<Enemy> {
  KEZ_DECLARE_CLASS(EnemyDestroyedRPC)
 public:
  EnemyDestroyedRPC(Enemy* t = nullptr, KezBase* a = nullptr) : TargetedRPC(3, t), attacker(a) {}
  void serialize(Packet* p) override;
  void execute() override;
  KezBase* attacker;
};

// carryItem: the item must be a collectible that no enemy carries yet.
class EnemyCarryItemRPC : public TargetedRPC<Enemy> {
  KEZ_DECLARE_CLASS(EnemyCarryItemRPC)
 public:
  EnemyCarryItemRPC(Enemy* t = nullptr, KezBase* i = nullptr) : TargetedRPC(3, t), item(i) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_carryItem(item); }
  KezBase* item;
};

// construct(place, speed, heading, size) of the enemies that drift in a
// straight line: x and y (z arrives as 0), speed, heading and size as 16-bit
// floats. Dropped for a target that has its driver already; from a peer a
// value that is no number, or a size of 0 or less, drops it with a log line.
template <class T>
class DriftConstructRPC : public TargetedRPC<T> {
 public:
  DriftConstructRPC(T* t = nullptr, const Vector3& at = Vector3(), float s = 0.0f, float h = 0.0f, float sz = 0.0f)
      : TargetedRPC<T>(3, t), position(at), speed(s), heading(h), size(sz) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doVector2(&position);
    p->doFloat16(&speed);
    p->doFloat16(&heading);
    p->doFloat16(&size);
  }
  void execute() override { this->target->local_construct(position.x, position.y, position.z, speed, heading, size); }
  Vector3 position;
  float speed;
  float heading;
  float size;

 protected:
  // The log line goes out as `method`, naming the enemy `name` and its size
  // `sizeWord`.
  bool validFor(const std::string& method, const char* name, const char* sizeWord) const {
    if (!this->target || this->target->motion.get()) return false;
    return driftValuesValid(method, name, sizeWord, position, speed, heading, size);
  }
};
