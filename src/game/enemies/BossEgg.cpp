/*
 * Runs the egg boss. The construct call places it above the field, gives its driver a ten-second
 * slide to the top edge and adds four ray guns as members, then enters stage 0. Each stage change
 * refills the hit points and, past stage 0, spawns a formation, two gifts and two power-ups whose
 * places and types come from the role's shared generator, so each machine makes the same objects
 * in the same order. A break before the last stage only advances the stage; the last one drops
 * four power-ups, creates the Vesk and then runs the enemy's death.
 */
#include "game/enemies/BossEgg.h"

#include "engine/KezRand.h"
#include "engine/Skin.h"
#include "game/play/GameController.h"
#include "game/play/WaveBuilder.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/enemies/BossVesk.h"
#include "game/enemies/RaygunEnemy.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetLog.h"
#include "game/net/NetRandom.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"

KEZ_IMPLEMENT_CLASS(BossEgg, "_1fd43737", EnemyGroup);
KEZ_IMPLEMENT_CLASS(BossEggConstructRPC, "_9f75addf", RPC);
KEZ_IMPLEMENT_CLASS(BossEggSetStageRPC, "_169841f1", RPC);

namespace {
// The field's top edge (H div 2).
constexpr float TOP = float(GameField::HEIGHT / 2);
// The slide takes 10 s: a tenth of the path a second.
constexpr float SLIDE_RATE = 0.1f;
// Gift weapon types 0..6.
constexpr uint32_t GIFT_TYPES = 7;
constexpr int32_t COIN_KIND = 5;
constexpr int32_t BURST_POWERUPS = 4;
constexpr const char* CRACKS[4] = {"veskCrack1", "veskCrack2", "veskCrack3", "veskCrack4"};

// A pickup's place from the two shared draws a (in [1.05, 1.3)) and b (in
// [-0.9, 0.9)): just above the top edge, anywhere across.
Vector3 pickupPlace(NetRole* r) {
  // The draws must come in this order, a then b, on each machine, or the places would differ
  // between them.
  const float a = r->netRandom.getF(0.25f) + 1.05f;
  const float b = r->netRandom.getF(1.8f) - 0.9f;
  // Example: a = 1.1 and b = 0.5 put the pickup a quarter of the field width right of centre and
  // 0.55 of the field height above it.
  return Vector3(b * FIELD_WIDTH * 0.5f, a * FIELD_HEIGHT * 0.5f, 0.0f);
}
}  // namespace

BossEgg::BossEgg() {
  // Counted as an enemy and kept when its members are gone, unlike other groups.
  counted = 1;
  removeWhenEmpty = 0;
  basePoints = 1000000;
  setLoot(COIN_KIND, 1.0f, 30);
  setImage(findSkin("veskSurface:0"));
}

BossEgg::Stretch BossEgg::gunStretch(int i) {
  // The fourth begins at 0.225 w, where the third ends.
  static constexpr Stretch STRETCHES[4] = {
      {-0.45f * FIELD_WIDTH, -0.25f * FIELD_WIDTH}, {-0.225f * FIELD_WIDTH, -0.025f * FIELD_WIDTH}, {0.025f * FIELD_WIDTH, 0.225f * FIELD_WIDTH}, {0.225f * FIELD_WIDTH, 0.45f * FIELD_WIDTH}};
  // Valid for i in 0..3, one stretch per gun.
  return STRETCHES[i];
}

// With the fallback height 256 the egg starts 1.5 × 256 = 384 above the top edge.
float BossEgg::entryY(float pictureHeight) { return TOP + 1.5f * pictureHeight; }

// ---------------------------------------------------------------- calls

void BossEgg::construct() {
  BossEggConstructRPC m(this);
  m.run();
}

void BossEgg::setStage(int32_t n) {
  BossEggSetStageRPC m(this, n);
  m.run();
}

void BossEgg::local_construct() {
  NetRole* r = role();
  EnemyGroup::local_construct();
  MovementDriver* driver = getMovementDriver();
  // Every machine places it alike: the picture's height when there is one,
  // else the data's.
  const float pictureHeight = image ? image->height : PICTURE_HEIGHT;
  if (driver) driver->setPlacement(Vector3(0.0f, entryY(pictureHeight), 0.0f), 0.0f, 0.0f);
  auto* slide = new MovementToTarget();
  // Registered in the same place of the same call on every machine, so the slide gets the same id
  // everywhere.
  if (r) r->registerObject(slide, 0);
  slide->start(SLIDE_RATE, true, 0.0f, TOP, 0.0f);
  slide->netActivate();
  if (driver) driver->netAddChild(slide);
  // Stage 0 sets the hit points and, with n at 0, spawns nothing.
  setStage(0);
  addHitSphere(Vector3(0.0f, DISC_RADIUS, 0.0f), DISC_RADIUS);
  // Each gun roams its own stretch, left to right; as members they are removed with the egg.
  for (int i = 0; i < 4; ++i) {
    auto* gun = new RaygunEnemy();
    if (r) r->registerObject(gun, 0);
    const Stretch s = gunStretch(i);
    gun->construct(s.xMin, s.xMax);
    gun->netActivate();
    addMember(gun);
  }
}

