/*
 * Runs the mother zorblet boss. Construct gives it a Bézier entry from above the field into its
 * upper half and enters stage 0; after that the server appends a random glide whenever the driver
 * has no path left. A separate cracks sprite follows the body and grows more opaque with each
 * stage. Each break before MAX_STAGE raises the stage and its hit points; firing spreads stage + 1
 * bolts evenly from a start angle drawn from the shared generator, and the final break clears
 * every enemy shot on each machine.
 */
#include "game/enemies/BossMotherZorblet.h"
#include "game/enemies/EnemyCommon.h"

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EggSplat.h"

KEZ_IMPLEMENT_CLASS(BossMotherZorblet, "_bec34fe1", Enemy);
KEZ_IMPLEMENT_CLASS(BossMotherZorbletConstructRPC, "_10617509", RPC);
KEZ_IMPLEMENT_CLASS(BossMotherZorbletSetStageRPC, "_d0d9b0db", RPC);
KEZ_IMPLEMENT_CLASS(BossMotherZorbletHitRPC, "_e96caf33", RPC);
KEZ_IMPLEMENT_CLASS(BossMotherZorbletFireRPC, "_85f807fc", RPC);
KEZ_IMPLEMENT_CLASS(BossMotherZorbletDestroyedRPC, "_6946f8a7", RPC);

namespace {
constexpr double CRACK_PAUSE = 0.5;
constexpr float MOTHER_ENTRY_RATE = 0.25f;
constexpr float GLIDE_RATE = 0.35f;
// Crack alpha by stage: clear at stage 0, 32 more per stage up to 224, fully opaque (255) at stage
// 8.
constexpr uint8_t ALPHA[BossMotherZorblet::MAX_STAGE + 1] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
}  // namespace

BossMotherZorblet::BossMotherZorblet() {
  Skin* picture = findSkin("bossMotherZorblet:0");
  if (picture != image) setImage(picture);
  // Lightning hurts it less, heavy and fork weapons more.
  resistantMask = KIND_LIGHTNING;
  vulnerableMask = KIND_HEAVY | KIND_FORK;
  basePoints = 50000;
  minFireDelay = 2.0;
  maxFireDelay = 2.0;
  burstCount = 1;
  setLoot(1, 1.0f, 1);
  cracks.setImage(findSkin("bossMotherZorblet:1"));
  cracks.bSkipVisibility = 1;
  // Stage 0 gives alpha 0, so the cracks start invisible.
  applyCracks();
}

// A stage outside the table gives alpha 0 rather than reading past it.
uint8_t BossMotherZorblet::crackAlpha(int32_t s) { return validStage(s) ? ALPHA[s] : 0; }

float BossMotherZorblet::boltAngle(float start, int32_t i, int32_t n) {
  // Evenly spaced around the circle: n = 3 from start 0 gives 0, 2π/3 and 4π/3.
  return start + TWO_PI * float(i) / float(n);
}

// r1 and r2 from 0 to 1 give x from −300 to 300 and y from 0 to 200; 0.5 and 0.5 give (0, 100).
Vector3 BossMotherZorblet::glideTarget(float r1, float r2) { return Vector3(600.0f * r2 - 300.0f, 200.0f * r1, 0.0f); }

// Alpha in the top byte over white: stage 4 gives 128, so 0x80FFFFFF.
void BossMotherZorblet::applyCracks() { cracks.colour = (uint32_t(crackAlpha(stage)) << 24) | 0x00FFFFFFu; }

// ---------------------------------------------------------------- calls

void BossMotherZorblet::construct() {
  BossMotherZorbletConstructRPC m(this);
  m.run();
}

void BossMotherZorblet::local_construct() {
  NetRole* r = role();
  setupMotion();
  // The entry: four seconds from above the field's top into its upper half,
  // measured on the field so every machine flies the same path.
  auto* entry = new MovementBezier();
  if (r) r->registerObject(entry, 0);
  entry->setSpeed(MOTHER_ENTRY_RATE, true);
  entry->netActivate();
  const float h = float(GameField::HEIGHT);
  entry->addPoint(0.0f, 0.75f * h, 0.0f, 0.0f);
  entry->addPoint(0.0f, 0.25f * h, 0.0f, 0.0f);
  if (MovementDriver* driver = getMovementDriver()) driver->netAddChild(entry);
  setStage(0);
  addHitSphere(Vector3(0.0f, -25.0f, 0.0f), 90.0f);
}

void BossMotherZorblet::setStage(int32_t s) {
  BossMotherZorbletSetStageRPC m(this, s);
  m.run();
}

