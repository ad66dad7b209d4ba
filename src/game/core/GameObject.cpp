/*
 * Implements the shared base of world objects: drawing order, transform updates that carry the
 * collision spheres along, replication of the transform and the shape list, hand-off of state
 * changes to remote calls, points scaled by difficulty, sound playback that depends on the role,
 * the field-bounds test and the ship-against-enemy sphere test. The public setters (setOwner,
 * netSetFlag, netStateEntered, netCollide) only build a targeted call and run it. Each call's
 * execute then invokes local_setOwner, setFlag, onStateEntered or onCollision on the target. The
 * spheres are children of the embedded `shapes` node, which the transform update, the replication,
 * the proxies and the collision loop all walk in order.
 */
#include "game/core/GameObject.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "engine/Sound.h"
#include "game/core/Arena.h"
#include "game/core/GameField.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(GameObject, "_f8477391", Renderable);
KEZ_IMPLEMENT_CLASS(GameObjectSetOwnerRPC, "_00329c6b", RPC);
KEZ_IMPLEMENT_CLASS(GameObjectSetFlagRPC, "_762e0d35", RPC);
KEZ_IMPLEMENT_CLASS(GameObjectSetPositionRPC, "_511ccab5", RPC);
KEZ_IMPLEMENT_CLASS(GameObjectStateEnteredRPC, "_ce39ae78", RPC);
KEZ_IMPLEMENT_CLASS(GameObjectCollideRPC, "_3f1ccb1c", RPC);

GameObject::GameObject() = default;

GameObject::~GameObject() {
  owner.set(nullptr);
  // deleteChildren frees the spheres that addHitSphere allocated with new or that serializeShapes
  // adopted.
  shapes.deleteChildren();
}

// ---------------------------------------------------------------- drawing and transform

void GameObject::render() {
  if (bChildrenFirst) {
    KezBase::render();
    Renderable::render();
  } else {
    Renderable::render();
    KezBase::render();
  }
}

void GameObject::onTransformChanged() {
  Renderable::onTransformChanged();
  // Only HitSphere children are moved; any other child of `shapes` is skipped by the cast.
  for (KezBase* c = shapes.firstKezChild(); c; c = c->nextKezSibling())
    if (auto* sphere = dynamic_cast<HitSphere*>(c)) sphere->updatePosition();
}

// ---------------------------------------------------------------- replication

void GameObject::serialize(Packet& packet) {
  KezBase::serialize(packet);
  owner.serialize(packet);
  // On reading, the packet fills these locals and the transform is then applied in one
  // setTransform call; on writing they only carry the current values.
  Vector3 where = position, size = scale;
  float angle = rotation.z;
  packet.doVector2(&where);
  packet.doFloat16(&angle);
  packet.doVector2(&size);
  packet.doFloat16(&heading);
  // The byte flag travels as a bit, so any nonzero value reads back as 1.
  bool exempt = bCollisionExempt != 0;
  packet.doBool(&exempt);
  if (packet.mode == Packet::READ) {
    Vector3 turn(0.0f, 0.0f, angle);
    size.z = 1.0f;
    setTransform(nullptr, &where, &turn, &size);
    // headingDir is derived from the received heading rather than sent: a heading of pi/2 gives
    // about (0, 1, 0).
    headingDir = Vector3(std::cos(heading), std::sin(heading), 0.0f);
    bCollisionExempt = exempt ? 1 : 0;
  }
  // The shapes come after the object's own fields, and both sides must keep this order.
  serializeShapes(packet);
}

void GameObject::serializeShapes(Packet& packet) {
  if (packet.mode == Packet::WRITE) {
    shapes.serialize(packet);
    return;
  }
  // The child list's form, read here so that only collision spheres join the
  // list: anything else (the object itself, its parents) would tie the tree
  // into a knot.
  bool hasChildren = false;
  packet.doBool(&hasChildren);
  while (hasChildren && !packet.failed()) {
    HitSphere* sphere = nullptr;
    if (!rpcDoReference(&packet, &sphere)) return;  // the end mark, or a failure
    // The walk starts at this object itself; a match fails the whole packet rather than skipping
    // one entry.
    for (BasicLink* up = this; up; up = up->parent) {
      if (up == sphere) {
        packet.fail();
        return;
      }
    }
    // The sphere is detached first so that it sits in one list only; a sphere already among the
    // shapes moves to the end.
    if (sphere->parent) sphere->parent->remove(sphere);
    shapes.append(sphere);
  }
}

// ---------------------------------------------------------------- states

void GameObject::onStateChange() {
  NetRole* role = currentRole();
  if (!role) {
    // Without a role (tools, tests) the hook runs directly and nothing is sent.
    onStateEntered();
    return;
  }
  // A client learns of the server's changes through the two calls; its own
  // delayed states are parked until then.
  if (!role->isServer && !role->bExecutesOnServer) return;
  // The forced state goes out before the entered call, so each machine holds the new state when
  // onStateEntered runs there.
  netForceState(state);
  netStateEntered();
}

// ---------------------------------------------------------------- points, owner, damage

int32_t GameObject::calcPoints() {
  static constexpr int64_t FACTORS[3] = {1, 3, 9};
  Arena* arena = Arena::current();
  // The product is taken in 64 bits and then clamped. For example, basePoints 1,000,000,000 at
  // difficulty 2 gives 9,000,000,000, so INT32_MAX is returned. Without an arena the factor is 1.
  int64_t points = int64_t(basePoints) * FACTORS[arena ? arena->getDifficulty() : 0];
  if (points > INT32_MAX) return INT32_MAX;
  if (points < INT32_MIN) return INT32_MIN;
  return int32_t(points);
}