void BossEgg::local_setStage(int32_t n) {
  NetRole* r = role();
  stage = n;
  if (stageChanged) stageChanged(this, n);
  // Hit points refill on every stage, stage 0 included.
  setHitPoints(HIT_POINTS);
  // Stage 0, and a machine without a role, stop after the refill.
  if (n <= 0 || !r) return;
  GameController* gc = controller();
  if (!gc) return;
  // Stage n builds a formation of 2n enemies: stage 3 builds six.
  WaveEnemyB* formation = WaveBuilder::get().buildFormation(*gc, 2 * n, n);
  if (KezBase* waves = gc->getLayer(GameController::WAVE_LAYER)) waves->netAddChild(formation);
  KezBase* pickups = gc->getLayer(GameController::PICKUP_LAYER);
  for (int i = 0; i < 2; ++i) {
    auto* gift = new CollectibleGift();
    r->registerObject(gift, 0);
    // The place's two draws, then the type.
    const Vector3 at = pickupPlace(r);
    const int32_t type = int32_t(r->netRandom.getI(GIFT_TYPES));
    gift->spawn(type, at);
    gift->netActivate();
    if (pickups) pickups->netAddChild(gift);
  }
  for (int i = 0; i < 2; ++i) dropPowerup();
  // Only clients play the crack, inside a scope that holds bExecutesOnServer at 0.
  if (!r->isServer) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    playSound(findSound("eggShellCrack"), position, -0.5f, -0.5f);
  }
}

void BossEgg::dropPowerup() {
  NetRole* r = role();
  GameController* gc = controller();
  // Without a role or a controller nothing is made and no shared draw is taken.
  if (!r || !gc) return;
  auto* powerup = new CollectiblePowerup();
  r->registerObject(powerup, 0);
  powerup->spawn(pickupPlace(r));
  powerup->netActivate();
  if (KezBase* pickups = gc->getLayer(GameController::PICKUP_LAYER)) pickups->netAddChild(powerup);
}

// ---------------------------------------------------------------- events

void BossEgg::tick(double time, double dt) {
  // The tick's time is the clock onHit measures the crack-sound gap against.
  now = time;
  EnemyGroup::tick(time, dt);
}

void BossEgg::onHit(float x, float y, float z, bool killed) {
  Enemy::onHit(x, y, z, killed);
  NetRole* r = role();
  // Clients only, not on the killing hit, and at most one crack sound each half second.
  if (killed || !r || r->isServer || now - lastCrackSound < CRACK_SOUND_GAP) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  // The crack sound is picked by a local draw, so machines may play different ones.
  const int which = kezRand() % 4;
  playSound(findSound(CRACKS[which]), Vector3(x, y, z), -0.25f, 0.25f);
  lastCrackSound = now;
}

void BossEgg::onDestroyed(KezBase* attacker) {
  // Stages 0..3 end here: five breaks in all before the burst.
  if (stage < LAST_STAGE) {
    // A crack: no points, no loot, the egg stays.
    setStage(stage + 1);
    return;
  }
  NetRole* r = role();
  GameController* gc = controller();
  // The burst's order: four power-ups, then the Vesk, then the enemy's own death.
  for (int i = 0; i < BURST_POWERUPS; ++i) dropPowerup();
  if (r && gc) {
    auto* vesk = new BossVesk();
    r->registerObject(vesk, 0);
    vesk->construct();
    vesk->netActivate();
    if (KezBase* waves = gc->getLayer(GameController::WAVE_LAYER)) waves->netAddChild(vesk);
  }
  Enemy::onDestroyed(attacker);
  // The rest is client-side show: three smoke and spark bursts at −0.3, 0 and +0.3 field widths
  // from the egg, the middle one 20 lower.
  if (!r || r->isServer) return;
  RoleFlagScope clientSide(r->bExecutesOnServer, 0);
  // Aimed straight down (3π/2) and spread over half a turn.
  const float down = 3.0f * EffectKit::PI / 2.0f;
  for (int i = 0; i < 3; ++i) {
    const float dx = -0.3f * FIELD_WIDTH + 0.3f * FIELD_WIDTH * float(i);
    const float dy = i == 1 ? -20.0f : 0.0f;
    const Vector3 p = position + Vector3(dx, dy, 0.0f);
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      return new SmokeEmitter(20, p.x, p.y, p.z, 200.0f, 800.0f, down, EffectKit::PI, 0.25, 0.5, 5.0f, 10.0f, 0xFFFF8000);
    });
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      return new Sparks(20, p.x, p.y, p.z, 400.0f, 1200.0f, down, EffectKit::PI, 0xFFFFAD00, 0.4, 10.0f);
    });
  }
  playSound(findSound("explosionBoss"), position, 0.0f, 0.0f);
  if (gc) gc->local_blendCameras(0.12f, 2.5f);
}

// ---------------------------------------------------------------- replication

void BossEgg::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t n = stage;
  packet.doInt(&n);
  if (packet.mode != Packet::READ || packet.failed()) return;
  // A refused stage fails the packet and leaves the egg's stage as it was.
  if (!stageValid(n)) {
    NET_LOG("An egg boss's copy with stage %d; refused.", n);
    packet.fail();
    return;
  }
  stage = n;
}

bool BossEggSetStageRPC::isValid() const {
  if (!target) return false;
  if (BossEgg::stageValid(stage)) return true;
  NET_LOG("Egg boss stage %d outside 0..4; the call is dropped.", stage);
  return false;
}
