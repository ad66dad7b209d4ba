#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ObjectRef.h"
#include "game/core/GameObject.h"
#include "game/net/RPC.h"

class HitSphere;
class NetRole;
class PlayerInfo;
class Texture;

// Base of the pickups (coins, food, gifts, power-ups) that float or fall
// through the field and are picked up by touching a player's ship. The server
// alone decides who touched what; the collect call then runs everywhere.
//
// Replication, after the object base: `target` (object reference to a
// PlayerInfo, 0 = anyone may collect).
class Collectible : public GameObject {
  KEZ_DECLARE_CLASS(Collectible)
 public:
  Collectible() { radiusFactor = 0.75f; }
  void serialize(Packet& packet) override;
  // Server: the touch test against the players' ships (before any move).
  void tick(double time, double dt) override;
  // Every machine: the collector's score gets the base points; the server
  // removes the pickup.
  virtual void onCollect(HitSphere* sphere);
  // The kind as the loot roll passed it (-1 for a kind without one).
  virtual int32_t lootType() const { return -1; }

  // Remote calls (server and every client).
  void setTarget(KezBase* player);
  void local_setTarget(KezBase* player);
  void collect(HitSphere* sphere);
  void local_collect(HitSphere* sphere);

  // The player allowed to collect this pickup, or null when anyone may.
  PlayerInfo* getTarget() const;
  static bool finitePoint(const Vector3& v);

  // After a bounce (server and every client): the position and velocity the
  // server had.
  void local_sync(const Vector3& at, const Vector3& v);

  ObjectRef target;
  // Every pickup moves by its velocity; the replication of each kind says
  // whether it is sent.
  Vector3 velocity;
  // Set on a machine where the pickup was activated without a valid kind
  // (its spawn never arrived): it stays hidden and does nothing there.
  uint8_t bInert = 0;

  // Tracing hooks (the labs), called on every machine.
  static void (*spawned)(Collectible*);
  static void (*collected)(Collectible*, HitSphere*);

 protected:
  // A gun that reaches the top level earns its owner the top-level bonus.
  static constexpr int32_t TOP_LEVEL = 20;
  static constexpr int32_t BONUS_TOP_LEVEL = 3;

  // The role being ticked or executing, or null.
  static NetRole* role();
  // The shared draws of a pickup that bursts out: angle, then speed.
  static void drawBurst(float& angle, float& speed);
  // A burst pickup's start: at `at`, with the velocity of the shared draws.
  void burstFrom(const Vector3& at);
  // The kind (signed varint) and the velocity (two 16-bit floats; z arrives
  // as 0) after the pickup base. From a peer a kind outside 0..`noKind` (the
  // value before the spawn arrives) or a velocity that is not finite fails
  // the packet, logged as the caller's `method` with `what` and `kindWord`
  // naming the pickup and its kind.
  void serializeKind(Packet& packet, int32_t& kind, int32_t noKind, const std::string& method, const char* what,
                     const char* kindWord);
  // The shared draw of a falling pickup: its downward speed, 50 to 100.
  static float drawFall();
  // The owner (PlayerInfo) of the collecting sphere's ship, or null.
  static PlayerInfo* collector(HitSphere* sphere);
  // A kind outside its table at activation: the program's own misuse is
  // fatal on the server; a client keeps the pickup hidden and inert.
  void refuseKind(const char* method, const char* file);
  // The animation frame shown at `phase` in [0, 1) of a sheet of `count`
  // frames: the last frame never shows.
  static int32_t frameAt(float phase, int32_t count);
  // The frames of a sprite sheet, or null without the resources.
  static Texture* findSheet(const char* name);
  // The server raises the removal flag.
  void removeOnServer();
  // The falling pickups' motion, every machine: position += dt x velocity;
  // the server removes the pickup once it is below the field and off the
  // view. True on a client whose pickup is not inert (its look is due).
  bool drift(const Vector3& velocity, double dt);
  // A client's animation: phase += dt (wrapping at 1) and the frame of
  // `sheet` it shows becomes the image; the frame index, or -1 without one.
  int32_t animate(Texture* sheet, float& phase, double dt);
  // The burst pickups' motion: velocity += dt x acceleration, `at` = the new
  // position. On the server, the bounces off the field's sides and the floor
  // line; true when one happened and the pickup stays (a sync is due).
  bool fallAndBounce(Vector3& velocity, const Vector3& acceleration, double dt, Vector3& at);
  // Sends `send` as the server (the sync after a bounce).
  void sendAsServer(const std::function<void()>& send);
  // The local random start phase of an animation, in [0, 1).
  static float randomPhase();
  void notifySpawned();
};

