/*
 * Implements the balloon-carried zorblet, whose stage counts the popped bunches. Each time the
 * enemy machinery would destroy it while it still hangs, onDestroyed sends setStage instead.
 * local_setStage then refills the hit points, changes the image and, at the last stage, the server
 * replaces the driver's path with a fall. Firing and death effects reuse the zorblet's static
 * helpers. Stages from peers are checked when they arrive, in the packet and in both calls.
 */
#include "game/enemies/ZorbletBalloon.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Texture.h"
#include "game/core/GameField.h"
#include "game/core/GameMath.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"

KEZ_IMPLEMENT_CLASS(ZorbletBalloon, "_538a925c", Enemy);
KEZ_IMPLEMENT_CLASS(ZorbletBalloonConstructRPC, "_d876c9c4", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletBalloonSetStageRPC, "_e86c699d", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletBalloonHitRPC, "_b143e96e", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletBalloonFireRPC, "_5fa81e97", RPC);
KEZ_IMPLEMENT_CLASS(ZorbletBalloonDestroyedRPC, "_78f9e2a2", RPC);

namespace {
// It falls to 0.6 of the field's height below the centre, out of view.
constexpr float FALL_TO_Y = -0.6f * float(GameField::HEIGHT);
// The speed given to the fall's MovementToTarget.
constexpr float FALL_SPEED = 100.0f;
}  // namespace

ZorbletBalloon::ZorbletBalloon() {
  setImage(findSkin("zorbletBalloon:0"));
  // The loot is set when the object is made, not in netPostReplicate.
  setLoot(7, 1.0f / 60.0f, 1);
  setLoot(8, 0.025f, 1);
  setLoot(9, 0.05f, 1);
  setLoot(10, 1.0f, 1);
}

void ZorbletBalloon::showStage() {
  Texture* sheet = EffectKit::sheet("zorbletBalloon");
  if (!sheet || sheet->skins.empty()) return;
  const int32_t last = int32_t(sheet->skins.size()) - 1;
  // The stage is clamped to the sheet, so stage 5 on a 5-frame sheet shows frame 4. An empty sheet
  // leaves the current image.
  const int32_t frame = stage < 0 ? 0 : stage > last ? last : stage;
  setImage(sheet->skins[size_t(frame)]);
}

// ---------------------------------------------------------------- calls

void ZorbletBalloon::construct(int32_t startingStage) {
  // A start without a balloon, or before the first stage, made by this
  // machine's own code is a fault of the program: it stops here, loudly,
  // before anything is sent (a peer's such call is only dropped).
  if (startingStage < 0 || startingStage >= MAXSTAGE) local_construct(startingStage);
  ZorbletBalloonConstructRPC m(this, startingStage);
  m.run();
}

void ZorbletBalloon::local_construct(int32_t startingStage) {
  KEZ_ASSERT(startingStage<MAXSTAGE);
  KEZ_ASSERT(startingStage>=0);
  setupMotion();
  // Goes through the remote call, so every machine runs local_setStage for the first stage too.
  setStage(startingStage);
  addHitSphere(Vector3(0.0f, -30.0f, 0.0f), 16.0f);
}

void ZorbletBalloon::setStage(int32_t n) {
  ZorbletBalloonSetStageRPC m(this, n);
  m.run();
}

void ZorbletBalloon::local_setStage(int32_t n) {
  stage = n;
  MovementDriver* driver = getMovementDriver();
  // The driver's path is cleared on every machine; only the server builds the replacement fall,
  // which reaches clients as a replicated child.
  if (n == MAXSTAGE && driver) {
    // The last balloon is gone: it drops straight down out of the field.
    driver->clear();
    NetRole* r = role();
    if (r && r->isServer) {
      RoleFlagScope serverSide(r->bExecutesOnClient, 0);
      // The driver is marked to be removed once the fall is done, so it does not stay parked below
      // the field.
      driver->setRemoveWhenDone(true);
      auto* fall = new MovementToTarget();
      r->registerObject(fall, 0);
      // Only y changes: the fall starts at the driver's x and ends at FALL_TO_Y.
      fall->start(FALL_SPEED, false, driver->worldPosition.x, FALL_TO_Y, 0.0f);
      fall->netActivate();
      driver->netAddChild(fall);
    }
  }
  // The refill happens on every stage, the last included, so the falling balloon still needs a
  // full emptying.
  setHitPoints(scaleByPlanet(100, 25));
  showStage();
  // An optional hook, called after the image is updated.
  if (stageChanged) stageChanged(this, n);
}

