/*
 * Implements the common winged enemy. Construction, skin and style changes go out as targeted
 * remote calls whose local_ halves run on every machine. The tick advances the movement driver,
 * the flap, squash and wing frame, and the blink timer, then hands over to Enemy::tick. Draws that
 * must match everywhere (rare kind, flap phase, egg speed) come from the role's netRandom; purely
 * visual ones use kezRand on each machine. The egg drop and the death effects are static so the
 * balloon enemy reuses them.
 */
#include "game/enemies/Zorblet.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Feather.h"
#include "game/weapons/SmokeEmitter.h"

KEZ_IMPLEMENT_CLASS(Zorblet, "_1fba92f5", Enemy);
KEZ_IMPLEMENT_CLASS(ZorbletConstructRPC, "_9bea861d", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletSetSkinRPC, "_d65c7aae", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletSetStyleFlagRPC, "_e5aca040", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletHitRPC, "_46802a47", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletFireRPC, "_fd109190", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletDestroyedRPC, "_c370b4bb", RPC);

namespace {
// Indexed by planet; getSkinForLevel falls back to 0 for a planet outside the table.
constexpr int32_t SKIN_OF_PLANET[GameController::PLANET_COUNT] = {0, 0, 3, 6, 9, 12, 12, 15, 18, 21, 0, 0, 24};

// Scales kezRand() by 1/32768. It is a per-machine draw, so it is used only for looks that may
// differ between peers.
float draw01() { return float(kezRand()) / 32768.0f; }

// Client roles only: one of "NAME1".."NAME6" (a local draw), positioned.
void playOneOfSix(const char* name, const Vector3& at, float low, float high) {
  // The suffix comes from a per-machine draw, so two clients may play different variants, e.g.
  // zorbPluck3 on one and zorbPluck5 on another.
  NetRole* r = Enemy::role();
  if (!r || r->isServer) return;
  const int which = int(kezRand() % 6) + 1;
  GameObject::playSound(GameObject::findSound(Kez::format("%s%d", name, which)), at, low, high);
}
}  // namespace

Zorblet::Zorblet() {
  // All three draws are taken before any is used, so kezRand advances by three for every zorblet
  // made.
  const float r1 = draw01();
  const float r2 = draw01();
  const float r3 = draw01();
  // With r3 below 0.05 the blink lasts 1.5; otherwise it lasts 0.05 + 0.2 * r1, e.g. r1 = 0.5
  // gives 0.15.
  blinkDuration = r3 < 0.05f ? 1.5f : 0.05f + 0.2f * r1;
  flapPhase = r2;
  wingsSkin = EffectKit::sheet("zorbletWings");
  wings.bSkipVisibility = 1;
  blink.bSkipVisibility = 1;
  blink.setImage(findSkin("zorbletBlink:0"));
}

int32_t Zorblet::getSkinForLevel() {
  const int32_t p = planet();
  return p >= 0 && p < GameController::PLANET_COUNT ? SKIN_OF_PLANET[p] : 0;
}

void Zorblet::updateSkinEnum() {
  if (skin < 0 || skin >= SKIN_COUNT)
    ErrorManager::fail("Zorblet::updateSkinEnum", "game\\Zorblet", __LINE__, "Unknown skin.");
  setImage(findSkin(Kez::format("zorbletBody:%d", skin)));
}

// ---------------------------------------------------------------- calls

void Zorblet::construct() {
  ZorbletConstructRPC m(this);
  m.run();
}

void Zorblet::local_construct() {
  NetRole* r = role();
  setupMotion();
  setHitPoints(scaleByPlanet(100, 100));
  // Without a role, rare is 1, so the zorblet is never the rare kind. The netRandom draws come in
  // this order, skin then phase, on every machine.
  const uint32_t rare = r ? r->netRandom.getI(200) : 1;
  if (rare == 0) {
    setLoot(4, 1.0f, 3);
    // local_setSkin keeps RARE_SKIN once it is set, so no later setSkin can replace it.
    setSkin(RARE_SKIN);
  } else {
    setSkin(getSkinForLevel());
  }
  addHitSphere(Vector3(0.0f, -8.0f, 0.0f), 16.0f * size);
  const float phase = r ? r->netRandom.getF(1.0f) : 0.0f;
  flapPhase = phase;
}