// spawn(type, position): the type as a signed varint, x and y as 16-bit
// floats (z arrives as 0). From a peer a type outside 0..`last` or a position
// that is not finite is refused.
template <class T, int32_t last>
class CollectibleSpawnRPC : public TargetedRPC<T> {
 public:
  CollectibleSpawnRPC(T* t = nullptr, int32_t ty = 0, const Vector3& at = Vector3())
      : TargetedRPC<T>(3, t), type(ty), point(at) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doInt(&type);
    p->doVector2(&point);
  }
  bool isValid() const override { return this->target && type >= 0 && type <= last && Collectible::finitePoint(point); }
  void execute() override { this->target->local_spawn(type, point); }
  int32_t type;
  Vector3 point;
};

// sync(position, velocity) after a bounce: two vectors of two 16-bit floats.
template <class T>
class CollectibleSyncRPC : public TargetedRPC<T> {
 public:
  CollectibleSyncRPC(T* t = nullptr, const Vector3& at = Vector3(), const Vector3& v = Vector3())
      : TargetedRPC<T>(3, t), point(at), velocity(v) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    p->doVector2(&point);
    p->doVector2(&velocity);
  }
  bool isValid() const override { return this->target && Collectible::finitePoint(point) && Collectible::finitePoint(velocity); }
  void execute() override { this->target->local_sync(point, velocity); }
  Vector3 point, velocity;
};

// A pickup of a numbered kind that a dying enemy leaves (coins, food,
// gifts): the kind, set on every machine by the spawn call, which also places
// it. `Self` declares local_spawn(kind, at).
template <class Self, class SpawnRPC>
class CollectibleOfKind : public Collectible {
 public:
  explicit CollectibleOfKind(int32_t noKind) : type(noKind) {}
  int32_t lootType() const override { return type; }

  // Remote call (server and every client).
  void spawn(int32_t newType, const Vector3& at) {
    SpawnRPC m(static_cast<Self*>(this), newType, at);
    m.run();
  }

  // The kind; `noKind` until the spawn call arrives.
  int32_t type;
};

// One that falls and bounces off the field's sides and the floor line (coins
// and food): the server's bounces reach every machine through the sync call.
template <class Self, class SpawnRPC, class SyncRPC>
class CollectibleBouncing : public CollectibleOfKind<Self, SpawnRPC> {
 public:
  using CollectibleOfKind<Self, SpawnRPC>::CollectibleOfKind;

  // Remote call (server and every client).
  void sync(const Vector3& at, const Vector3& v) {
    SyncRPC m(static_cast<Self*>(this), at, v);
    m.run();
  }

  Vector3 acceleration{0.0f, -256.0f, 0.0f};
};

class CollectibleSetTargetRPC : public TargetedRPC<Collectible> {
  KEZ_DECLARE_CLASS(CollectibleSetTargetRPC)
 public:
  CollectibleSetTargetRPC(Collectible* t = nullptr, PlayerInfo* p = nullptr) : TargetedRPC(3, t), player(p) {}
  void serialize(Packet* p) override;
  void execute() override;
  PlayerInfo* player;
};

class CollectibleCollectRPC : public TargetedRPC<Collectible> {
  KEZ_DECLARE_CLASS(CollectibleCollectRPC)
 public:
  CollectibleCollectRPC(Collectible* t = nullptr, HitSphere* s = nullptr) : TargetedRPC(3, t), sphere(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_collect(sphere); }
  HitSphere* sphere;
};