// The base ignores every hit and reports zero damage.
int32_t GameObject::takeDamage(KezBase*, int32_t, int32_t, float, float, float, HitSphere*) { return 0; }

void GameObject::onCollision(HitSphere*, HitSphere*) {}

KezBase* GameObject::getOwner() const {
  KezBase* owner2 = owner.get();
  KEZ_ASSERT(owner2!=NULL);
  return owner2;
}

void GameObject::setOwner(KezBase* newOwner) {
  GameObjectSetOwnerRPC m(this, newOwner);
  m.run();
}

void GameObject::local_setOwner(KezBase* newOwner) { owner.set(newOwner); }

void GameObject::netSetFlag(uint8_t flag) {
  GameObjectSetFlagRPC m(this, flag != 0);
  m.run();
}

void GameObject::netStateEntered() {
  GameObjectStateEnteredRPC m(this);
  m.run();
}

void GameObject::netCollide(HitSphere* ownShape, HitSphere* otherShape) {
  GameObjectCollideRPC m(this, ownShape, otherShape);
  m.run();
}

// ---------------------------------------------------------------- sounds

void (*GameObject::soundStarted)(Sound*, float, float) = nullptr;

void GameObject::playSoundFlat(Sound* sound) {
  NetRole* role = currentRole();
  // A server never plays; without a role the sound plays with no trace hook.
  if (!sound || (role && role->isServer)) return;
  if (!role) {
    sound->play();
    return;
  }
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  // The hook is only called on a machine with a role, so a play without a role is never traced.
  if (soundStarted) soundStarted(sound, 0.0f, 0.0f);
  sound->play();
}

void GameObject::playSound(Sound* sound, const Vector3& at, float low, float high) {
  NetRole* role = currentRole();
  // Unlike playSoundFlat, this also returns on a role marked bSecondLocalPlayer.
  if (!sound || (role && (role->isServer || role->bSecondLocalPlayer))) return;
  if (!role) {
    sound->playAt(at, low, high);
    return;
  }
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  if (soundStarted) soundStarted(sound, low, high);
  sound->playAt(at, low, high);
}

bool GameObject::isAlive() {
  // Without an image there are no bounds: the object is a point.
  const float x = image ? boundsCentre.x : position.x, y = image ? boundsCentre.y : position.y;
  const float radius = image ? this->radius : 0.0f;
  // Overlap counts as inside. A sphere of radius 10 centred at HALF_WIDTH + 5 still reaches the
  // field; centred at HALF_WIDTH + 11 it is out.
  const bool outside = x + radius < -GameField::HALF_WIDTH || x - radius > GameField::HALF_WIDTH ||
                       y - radius > GameField::HALF_HEIGHT || y + radius < -GameField::HALF_HEIGHT;
  // The visible flag is rewritten on every call, so leaving the field also stops drawing.
  bVisible = outside ? 0 : 1;
  return bVisible != 0;
}

Skin* GameObject::findSkin(const std::string& name) {
  if (!kez || !kez->resourceManager) return nullptr;
  // A resource of another class comes back null through the cast.
  return dynamic_cast<Skin*>(kez->resourceManager->find(name, true));
}

Sound* GameObject::findSound(const std::string& name) {
  if (!kez || !kez->resourceManager) return nullptr;
  return dynamic_cast<Sound*>(kez->resourceManager->find(name, true));
}

// ---------------------------------------------------------------- collisions

HitSphere* GameObject::firstShape() const { return dynamic_cast<HitSphere*>(shapes.firstKezChild()); }

void GameObject::checkPlayerCollisions() {
  Arena* arena = Arena::current();
  if (!arena) return;
  for (KezBase* c = shapes.firstKezChild(); c; c = c->nextKezSibling()) {
    auto* own = dynamic_cast<HitSphere*>(c);
    if (!own || !own->bActive) continue;
    // Hostile shapes are read through the arena's proxy layer; a proxy whose sphere is gone yields
    // null and is skipped.
    for (KezBase* p = arena->enemyShapes().firstKezChild(); p; p = p->nextKezSibling()) {
      auto* proxy = dynamic_cast<GameObjectShapeProxy*>(p);
      HitSphere* other = proxy ? proxy->getShape() : nullptr;
      if (!other || !other->bActive) continue;
      if (GameObject* object = other->getOwnerObject(); object && object->bCollisionExempt) continue;
      if (!own->intersectsSphereSwept(*other)) continue;
      netCollide(own, other);
      break;  // one contact per own shape and call
    }
  }
}

HitSphere* GameObject::addHitSphere(const Vector3& centre, float radius) {
  auto* sphere = new HitSphere();
  // The sphere is registered with the role before configure and netActivate run.
  if (NetRole* r = currentRole()) r->registerObject(sphere, 0);
  sphere->configure(this, centre, radius);
  sphere->netActivate();
  // Adding it to `shapes` brings it into onTransformChanged, serializeShapes, createShapeProxies
  // and checkPlayerCollisions.
  shapes.addChild(sphere);
  return sphere;
}

void GameObject::createShapeProxies(KezBase* layer) {
  if (!layer) return;
  for (KezBase* c = shapes.firstKezChild(); c; c = c->nextKezSibling())
    if (auto* sphere = dynamic_cast<HitSphere*>(c)) layer->append(new GameObjectShapeProxy(sphere));
}

// ---------------------------------------------------------------- messages

void GameObjectSetOwnerRPC::serialize(Packet* p) {
  // The target goes first, then the payload; reading follows the same order.
  serializeTarget(p);
  rpcDoReference(p, &owner);
}

void GameObjectSetFlagRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBool(&flag);
}

void GameObjectSetPositionRPC::serialize(Packet* p) {
  serializeTarget(p);
  // Only x and y cross the wire, as with the object's own replicated position.
  p->doVector2(&position);
}
