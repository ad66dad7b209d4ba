#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/ObjectRef.h"
#include "engine/Renderable.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementParent.h"
#include "game/net/RPC.h"

class Skin;
class Sound;

// Base of every object of the game world: enemies and bosses, projectiles,
// missiles, mines, collectibles, weapons and the players' ships. Adds to the
// drawable a worth in points that grows with the difficulty, an owner, the
// collision shapes that take part in the ship-against-enemy test, replication
// of its transform and children, sounds that respect the network role, and a
// small family of remote calls. Game settings are never kept here: they are
// read through the role that runs (its root's game sequencer).
//
// Replication, after the object base's child list: owner (object reference);
// position (two 16-bit floats), rotation z (16-bit float), scale (two 16-bit
// floats), set in one step on reading (z, rotation x and y 0, scale z 1);
// heading (16-bit float; headingDir follows it on reading); bCollisionExempt
// (bit); the shape list's own child list.
//
// As a frame for movement drivers it offers its world matrix; the classes
// that move by a driver answer it.
class GameObject : public Renderable, public MovementParent {
  KEZ_DECLARE_CLASS(GameObject)
 public:
  GameObject();
  // Drops the owner, then the shapes, then the drawable part.
  ~GameObject() override;

  // The children and the own image, in the order bChildrenFirst gives.
  void render() override;
  // The drawable's update, then every shape follows.
  void onTransformChanged() override;
  void serialize(Packet& packet) override;
  // On the server, and inside a call every machine runs: sends the new state
  // to every machine without the hook (netForceState), then netStateEntered.
  void onStateChange() override;

  // basePoints times 1, 3 or 9 for difficulty 0, 1 or 2.
  virtual int32_t calcPoints();
  // The damage handler of a hit on one of the shapes; returns the damage dealt.
  virtual int32_t takeDamage(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z,
                             HitSphere* shape);
  virtual void setFlag(uint8_t flag) { bCollisionExempt = flag; }
  // Runs on every machine after a state change.
  virtual void onStateEntered() {}
  // Runs on every machine after checkPlayerCollisions found a contact.
  virtual void onCollision(HitSphere* ownShape, HitSphere* otherShape);

  const Matrix4& getMovementFrame() const override { return worldMatrix; }
  MovementDriver* getMovementDriver() const override { return nullptr; }

  // The owner; it must be set ("owner2!=NULL").
  KezBase* getOwner() const;

  // Remote calls (server and every client).
  void setOwner(KezBase* newOwner);
  void netSetFlag(uint8_t flag);
  void netStateEntered();
  void netCollide(HitSphere* ownShape, HitSphere* otherShape);

  void local_setOwner(KezBase* newOwner);
  void local_setPosition(float x, float y, float z) { setPosition(x, y, z); }

  // Plays a sound once without position, or panned from a world position at
  // a frequency of 1 + low + r (high - low) (r a local draw). Nothing plays on
  // a server, nor, for positioned sounds, on the second local player's client.
  static void playSoundFlat(Sound* sound);
  static void playSound(Sound* sound, const Vector3& at, float low = 0.0f, float high = 0.0f);
  // Told of each sound that playSoundFlat or playSound starts on this machine
  // (a flat sound with 0 and 0); the run-time tools trace sounds through it.
  static void (*soundStarted)(Sound* sound, float low, float high);

  // Whether the object is still in play: its bounding sphere reaches into the
  // game field. The servers remove projectiles by it; it stands for the view
  // of the game's one screen, so it answers alike whatever a machine's own
  // window shows. Also sets the visible flag.
  bool isAlive();

  // For each active own shape: the first active hostile shape it touches,
  // whose object is not exempt, is reported with netCollide.
  void checkPlayerCollisions();
  // One proxy per own shape, in order, appended to `layer`.
  void createShapeProxies(KezBase* layer);
  // The first shape, or null.
  HitSphere* firstShape() const;
  // A new sphere among the shapes, centred at `centre` in this object's frame.
  // Every machine runs this for its copy and makes its own sphere, registered
  // with the current role.
  HitSphere* addHitSphere(const Vector3& centre, float radius);

  // Resources by name. Without an engine (tools and tests that run none)
  // there are none and the answer is null; with one, a missing name is fatal.
  static Skin* findSkin(const std::string& name);
  static Sound* findSound(const std::string& name);

  uint8_t bCollisionExempt = 0;
  uint8_t bChildrenFirst = 0;
  // Free for subclasses; the base never reads them.
  float work[3] = {0.0f, 0.0f, 0.0f};
  int32_t basePoints = 0;
  // Its children are the collision shapes.
  KezBase shapes;
  ObjectRef owner;
  float heading = 0.0f;
  Vector3 headingDir;

 private:
  void serializeShapes(Packet& packet);
};

class GameObjectSetOwnerRPC : public TargetedRPC<GameObject> {
  KEZ_DECLARE_CLASS(GameObjectSetOwnerRPC)
 public:
  GameObjectSetOwnerRPC(GameObject* t = nullptr, KezBase* o = nullptr) : TargetedRPC(3, t), owner(o) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setOwner(owner); }
  KezBase* owner;
};

class GameObjectSetFlagRPC : public TargetedRPC<GameObject> {
  KEZ_DECLARE_CLASS(GameObjectSetFlagRPC)
 public:
  GameObjectSetFlagRPC(GameObject* t = nullptr, bool f = false) : TargetedRPC(3, t), flag(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->setFlag(flag ? 1 : 0); }
  bool flag;
};

// Registered; nothing sends it.
class GameObjectSetPositionRPC : public TargetedRPC<GameObject> {
  KEZ_DECLARE_CLASS(GameObjectSetPositionRPC)
 public:
  GameObjectSetPositionRPC(GameObject* t = nullptr, const Vector3& p = Vector3()) : TargetedRPC(3, t), position(p) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setPosition(position.x, position.y, position.z); }
  Vector3 position;
};

class GameObjectStateEnteredRPC : public TargetedRPC<GameObject> {
  KEZ_DECLARE_CLASS(GameObjectStateEnteredRPC)
 public:
  explicit GameObjectStateEnteredRPC(GameObject* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->onStateEntered(); }
};

// A contact of two collision spheres, reported to the object of class T that
// holds the first. From a peer both must be spheres.
template <class T>
class ShapesContactRPC : public TargetedRPC<T> {
 public:
  ShapesContactRPC(T* t, HitSphere* a, HitSphere* b) : TargetedRPC<T>(3, t), ownShape(a), otherShape(b) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    rpcDoReference(p, &ownShape);
    rpcDoReference(p, &otherShape);
  }
  bool isValid() const override { return this->target && ownShape && otherShape; }
  void execute() override { this->target->onCollision(ownShape, otherShape); }
  HitSphere* ownShape;
  HitSphere* otherShape;
};

class GameObjectCollideRPC : public ShapesContactRPC<GameObject> {
  KEZ_DECLARE_CLASS(GameObjectCollideRPC)
 public:
  GameObjectCollideRPC(GameObject* t = nullptr, HitSphere* a = nullptr, HitSphere* b = nullptr)
      : ShapesContactRPC(t, a, b) {}
};
