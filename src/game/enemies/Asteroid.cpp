/*
 * Runs a rock enemy from the remote construct call, which every machine executes to set the size,
 * hit points, hit sphere and drift; netPostReplicate then picks the sprite sheet, points and loot.
 * Each tick moves the rock by its velocity, advances a tumble phase in [0, 1) that chooses the
 * sheet's frame, and hands the rock to removeOnceGone. Destruction adds smoke or fire and a rock
 * sound through showOnClient, and serialize refuses a copy whose type, size or speed is out of
 * range.
 */
#include "game/enemies/Asteroid.h"
#include "game/enemies/EnemyCommon.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/SmokeEmitter.h"

KEZ_IMPLEMENT_CLASS(Asteroid, "_a71ad4fb", Enemy);
KEZ_IMPLEMENT_CLASS(AsteroidConstructRPC, "_9af6a423", RPC);
KEZ_IMPLEMENT_CLASS(AsteroidDestroyedRPC, "_eeb19941", RPC);

namespace {
// Smaller rocks sound higher.
constexpr float PITCH_OF_SIZE[Asteroid::SIZES] = {0.5f, 0.25f, 0.0f};
}  // namespace

// A local draw, so the first frame can differ between machines; the tick wraps the phase into [0,
// 1) anyway.
Asteroid::Asteroid() { tumblePhase = float(kezRand()) / 32768.0f; }

// ---------------------------------------------------------------- calls

void Asteroid::construct(int32_t type, float x, float y, float z, float speed, float heading, int32_t size) {
  // The call carries the arguments to every machine, and each one runs local_construct with them.
  AsteroidConstructRPC m(this, type, Vector3(x, y, z), speed, heading, size);
  m.run();
}

void Asteroid::local_construct(int32_t type, float x, float y, float z, float speed, float heading, int32_t size) {
  // What the builders send is checked by the call; a direct call out of range
  // keeps the nearest size, so no table is read outside its rows.
  if (size < 0) size = 0;
  if (size >= SIZES) size = SIZES - 1;
  setupMotion();
  rockType = type;
  sizeIndex = size;
  const int32_t h = HIT_POINTS[size];
  setHitPoints(scaleByPlanet(h, h / 4));
  const float s = SCALE[size];
  // The hit radius follows the scale: 24 × 0.6 = 14.4 for the smallest rock, 24 × 1.5 = 36 for the
  // largest.
  addHitSphere(Vector3(0.0f, 0.0f, 0.0f), 24.0f * s);
  velocity = startDrift(x, y, z, speed, heading);
  // The tilt is each machine's own look.
  const float tilt = float(kezRand()) / 32768.0f;
  // The angle is spread over a quarter turn around the heading: tilt 0 gives heading − π/4, a tilt
  // near 1 almost heading + π/4.
  setAngle(heading + (PI / 2.0f) * tilt - PI / 4.0f);
  setScale(s, s, 1.0f);
  // Faster rocks tumble faster: speed 100 gives 0.5 of the animation a second, speed 300 gives
  // (300 − 100) × 0.0025 + 0.5 = 1.0.
  tumbleSpeed = (speed - 100.0f) * 0.0025f + 0.5f;
}

void Asteroid::netPostReplicate() {
  Enemy::netPostReplicate();
  rockSkin = EffectKit::sheet(rockType == 0 ? "asteroid" : "asteroidLava");
  // A size outside the tables falls back to the first row, so POINTS is never read out of range
  // here.
  const int32_t size = sizeIndex >= 0 && sizeIndex < SIZES ? sizeIndex : 0;
  basePoints = scaleByPlanet(POINTS[size], 50);
  GameController* gc = controller();
  const float progress = gc ? gc->stageProgress : 0.0f;
  // The loot chance grows over the stage: 1/60 at progress 0, 1/30 at progress 1; without a
  // controller it stays 1/60.
  const float c = 1.0f / (60.0f - 30.0f * progress);
  setLoot(1, c, 1);
  setLoot(0, c, 1);
  setLoot(5, 0.1f, sizeIndex);
}