void Zorblet::setSkin(int32_t n) {
  // An unknown skin asked for by this machine's own code is a fault of the
  // program: fatal here, before anything is sent (a peer's is only dropped).
  if (n < 0 || n >= SKIN_COUNT) {
    // skin is stored first because updateSkinEnum checks the member, not n.
    skin = n;
    updateSkinEnum();
  }
  ZorbletSetSkinRPC m(this, n);
  m.run();
}

void Zorblet::local_setSkin(int32_t n) {
  // Only the image is refreshed for a rare zorblet; its skin stays 24.
  if (skin != RARE_SKIN) skin = n;
  updateSkinEnum();
}

void Zorblet::setStyleFlag(bool flag) {
  ZorbletSetStyleFlagRPC m(this, flag);
  m.run();
}

void Zorblet::netPostReplicate() {
  Enemy::netPostReplicate();
  minFireDelay = 3.0;
  maxFireDelay = 30.0;
  basePoints = scaleByPlanet(1000, 100);
  GameController* gc = controller();
  const float progress = gc ? gc->stageProgress : 0.0f;
  // The drop chance rises with stage progress: at 0 it is 1/45, and at 1 it is 1/30.
  setLoot(0, 1.0f / (45.0f - 15.0f * progress), 1);
  // Here the chance goes from 1/50 at progress 0 to 1/30 at progress 1.
  setLoot(1, 1.0f / (50.0f - 20.0f * progress), 1);
  setLoot(2, 1.0f / 70.0f, 1);
  setLoot(9, 0.05f, 1);
  setLoot(10, 0.8f, 1);
  updateSkinEnum();
}

// ---------------------------------------------------------------- the tick

void Zorblet::tick(double time, double dt) {
  // Kept for onHit, which times the pluck sound's pause against it.
  now = time;
  MovementDriver* driver = getMovementDriver();
  Vector3 at = position;
  float driverAngle = 0.0f;
  if (driver) {
    driver->tick(time, dt);
    at = driver->worldPosition;
    driverAngle = driver->worldAngle;
  }
  flapPhase += flapSpeed * float(dt);
  // Wraps the phase into [0, 1), whatever dt was.
  flapPhase -= std::floor(flapPhase);
  // t is a triangle: it rises from 0 at phase 0 to 0.5 at phase 0.5, then falls back to 0.
  const float t = flapPhase < 0.5f ? flapPhase : 1.0f - flapPhase;
  const int32_t frames = wingsSkin ? int32_t(wingsSkin->skins.size()) : 0;
  // With 5 wing frames, t = 0.25 gives frame 2 and t = 0.5 gives frame 4. With no frames the value
  // goes negative and no frame is picked.
  const int32_t frame = int32_t(2.0f * float(frames - 1) * t);
  const float c = std::cos(TWO_PI * flapPhase);
  const Vector3 body(at.x, at.y - 4.0f * c + hitBounce.value, at.z);
  // The x scale is multiplied by s and the y scale divided by it, so the body squashes without
  // changing its area. c = 1 gives 1.03125.
  const float s = 1.0f + 0.03125f * c;
  const Vector3 bodyScale(size * s, size / s, 1.0f);
  // Upright, it leans by up to 0.5 against the horizontal part of the heading; otherwise it turns
  // to face the heading, offset by a quarter turn.
  const Vector3 turn(0.0f, 0.0f, styleFlag ? -0.5f * std::cos(driverAngle) : driverAngle - PI / 2.0f);
  setTransform(nullptr, &body, &turn, &bodyScale);
  NetRole* r = role();
  if (r && !r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    Skin* wingFrame = frames > 0 && frame >= 0 && frame < frames ? wingsSkin->skins[size_t(frame)] : nullptr;
    wings.setTransform(wingFrame, &body, &turn, &bodyScale);
  }
  blinkTimer -= dt;
  // The pause is redrawn per machine, between 0.2 and 2.0 as the scaled draw goes from 0 to 1.
  if (blinkTimer <= 0.0) blinkTimer = 0.2 + 1.8 * (kezRand() / 32768.0);
  hitBounce.tick(time, dt);
  Enemy::tick(time, dt);
}

