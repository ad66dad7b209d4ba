/*
 * Builds a flying saucer of one of four table sizes and runs it on every machine. The construct
 * call sets up the driver, hit points scaled by planet, one hit sphere and the scale;
 * netPostReplicate then sets the burst length and the points. Each tick follows the driver's place
 * and runs the enemy's schedule, while clients alone animate the frames and play the hum. The fire
 * event makes a bolt on every machine in the same order, and the destroyed event adds sparks and a
 * sound on clients.
 */
#include "game/enemies/FlyingSaucer.h"

#include <algorithm>
#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/KezRand.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletZigZag.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(FlyingSaucer, "_9b622c4c", Enemy);
KEZ_IMPLEMENT_CLASS(FlyingSaucerConstructRPC, "_bd1826b4", RPC);
KEZ_IMPLEMENT_CLASS(FlyingSaucerFireRPC, "_98cd2187", RPC);
KEZ_IMPLEMENT_CLASS(FlyingSaucerDestroyedRPC, "_d6bf4392", RPC);

// Scale, base hit points and points for each size, smallest first.
const FlyingSaucer::Size FlyingSaucer::SIZES[SIZE_COUNT] = {
    {0.5f, 100, 3000}, {0.75f, 200, 4000}, {1.0f, 300, 5000}, {1.5f, 400, 6000}};

namespace {
// 3 pi / 2.
constexpr float STRAIGHT_DOWN = 4.712389f;

// The one range check for the size, shared by construct, the copy and the call's check.
bool sizeValid(int32_t s) { return s >= 0 && s < FlyingSaucer::SIZE_COUNT; }
}  // namespace

FlyingSaucer::FlyingSaucer() {
  // The animation starts at a random phase drawn on each machine, so two saucers need not show the
  // same frame.
  animPhase = float(kezRand()) / 32768.0f;
  // One second between bursts and 0.25 s between the bolts of a burst.
  minFireDelay = maxFireDelay = 1.0;
  burstGap = 0.25;
  // Loot kinds 1 and 0 give one item each at 1 in 30; kind 5 gives four coins at a tenth.
  setLoot(1, 1.0f / 30.0f, 1);
  setLoot(0, 1.0f / 30.0f, 1);
  setLoot(5, 0.1f, 4);
  saucerSkin = EffectKit::sheet("flyingSaucer");
  setImage(findSkin("flyingSaucer:0"));
}

int32_t FlyingSaucer::burstOfPlanet(int32_t planet) {
  // Example: planet 7 gives 2 bolts a burst, planet 12 gives 3.
  if (planet >= 10) return 3;
  if (planet >= 5) return 2;
  return 1;
}

float FlyingSaucer::humPitch(float scale) { return -0.5f + 0.5f * std::clamp((scale - 0.5f) / 0.5f, 0.0f, 1.0f); }

void FlyingSaucer::construct(int32_t size) {
  // A size outside the table asked for by this machine's own code is a fault
  // of the program: it stops here, loudly, before anything is sent (a peer's
  // such call is only dropped).
  if (!sizeValid(size)) local_construct(size);
  FlyingSaucerConstructRPC m(this, size);
  m.run();
}

void FlyingSaucer::local_construct(int32_t size) {
  KEZ_ASSERT(size>=0 && size<SIZE_COUNT);
  setupMotion();
  sizeIndex = size;
  const Size& s = SIZES[size];
  // Example: size 2 on planet 3 gets 300 + 100 x 2 = 500 hit points and a sphere of radius 18 x
  // 1.0.
  setHitPoints(scaleByPlanet(s.hitPointBase, 100));
  addHitSphere(Vector3(), 18.0f * s.scale);
  setScale(s.scale, s.scale, s.scale);
}

void FlyingSaucer::netPostReplicate() {
  Enemy::netPostReplicate();
  burstCount = burstOfPlanet(planet());
  // An index outside the table falls back to size 0's points rather than reading past the table.
  basePoints = SIZES[sizeValid(sizeIndex) ? sizeIndex : 0].points;
}

void FlyingSaucer::tick(double time, double dt) {
  followMotion(time, dt, true);
  Enemy::tick(time, dt);
  NetRole* r = role();
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  // Two animation cycles a second; subtracting the floor keeps the phase in [0, 1).
  animPhase += 2.0f * float(dt);
  animPhase -= std::floor(animPhase);
  const int32_t frames = saucerSkin ? int32_t(saucerSkin->skins.size()) : 0;
  // With no sheet or an empty one no index passes the check below, so setImage is skipped.
  const int32_t frame = int32_t(float(frames - 1) * animPhase);
  if (frame >= 0 && frame < frames) setImage(saucerSkin->skins[size_t(frame)]);
  // engineSoundPending is cleared after the first play, so each client hums once per saucer.
  if (engineSoundPending && isAlive()) {
    const float p = humPitch(scale.x);
    playSound(findSound("saucerEngine"), position, p, p);
    engineSoundPending = 0;
  }
}

void FlyingSaucer::onFire(float x, float y, float z, int32_t) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  // Every machine runs this with the same world: without a shot layer none
  // makes a bolt, so the ids stay in step.
  if (r && layer) {
    auto* bolt = new BulletZigZag();
    r->registerObject(bolt, 0);
    bolt->launch(x, y, z, STRAIGHT_DOWN, shotSpeed);
    bolt->netActivate();
    layer->netAddChild(bolt);
  }
  playSound(findSound("zigzagZap"), position, 0.0f, 0.0f);
}

void FlyingSaucer::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  NetRole* r = role();
  // The server, and a machine without a role, add no sparks or sound.
  if (!r || r->isServer) return;
  const Vector3 at = position;
  const float s = scale.x;
  // Ten sparks over the whole circle at the saucer's place; the values 100, 200 and 5 are
  // multiplied by the scale, so a saucer of scale 1.5 passes 150, 300 and 7.5.
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new Sparks(10, at.x, at.y, at.z, 100.0f * s, 200.0f * s, 0.0f, EffectKit::TWO_PI, 0xFF8080FF, 1.0,
                      5.0f * s);
  });
  playSound(findSound("explosionSmall"), at, 0.25f, 0.5f);
}

void FlyingSaucer::serialize(Packet& packet) {
  Enemy::serialize(packet);
  // The size is read into a local copy, so a refused value never reaches sizeIndex; a write sends
  // the field's value unchanged.
  int32_t s = sizeIndex;
  packet.doInt(&s);
  // Only a read checks the value, and only when the packet has not failed already.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!sizeValid(s)) {
    NET_LOG("A flying saucer's copy with size %d; refused.", s);
    packet.fail();
    return;
  }
  sizeIndex = s;
}

bool FlyingSaucerConstructRPC::isValid() const {
  // A repeated construct, once the target has its driver, is dropped without a log; only a bad
  // size is logged.
  if (!target || target->motion.get()) return false;
  if (sizeValid(size)) return true;
  NET_LOG("Flying saucer size %d; the call is dropped.", size);
  return false;
}