bool BossMotherZorbletSetStageRPC::isValid() const {
  if (!target) return false;
  if (BossMotherZorblet::validStage(stage)) return true;
  NET_LOG("Mother zorblet stage %d; the call is dropped.", stage);
  return false;
}

void BossMotherZorblet::local_setStage(int32_t s) {
  // A direct call with a bad stage changes nothing.
  if (!validStage(s)) return;
  stage = s;
  // Stage 0 has 500 hit points and each stage 1000 more: stage 3 gives 3500.
  setHitPoints(1000 * s + 500);
  applyCracks();
  if (stageChanged) stageChanged(this, s);
}

// ---------------------------------------------------------------- the tick

void BossMotherZorblet::tick(double time, double dt) {
  now = time;
  MovementDriver* driver = getMovementDriver();
  if (driver) {
    // The driver moves first, so the body and then the cracks take its new world position this
    // tick.
    driver->tick(time, dt);
    setPosition(driver->worldPosition.x, driver->worldPosition.y, driver->worldPosition.z);
  }
  cracks.setPosition(position.x, position.y, position.z);
  NetRole* r = role();
  // Only the server, once the driver has no path left and the boss is not being deleted, picks the
  // next glide, starting where the driver stands now.
  if (driver && r && r->isServer && !driver->firstChild && !deleteMe) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    // Local draws: the glide's target is the server's choice alone.
    const float r1 = float(kezRand()) / 32768.0f;
    const float r2 = float(kezRand()) / 32768.0f;
    const Vector3 target = glideTarget(r1, r2);
    const Vector3 from = driver->localPosition;
    auto* glide = new MovementBezier();
    r->registerObject(glide, 0);
    glide->setSpeed(GLIDE_RATE, true);
    glide->netActivate();
    glide->addPoint(from.x, from.y, 0.0f, 0.0f);
    glide->addPoint(target.x, target.y, 0.0f, 0.0f);
    driver->netAddChild(glide);
  }
  Enemy::tick(time, dt);
}

void BossMotherZorblet::render() {
  Enemy::render();
  // The cracks are drawn after the body, so they lie over it.
  cracks.render();
}

void BossMotherZorblet::netPostReplicate() {
  Enemy::netPostReplicate();
  // A replicated stage needs its crack alpha applied again.
  applyCracks();
}

// ---------------------------------------------------------------- events

void BossMotherZorblet::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  NetRole* r = role();
  // Clients only, not on a killing hit, and only once more than half a second has passed since the
  // last crack sound.
  if (!onClientRole(r) || killed || now <= lastCrackTime + CRACK_PAUSE) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const int which = kezRand() % 4 + 1;
  playSound(findSound(Kez::format("veskCrack%d", which)), Vector3(x, y, z), -0.25f, 0.25f);
  lastCrackTime = now;
}

void BossMotherZorblet::onFire(float x, float y, float z, int32_t) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  if (r && layer) {
    // One bolt at stage 0 and one more per stage.
    const int32_t n = stage + 1;
    // The start angle is a shared draw, and the bolts are made in one loop order, so each machine
    // fires the same ring.
    const float start = r->netRandom.getF(TWO_PI);
    for (int32_t i = 0; i < n; ++i) {
      auto* bolt = new BulletPurpleBolt();
      r->registerObject(bolt, 0);
      bolt->launch(x, y, z, boltAngle(start, i, n), BOLT_SPEED);
      bolt->netActivate();
      layer->netAddChild(bolt);
    }
  }
  playSound(findSound("zap3"), Vector3(x, y, z), 0.0f, 0.1f);
}

void BossMotherZorblet::onDestroyed(KezBase* attacker) {
  // Before the last stage a break only cracks the shell and raises the stage; no points, no loot.
  if (stage < MAX_STAGE) {
    playSound(findSound("eggShellCrack"), position, 0.0f, 0.0f);
    setStage(stage + 1);
    return;
  }
  Enemy::onDestroyed(attacker);
  GameController* gc = controller();
  // Bolts and eggs still in flight vanish with it on every machine.
  if (KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr) layer->netDeleteChildren();
  NetRole* r = role();
  // Past here only clients act: the splat and the camera blend.
  if (!onClientRole(r)) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  const Vector3 at = position;
  EffectKit::addToEffectLayer([&]() -> KezBase* { return new EggSplat(at.x, at.y, at.z, 1.0f); });
  if (gc) gc->blendCameras(0.1f, 1.0f);
}

// ---------------------------------------------------------------- replication

void BossMotherZorblet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t s = stage;
  packet.doInt(&s);
  // Read into a local first, so a refused stage leaves the boss as it was.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!validStage(s)) {
    NET_LOG("A mother zorblet's copy with stage %d; refused.", s);
    packet.fail();
    return;
  }
  stage = s;
}