void Zorblet::render() {
  wings.render();
  Enemy::render();
  // The eyes stay closed while the timer is below blinkDuration. A 1.5 blink with a 2.0 pause
  // keeps them shut for three quarters of the cycle.
  if (getDetailLevelOption() >= 1 && blinkDuration > blinkTimer) {
    blink.setTransform(nullptr, &position, &rotation, &scale);
    blink.render();
  }
}

// ---------------------------------------------------------------- events

void Zorblet::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  // A killing hit gets neither the bob nor the pluck sound.
  if (killed) return;
  hitBounce.setValue(8.0f);
  hitBounce.setTarget(0.0f, 0.0f);
  NetRole* r = role();
  // Only clients play it, and at most once per PLUCK_PAUSE of tick time.
  if (r && !r->isServer && now - lastPluckTime > PLUCK_PAUSE) {
    playPluck(Vector3(x, y, z));
    lastPluckTime = now;
  }
}

void Zorblet::onFire(float x, float y, float z, int32_t) { dropEgg(x, y, z); }

void Zorblet::dropEgg(float x, float y, float z) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  // Every machine runs this with the same world: without a shot layer none
  // makes an egg, so the ids stay in step.
  if (r && layer) {
    auto* egg = new Egg();
    r->registerObject(egg, 0);
    const float progress = gc->stageProgress;
    // The extra speed scales with progress: at 0.5 it is drawn below 150, so the launch speed is
    // 50 plus that.
    const float extra = r->netRandom.getF(50.0f + 200.0f * progress);
    // Launched 10 below the fire point at -PI/2, which is straight down.
    egg->launch(x, y - 10.0f, z, -PI / 2.0f, 50.0f + extra, true, false);
    egg->netActivate();
    layer->netAddChild(egg);
  }
  playSound(findSound("eggDrop"), Vector3(x, y, z), -0.25f, 0.25f);
}

void Zorblet::onDestroyed(KezBase* attacker) {
  Enemy::onDestroyed(attacker);
  showDeath(position, 4);
}

void Zorblet::playPluck(const Vector3& at) { playOneOfSix("zorbPluck", at, 0.0f, 0.2f); }

void Zorblet::showDeath(const Vector3& at, int32_t puffs) {
  NetRole* r = role();
  if (!r || r->isServer) return;
  // The lambdas take puffs and at by reference.
  EffectKit::addToEffectLayer([&]() -> KezBase* {
    return new SmokeEmitter(puffs, at.x, at.y, at.z, 10.0f, 50.0f, 0.0f, TWO_PI, 1.0, 2.0, 1.0f, 2.0f, 0xFFFFFFFF);
  });
  if (getDetailLevelOption() >= 1) {
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      const float r2 = EffectKit::random();  // the distance's draw comes first
      const float r1 = EffectKit::random();
      // The feather's angle covers the full circle and its distance falls between 25 and 50.
      return new Feather(at.x, at.y, at.z, TWO_PI * r1, 25.0f * (1.0f + r2));
    });
  }
  playOneOfSix("zorbDie", at, 0.0f, 0.2f);
}

// ---------------------------------------------------------------- replication

void Zorblet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t n = skin;
  bool upright = styleFlag != 0;
  packet.doInt(&n);
  packet.doBool(&upright);
  // The values are read into locals and committed only after the check, so a refused packet leaves
  // skin and styleFlag as they were.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (n < 0 || n >= SKIN_COUNT) {
    NET_LOG("A zorblet's copy with skin %d; refused.", n);
    packet.fail();
    return;
  }
  skin = n;
  styleFlag = upright ? 1 : 0;
}

bool ZorbletSetSkinRPC::isValid() const {
  // A missing target is dropped without a log entry.
  if (!target) return false;
  if (skin >= 0 && skin < Zorblet::SKIN_COUNT) return true;
  NET_LOG("Zorblet skin %d; the call is dropped.", skin);
  return false;
}