// ---------------------------------------------------------------- the tick

void Asteroid::tick(double time, double dt) {
  const float step = float(dt);
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
  tumblePhase += tumbleSpeed * step;
  // Wraps the phase into [0, 1); the next check resets it to 0 when a non-finite value got in.
  tumblePhase -= std::floor(tumblePhase);
  if (!std::isfinite(tumblePhase)) tumblePhase = 0.0f;
  if (rockSkin && !rockSkin->skins.empty()) {
    const size_t frames = rockSkin->skins.size();
    // The phase maps onto frames 0..frames − 1: with 8 frames, phase 0.5 gives 7 × 0.5 = 3.5, so
    // frame 3.
    size_t frame = size_t(float(frames - 1) * tumblePhase);
    if (frame >= frames) frame = frames - 1;
    setImage(rockSkin->skins[frame]);
  }
  removeOnceGone(velocity, GameField::HALF_WIDTH, GameField::HALF_HEIGHT, true);
  Enemy::tick(time, dt);
}

// ---------------------------------------------------------------- events

void Asteroid::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  showOnClient([&](const Vector3& at, float s) {
    // The type is copied before the inner lambda is built, so the effect choice uses the rock's
    // type as it was at destruction.
    const int32_t type = rockType;
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      if (type == 0)
        return new SmokeEmitter(5, at.x, at.y, at.z, 10.0f * s, 50.0f * s, 0.0f, TWO_PI, 2.0, 3.0, 1.5f * s, 3.0f * s,
                                0xFFFFFFFF);
      if (type == 1)
        return new ExplosionEmitter(5, at.x, at.y, at.z, 10.0f * s, 50.0f * s, 0.0f, TWO_PI, 2.0, 3.0, 1.5f * s,
                                    3.0f * s, 0xFFFFFFFF);
      return nullptr;
    });
    // One of four rock sounds, rock1 to rock4; the pitch range drops as the rock grows, per
    // PITCH_OF_SIZE.
    const int which = int(kezRand() % 4) + 1;
    const float o = sizeIndex >= 0 && sizeIndex < SIZES ? PITCH_OF_SIZE[sizeIndex] : 0.0f;
    playSound(findSound(Kez::format("rock%d", which)), at, o, o + 0.1f);
  });
}

// ---------------------------------------------------------------- replication

void Asteroid::serialize(Packet& packet) {
  Enemy::serialize(packet);
  // Read into locals first, so a refused copy leaves the rock's own fields untouched.
  Vector3 v = velocity;
  float tumble = tumbleSpeed;
  int32_t type = rockType, size = sizeIndex;
  packet.doVector2(&v);
  packet.doFloat16(&tumble);
  packet.doInt(&type);
  packet.doInt(&size);
  // On write there is nothing left to do, and a packet that has already failed is left as it is.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (type < 0 || size < 0 || size >= SIZES || !std::isfinite(v.x) || !std::isfinite(v.y) ||
      !std::isfinite(tumble)) {
    NET_LOG("An asteroid's copy with type %d, size %d or a speed that is no number; refused.", type, size);
    packet.fail();
    return;
  }
  // Only x and y travel, so z is set to 0.
  velocity = Vector3(v.x, v.y, 0.0f);
  tumbleSpeed = tumble;
  rockType = type;
  sizeIndex = size;
}

void AsteroidConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&rockType);
  p->doVector2(&position);
  p->doFloat16(&speed);
  p->doFloat16(&heading);
  p->doInt(&sizeIndex);
}

bool AsteroidConstructRPC::isValid() const {
  // A target that already has motion has been constructed, so a second construct is dropped.
  if (!target || target->motion.get()) return false;
  const bool ok = rockType >= 0 && sizeIndex >= 0 && sizeIndex < Asteroid::SIZES &&
                  std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(speed) &&
                  std::isfinite(heading);
  if (!ok)
    NET_LOG("Asteroid of type %d, size %d at (%g, %g), speed %g, heading %g; the call is dropped.", rockType,
            sizeIndex, double(position.x), double(position.y), double(speed), double(heading));
  return ok;
}
