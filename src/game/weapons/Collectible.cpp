/*
 * Shared machinery for pickups. The server's tick finds a player's active primary ship sphere
 * within the pickup's margin and sends the collect call; its local side fires the collected hook,
 * then onCollect adds score and removes the pickup on the server. Subclasses use the protected
 * helpers for motion (drift, or fallAndBounce with sendAsServer), animation (findSheet, animate,
 * frameAt) and replication (serializeKind). Random draws that must match on all machines come from
 * the role's netRandom in a fixed order; only the animation phase uses std::rand. A replicated
 * target PlayerInfo limits who may collect.
 */
#include "game/weapons/Collectible.h"

#include <cmath>
#include <cstdlib>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"

KEZ_IMPLEMENT_CLASS(Collectible, "_c634e482", GameObject);
KEZ_IMPLEMENT_CLASS(CollectibleSetTargetRPC, "_3de645cd", RPC);
KEZ_IMPLEMENT_CLASS(CollectibleCollectRPC, "_d4e20bc8", RPC);

// Both hooks stay null unless set, and each call checks for null first.
void (*Collectible::spawned)(Collectible*) = nullptr;
void (*Collectible::collected)(Collectible*, HitSphere*) = nullptr;

namespace {
// The floor line the burst pickups bounce off.
constexpr float FLOOR_Y = -250.0f;
}  // namespace

NetRole* Collectible::role() { return currentRole(); }

bool Collectible::finitePoint(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void Collectible::serialize(Packet& packet) {
  GameObject::serialize(packet);
  PlayerInfo* player = getTarget();
  rpcDoReference(&packet, &player);
  // The target is replaced only after a successful read; when writing, the current target is sent.
  if (packet.mode == Packet::READ && !packet.failed()) target.set(player);
}

PlayerInfo* Collectible::getTarget() const { return dynamic_cast<PlayerInfo*>(target.get()); }

void Collectible::drawBurst(float& angle, float& speed) {
  NetRole* r = role();
  // Two draws, never in one expression: every machine takes them in order.
  const float a = r ? r->netRandom.getF(EffectKit::TWO_PI) : 0.0f;
  const float s = r ? r->netRandom.getF(200.0f) : 0.0f;
  angle = a;
  // Speed is the draw plus 100: a draw of 50 gives 150.
  speed = s + 100.0f;
}

void Collectible::burstFrom(const Vector3& at) {
  float a = 0.0f, speed = 0.0f;
  drawBurst(a, speed);
  setPosition(at.x, at.y, at.z);
  // An angle of 0 at speed 150 gives a velocity of (150, 0, 0).
  velocity = Vector3(std::cos(a) * speed, std::sin(a) * speed, 0.0f);
}

float Collectible::drawFall() {
  NetRole* r = role();
  const float f = r ? r->netRandom.getF(50.0f) : 0.0f;
  // A draw of 20 gives -70, a downward speed.
  return -50.0f - f;
}

// This uses local std::rand, so it never consumes the shared netRandom sequence.
float Collectible::randomPhase() { return float(std::rand() % 32768) / 32768.0f; }

int32_t Collectible::frameAt(float phase, int32_t count) {
  // With count 5, a phase of 0.9 gives int(3.6) = 3 = count - 2. A negative or NaN phase, or a
  // count of 1 or less, gives 0.
  if (count <= 1 || !(phase >= 0.0f)) return 0;
  const int32_t f = int32_t(phase * float(count - 1));
  return f < 0 ? 0 : (f > count - 2 ? count - 2 : f);
}

Texture* Collectible::findSheet(const char* name) {
  if (!kez || !kez->resourceManager) return nullptr;
  return dynamic_cast<Texture*>(kez->resourceManager->find(name, true));
}

void Collectible::notifySpawned() {
  if (spawned) spawned(this);
}

// ---------------------------------------------------------------- touch and collect

void Collectible::tick(double, double) {
  NetRole* r = role();
  // Only the server tests touches; inert or doomed pickups skip the test.
  if (bInert || !r || !r->isServer || deleteMe) return;
  GameController* gc = GameController::current();
  if (!gc) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  const Vector3 at = position;
  // The default factor of 0.75 turns a radius of 20 into a margin of 15.
  const float margin = radius * radiusFactor;
  PlayerInfo* reserved = getTarget();
  for (KezBase* c = gc->playerTargets.firstKezChild(); c; c = c->nextKezSibling()) {
    auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c);
    HitSphere* sphere = proxy ? proxy->getShape() : nullptr;
    if (!sphere || !sphere->bActive || !sphere->bPrimary) continue;
    GameObject* ship = sphere->getOwnerObject();
    if (!ship || ship->bCollisionExempt) continue;
    // A reserved pickup ignores ships owned by anyone but its target.
    if (reserved && ship->getOwner() != reserved) continue;
    if (sphere->containsPoint(at, margin)) {
      // The first touching ship wins; at most one collect is sent per tick.
      collect(sphere);
      return;
    }
  }
}

PlayerInfo* Collectible::collector(HitSphere* sphere) {
  GameObject* ship = sphere ? sphere->getOwnerObject() : nullptr;
  return ship ? dynamic_cast<PlayerInfo*>(ship->getOwner()) : nullptr;
}

