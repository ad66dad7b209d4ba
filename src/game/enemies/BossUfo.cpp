/*
 * Provides the behaviour shared by the saucer bosses. Construction places the driver above the top
 * edge, adds three hit spheres and starts the hum. newLeg draws from the role's net random in a
 * fixed order, so every machine plans the same curve and turret aims. runCycle steps a variant's
 * timed states through leg, aim, volley and re-aim, repeating volleys until the counter reaches
 * the cycle's count. serializeCycle carries the state, the counter and the turret references.
 * Client-only work (frame animation, hum pan, pitch slides, death effects) runs inside a
 * RoleFlagScope on bExecutesOnServer. Turret plans go through ObjectRef lookups, so a gone or
 * foreign member is skipped.
 */
#include "game/enemies/BossUfo.h"

#include <cmath>
#include <functional>
#include <vector>

#include "engine/Kez.h"
#include "engine/SoundChannel.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/TentacleEnemy.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(BossUfo, "_e3d1d041", EnemyGroup);
KEZ_IMPLEMENT_CLASS(BossUfoConstructRPC, "_5777d269", RPC);
KEZ_IMPLEMENT_CLASS(BossUfoHitRPC, "_6532bc93", RPC);
KEZ_IMPLEMENT_CLASS(BossUfoDestroyedRPC, "_ea667e07", RPC);

namespace {
// Lightning, neutron and plasma shots.
constexpr int32_t VULNERABLE_KINDS = 4 | 8 | 16;
// The middle point's height fraction of a leg that starts above the top edge.
constexpr float HIGH_MIDDLE = 0.6f;
// The saucer picture's alpha with the enemies' debug view.
constexpr uint32_t SEE_THROUGH_ALPHA = 0x40;
}  // namespace

BossUfo::BossUfo() {
  counted = 1;
  removeWhenEmpty = 0;
  vulnerableMask = VULNERABLE_KINDS;
  setLoot(0, 1.0f, 1);
  setLoot(5, 1.0f, 15);
  saucerFrames = EffectKit::sheet("bossUfo");
  // With bit 0x100 of the debug level set, only the alpha byte is replaced and the colour bits
  // stay: for example, 0xFF123456 becomes 0x40123456.
  if (kez && (kez->debugLevel & 0x100)) saucer.colour = (saucer.colour & 0x00FFFFFFu) | (SEE_THROUGH_ALPHA << 24);
}

BossUfo::~BossUfo() {
  if (engine) engine->stop();
}

// ---------------------------------------------------------------- set-up

void BossUfo::local_construct() {
  // The driver is looked up only after the group's own set-up has run.
  EnemyGroup::local_construct();
  if (MovementDriver* driver = getMovementDriver()) {
    driver->setMode(MovementDriver::MODE_TILT_QUARTER);
    // Above the top edge.
    driver->setPlacement(Vector3(0.0f, FIELD_HEIGHT, 0.0f), 0.0f, 0.0f);
  }
  // A central sphere of radius 40 and two side spheres of radius 25 at x = -55 and x = 55, all on
  // the saucer's own y = 0.
  const struct {
    float x, radius;
  } spheres[] = {{0.0f, 40.0f}, {-55.0f, 25.0f}, {55.0f, 25.0f}};
  for (auto s : spheres) {
    addHitSphere(Vector3(s.x, 0.0f, 0.0f), s.radius);
  }
  startHum();
}

// Both construct and replication can call startHum; its !engine check keeps a second call from
// making a second channel.
void BossUfo::netPostReplicate() {
  EnemyGroup::netPostReplicate();
  // A machine that joins during the fight hears the saucer as the others do.
  startHum();
}

void BossUfo::startHum() {
  NetRole* r = role();
  Sound* hum = findSound("ufoEngine");
  // engine stays null where these checks fail, so the later pan, slide and stop calls do nothing
  // there.
  if (onClientRole(r) && !r->bSecondLocalPlayer && hum && !engine) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    engine = std::make_unique<SoundChannel>(hum);
    engine->play();
    // The run-time tools hear of the hum as of any other sound.
    if (soundStarted) soundStarted(engine->pSound, 0.0f, 0.0f);
  }
}

// ---------------------------------------------------------------- legs

Vector3 BossUfo::legEnd(float a, float b) { return Vector3(0.5f * FIELD_WIDTH * a, 0.5f * FIELD_HEIGHT * b, 0.0f); }

// When high, y is 0.6 of half the height, that is 0.3 of the height. Otherwise d in [0, 0.75) puts
// y between 0 and 0.375 of the height.
Vector3 BossUfo::legMiddle(float c, float d, bool high) {
  return Vector3(0.5f * FIELD_WIDTH * c, 0.5f * FIELD_HEIGHT * (high ? HIGH_MIDDLE : d), 0.0f);
}