void ZorbletBalloon::netPostReplicate() {
  Enemy::netPostReplicate();
  minFireDelay = 3.0;
  maxFireDelay = 10.0;
  basePoints = scaleByPlanet(5000, 1000);
  showStage();
}

// ---------------------------------------------------------------- the tick

void ZorbletBalloon::tick(double time, double dt) {
  now = time;
  if (MovementDriver* driver = getMovementDriver()) {
    driver->tick(time, dt);
    setPosition(driver->worldPosition.x, driver->worldPosition.y + hitBounce.value, driver->worldPosition.z);
  }
  if (stage < MAXSTAGE) {
    // It sways at 4 radians a second, with an amplitude of 0.1 around upright.
    swayPhase = wrapAngle(swayPhase + 4.0f * float(dt));
    setAngle(0.1f * std::cos(swayPhase));
  } else {
    // Once fallen it spins at 6 radians a second; wrapAngle keeps the value bounded.
    setAngle(wrapAngle(rotation.z + 6.0f * float(dt)));
  }
  hitBounce.tick(time, dt);
  Enemy::tick(time, dt);
}

// ---------------------------------------------------------------- events

void ZorbletBalloon::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  // Unlike the zorblet, it bobs even on a killing hit.
  hitBounce.setValue(8.0f);
  hitBounce.setTarget(0.0f, 0.0f);
  NetRole* r = role();
  if (r && !r->isServer && stage < MAXSTAGE && now - lastPluckTime > PLUCK_PAUSE) {
    Zorblet::playPluck(Vector3(x, y, z));
    lastPluckTime = now;
  }
}

void ZorbletBalloon::onFire(float x, float y, float z, int32_t) { Zorblet::dropEgg(x, y, z); }

void ZorbletBalloon::onDestroyed(KezBase* attacker) {
  // A pop needs a balloon left and hit points above -1000. A stage-0 balloon hit down to -1200
  // dies at once.
  if (stage < MAXSTAGE && hitPoints > OVERKILL) {
    // A pop: no points, no loot, no removal; every machine moves on a stage.
    if (stage < MAXSTAGE - 1) {
      // Both bounds are p: a fixed pitch that rises as the bunch shrinks.
      const float pitch = 0.3125f * float(stage) - 0.25f;
      playSound(findSound("balloonPop"), position, pitch, pitch);
    } else {
      // Stage 4 is the last balloon: it deflates, and the next stage is the fall.
      playSound(findSound("balloonDeflate"), position, 0.0f, 0.35f);
    }
    setStage(stage + 1);
    return;
  }
  Enemy::onDestroyed(attacker);
  Zorblet::showDeath(position, 5);
}

// ---------------------------------------------------------------- replication

void ZorbletBalloon::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t n = stage;
  float sway = swayPhase;
  packet.doInt(&n);
  packet.doFloat16(&sway);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // Stage 5, the fallen state, is valid in a copy, unlike in the construct call.
  if (n < 0 || n > MAXSTAGE) {
    NET_LOG("A balloon's copy with stage %d; refused.", n);
    packet.fail();
    return;
  }
  stage = n;
  // Wrapped again because the 16-bit float may land just outside the range.
  swayPhase = wrapAngle(sway);
}

bool ZorbletBalloonConstructRPC::isValid() const {
  // Refused once the target already has a motion.
  if (!target || target->motion.get()) return false;
  if (startingStage >= 0 && startingStage < ZorbletBalloon::MAXSTAGE) return true;
  NET_LOG("Balloon starting at stage %d; the call is dropped.", startingStage);
  return false;
}

bool ZorbletBalloonSetStageRPC::isValid() const {
  if (!target) return false;
  if (stage >= 0 && stage <= ZorbletBalloon::MAXSTAGE) return true;
  NET_LOG("Balloon stage %d; the call is dropped.", stage);
  return false;
}