void Collectible::collect(HitSphere* sphere) {
  CollectibleCollectRPC m(this, sphere);
  m.run();
}

void Collectible::local_collect(HitSphere* sphere) {
  // The hook runs before onCollect, so it still sees the pickup as it was.
  if (collected) collected(this, sphere);
  onCollect(sphere);
}

void Collectible::onCollect(HitSphere* sphere) {
  PlayerInfo* owner = collector(sphere);
  // Base points of zero or less add no score.
  if (owner && basePoints > 0) owner->addScore(basePoints);
  removeOnServer();
}

void Collectible::removeOnServer() {
  NetRole* r = role();
  if (r && r->isServer) deleteMe = 1;
}

void Collectible::setTarget(KezBase* player) {
  // A player that is not a PlayerInfo becomes null, which lets anyone collect.
  CollectibleSetTargetRPC m(this, dynamic_cast<PlayerInfo*>(player));
  m.run();
}

void Collectible::local_setTarget(KezBase* player) { target.set(player); }

void Collectible::refuseKind(const char* method, const char* file) {
  NetRole* r = role();
  // With no role, or on the server, the bad kind is fatal; on a client the pickup only becomes
  // inert and hidden.
  if (!r || r->isServer) ErrorManager::fail(method, file, __LINE__, "Unknown type.");
  bInert = 1;
  bHidden = 1;
}

bool Collectible::drift(const Vector3& v, double dt) {
  if (bInert) return false;
  const float s = float(dt);
  setPosition(position.x + s * v.x, position.y + s * v.y, position.z + s * v.z);
  NetRole* r = role();
  if (!r) return false;
  if (r->isServer) {
    // The server waits until the pickup is below the field and no longer alive.
    if (position.y < -GameField::HALF_HEIGHT && !isAlive()) deleteMe = 1;
    return false;
  }
  return true;
}

int32_t Collectible::animate(Texture* sheet, float& phase, double dt) {
  if (!sheet || sheet->skins.empty()) return -1;
  // The phase wraps: 0.9 plus a dt of 0.2 gives 0.1.
  phase = float(std::fmod(double(phase) + dt, 1.0));
  const int32_t frame = frameAt(phase, int32_t(sheet->skins.size()));
  setImage(sheet->skins[size_t(frame)]);
  return frame;
}

bool Collectible::fallAndBounce(Vector3& v, const Vector3& acceleration, double dt, Vector3& at) {
  const float s = float(dt);
  // Velocity is updated first, and the new velocity then moves the position.
  v = Vector3(v.x + s * acceleration.x, v.y + s * acceleration.y, v.z + s * acceleration.z);
  at = Vector3(position.x + s * v.x, position.y + s * v.y, position.z + s * v.z);
  NetRole* r = role();
  // Clients only integrate; bounce decisions are the server's.
  if (!r || !r->isServer) return false;
  bool bounced = false;
  // A side flip happens only while moving outward, so a pickup still past the edge is not flipped
  // back.
  if (at.x < -GameField::HALF_WIDTH && v.x < 0.0f) {
    v.x = std::fabs(v.x);
    bounced = true;
  }
  if (at.x > GameField::HALF_WIDTH && v.x > 0.0f) {
    v.x = -std::fabs(v.x);
    bounced = true;
  }
  if (at.y < FLOOR_Y && v.y < 0.0f) {
    v.y = std::fabs(v.y);
    v = Vector3(v.x * 0.5f, v.y * 0.5f, v.z * 0.5f);
    // A drop at -80 bounces up at 80, halves to 40, and is removed for being under 50.
    if (v.y < 50.0f) deleteMe = 1;
    bounced = true;
  }
  // A bounce that removed the pickup reports false, so no sync is sent.
  return bounced && !deleteMe;
}

void Collectible::local_sync(const Vector3& at, const Vector3& v) {
  setPosition(at.x, at.y, at.z);
  velocity = v;
}

void Collectible::serializeKind(Packet& packet, int32_t& kind, int32_t noKind, const std::string& method,
                                const char* what, const char* kindWord) {
  // Refused values never reach the fields, because reading goes into locals first.
  int32_t t = kind;
  Vector3 v = velocity;
  packet.doInt(&t);
  packet.doVector2(&v);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // The range 0..noKind is inclusive, so the unset marker itself is accepted.
  if (t < 0 || t > noKind || !finitePoint(v)) {
    NetLog::log(method, Kez::format("A %s's copy of %s %d; refused.", what, kindWord, t));
    packet.fail();
    return;
  }
  kind = t;
  velocity = v;
}

void Collectible::sendAsServer(const std::function<void()>& send) {
  NetRole* r = role();
  // Only the server sends, with bExecutesOnClient held at 0 for the call.
  if (!r || !r->isServer) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  send();
}

void CollectibleSetTargetRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &player);
}

// The player arrives as a reference already resolved by serialize.
void CollectibleSetTargetRPC::execute() { target->local_setTarget(player); }

void CollectibleCollectRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &sphere);
}