void BossUfo::newLeg(double rate) {
  NetRole* r = role();
  MovementDriver* driver = getMovementDriver();
  if (!r || !driver) return;
  NetRandom& random = r->netRandom;
  // a spans -0.75 to 0.75 and b spans 0.5 to 0.75. For example, a = 0 and b = 0.5 give an end at
  // (0, 0.25 of the height).
  const float a = random.getF(1.5f) - 0.75f;
  const float b = random.getF(0.25f) + 0.5f;
  const float c = random.getF(1.5f) - 0.75f;
  // Drawn even when the leg starts above the top edge and does not use it.
  const float d = random.getF(0.75f);
  const Vector3 from = driver->localPosition;
  const Vector3 end = legEnd(a, b);
  // The first leg after construction starts at the full field height, above half of it, so its
  // middle point is the fixed high one.
  const Vector3 middle = legMiddle(c, d, from.y > 0.5f * FIELD_HEIGHT);
  // The chord from the start to the end is given as the middle point's last two arguments, while
  // both end points get (0, 100).
  const Vector3 bend = end - from;
  auto* leg = new MovementBezier();
  r->registerObject(leg, 0);
  leg->setSpeed(float(rate), true);
  leg->netActivate();
  leg->addPoint(from.x, from.y, 0.0f, 100.0f);
  leg->addPoint(middle.x, middle.y, bend.x, bend.y);
  leg->addPoint(end.x, end.y, 0.0f, 100.0f);
  driver->netAddChild(leg);
  // left lies in the field's left half, from minus half the width up to 0, and right lies in its
  // right half, from 0 up to half the width.
  const float left = (random.getF(1.0f) - 1.0f) * 0.5f * FIELD_WIDTH;
  const float right = random.getF(1.0f) * 0.5f * FIELD_WIDTH;
  // Each turret turns to its side of the bottom edge; what is not a turret
  // (a peer's doing) is passed over.
  for (KezBase* c = firstKezChild(); c; c = c->nextKezSibling()) {
    auto* turret = dynamic_cast<TentacleEnemy*>(c);
    MovementDriver* base = turret ? turret->getMovementDriver() : nullptr;
    if (!base) continue;
    // A turret whose base is at x = 0 counts as being on the right side.
    turret->aim(base->localPosition.x < 0.0f ? left : right, -0.5f * FIELD_HEIGHT, 0.0f, float(rate));
  }
}

// ---------------------------------------------------------------- tick and look

void BossUfo::tick(double time, double dt) {
  now = time;
  EnemyGroup::tick(time, dt);
  NetRole* r = role();
  if (!onClientRole(r)) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  // The phase wraps in [0, 1) and grows by FRAME_RATE * dt each tick, so dt = 0.1 adds 0.4. With 5
  // frames, phase 0.9 picks frame int(4 * 0.9) = 3. An empty sheet gives frame 0, which fails the
  // bounds check and leaves the picture null.
  framePhase = float(std::fmod(double(framePhase) + FRAME_RATE * dt, 1.0));
  const int32_t frames = saucerFrames ? int32_t(saucerFrames->skins.size()) : 0;
  const int32_t frame = int32_t(float(frames - 1) * framePhase);
  Skin* picture = frame >= 0 && frame < frames ? saucerFrames->skins[size_t(frame)] : nullptr;
  saucer.setTransform(picture, &position, &rotation, &scale);
  if (engine) engine->setPanFromScreenX(position);
}

void BossUfo::render() {
  Enemy::render();
  saucer.render();
}

void BossUfo::slideEngine(float factor, double seconds) {
  NetRole* r = role();
  if (!onClientRole(r) || !engine) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  engine->slideFrequency(factor, seconds);
}

// ---------------------------------------------------------------- events

void BossUfo::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  EggShip::ricochet(lastRicochetTime, now, Vector3(x, y, z), killed);
}

// Runs on every role. Each counted member adds one kill to the wave statistics, and every enemy
// shot is deleted before the client-only effects.
void BossUfo::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  GameController* gc = controller();
  // The turrets counted as spawned enemies of the wave, and they fall with
  // the saucer: each counts as killed, so a wave shot clean stays clean.
  if (gc)
    for (KezBase* c = firstKezChild(); c; c = c->nextKezSibling())
      if (auto* turret = dynamic_cast<Enemy*>(c))
        if (turret->counted) gc->waveStats.enemiesKilled += 1;
  if (KezBase* shots = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr) shots->netDeleteChildren();
  NetRole* r = role();
  if (!onClientRole(r)) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 p = position;
  const float full = EffectKit::TWO_PI;
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new SmokeEmitter(20, p.x, p.y, p.z, 50.0f, 500.0f, 0.0f, full, 0.25, 0.5, 5.0f, 10.0f, 0xFF60C0C0);
  });
  EffectKit::addToEffectLayer(
      [&]() -> KezBase* { return new Sparks(20, p.x, p.y, p.z, 300.0f, 500.0f, 0.0f, full, 0xFF80FF00, 0.4, 5.0f); });
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new SmokeEmitter(10, p.x, p.y, p.z, 50.0f, 200.0f, 0.0f, full, 0.3, 0.6, 3.0f, 6.0f, 0xFF80FF00);
  });
  playSound(findSound("explosionBoss"), p, 0.0f, 0.0f);
  if (gc) gc->local_blendCameras(0.12f, 2.5f);
}

// ---------------------------------------------------------------- the attack cycle

void BossUfo::addTurret(TentacleEnemy* turret, ObjectRef& ref, float x, float y, float angle, bool style) {
  // The turret is registered only when a role exists, then started, activated, made a member and
  // stored in the reference. The caller's order fixes the ids.
  if (NetRole* r = role()) r->registerObject(turret, 0);
  turret->start(x, y, 0.0f, angle, style);
  turret->netActivate();
  addMember(turret);
  ref.set(turret);
}

void BossUfo::runCycle(const Cycle& cycle) {
  NetRole* r = role();
  const bool server = r && r->isServer;
  // The aims and volleys are the server's; its calls reach the clients.
  auto onServer = [&](const std::function<void()>& fn) {
    if (!server) return;
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    fn();
  };
  // Trace with 3 volleys: AIM resets the counter to 0; VOLLEY raises it to 1; REAIM sees 1 < 3 and
  // returns to VOLLEY (2), then again (3). REAIM then sees 3 < 3 fail and moves to LEG with no
  // delay.
  switch (state) {
    case STATE_LEG:
      newLeg(cycle.legRate);
      slideEngine(1.4f, 1.0);
      // The aim begins when the leg ends: a legRate of 0.25 gives 4 s.
      local_setState(STATE_AIM, 1.0 / cycle.legRate);
      break;
    case STATE_AIM:
      // The counter is reset on every machine, not only on the server.
      volleyCounter = 0;
      onServer([&] { aimGuns(1.0); });
      slideEngine(1.0f, 0.25);
      local_setState(STATE_VOLLEY, 1.0);
      break;
    case STATE_VOLLEY:
      onServer([&] { fireGuns(); });
      volleyCounter += 1;
      local_setState(STATE_REAIM, cycle.afterVolley);
      break;
    case STATE_REAIM:
      if (volleyCounter < cycle.volleys) {
        onServer([&] { aimGuns(3.0); });
        local_setState(STATE_VOLLEY, cycle.afterAim);
      } else {
        local_setState(STATE_LEG, 0.0);
      }
      break;
    default:
      break;
  }
}

// The player is picked with the root's local random lookup. There is no ship when there is no
// root, no player or no ship.
bool BossUfo::findShip(Vector3& at) {
  NetRole* r = role();
  RootObject* root = RootObject::of(r);
  PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
  PlayerObject* ship = player ? player->getShip() : nullptr;
  if (!ship) return false;
  at = ship->position;
  return true;
}

TentacleEnemy* BossUfo::turretOf(const ObjectRef& ref) { return dynamic_cast<TentacleEnemy*>(ref.get()); }

void BossUfo::aimTurret(const ObjectRef& ref, const Vector3& at, double turnRate) {
  if (TentacleEnemy* t = turretOf(ref)) t->aim(at.x, at.y, at.z, float(turnRate));
}

void BossUfo::fireTurret(const ObjectRef& ref) {
  if (TentacleEnemy* t = turretOf(ref)) t->netShoot(t->position.x, t->position.y, t->position.z, t->rotation.z);
}

// The counter and the pointers are read into local copies first. They replace volleyCounter and
// the references only when reading succeeded, so a failed packet leaves both unchanged.
void BossUfo::serializeCycle(Packet& packet, ObjectRef* refs, int32_t count) {
  Enemy::serialize(packet);
  TimedState::serialize(packet);
  int32_t counter = volleyCounter;
  packet.doInt(&counter);
  // The list is filled from the current references, so that writing sends them.
  std::vector<KezBase*> named(size_t(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    named[size_t(i)] = refs[i].get();
    packet.doPointer2(&named[size_t(i)]);
  }
  if (packet.mode != Packet::READ || packet.failed()) return;
  volleyCounter = counter;
  // A reference that names no turret is kept as it came: the plans pass over it.
  for (int32_t i = 0; i < count; ++i) refs[i].set(named[size_t(i)]);
}
