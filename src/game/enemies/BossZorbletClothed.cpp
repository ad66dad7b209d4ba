/*
 * Makes the giant zorblet shed clothing instead of dying. onDestroyed moves the stage on through
 * the setClothes call until the variant's piecesToLose is reached, and only then runs the giant
 * zorblet's death. local_setClothes stores the stage, resets the hit points, shows the falling
 * piece on clients and calls applyClothes, which reads dressFor to swap the wing and foot pictures
 * and to hide or show the seven clothing parts. The stage also travels in the object's copy, and
 * netPostReplicate reapplies the clothes from it.
 */
#include "game/enemies/BossZorbletClothed.h"

#include "engine/KezMath.h"
#include "engine/Quad.h"
#include "game/play/GameController.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemyCommon.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/TumblingCloth.h"

KEZ_IMPLEMENT_CLASS(BossZorbletClothed, "_c17a1ac9", BossZorblet);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedVariant1, "_f0bd742a", BossZorbletClothed);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedVariant2, "_f0bd742b", BossZorbletClothed);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedVariant3, "_f0bd742c", BossZorbletClothed);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedConstructRPC, "_63b6b8f1", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedSetClothesRPC, "_054b4bc3", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedFireRPC, "_dda994e4", RPC);
KEZ_IMPLEMENT_CLASS(BossZorbletClothedDestroyedRPC, "_b72a228f", RPC);

namespace {
// Indexed by stage; entry 0 is null because stage 0 loses nothing, and both gloves share one
// picture, as do both boots.
constexpr const char* FALLING[BossZorbletClothed::MAX_STAGE + 1] = {
    nullptr,
    "bossClothesGloves_0:1",
    "bossClothesGloves_0:1",
    "bossClothesScarf_0:0",
    "bossClothesBoots_0:0",
    "bossClothesBoots_0:0",
    "bossClothesCap_0:0",
    "bossClothesPants_0:0",
    "bossClothesCoat_0:0",
    "bossClothesShirt_0:0",
    "bossClothesUnderwear_0:0",
    "bossClothesUndershirt_0:0"};
}  // namespace

BossZorbletClothed::BossZorbletClothed() {
  body.setImage(findSkin("bossClothesNaked:0"));
  headPictures = EffectKit::sheet("zorbletBossHead");
  resistantMask = KIND_PLAIN;
  vulnerableMask = KIND_LIGHTNING | KIND_FORK;
  setLoot(0, 1.0f, 1);
  setLoot(6, 1.0f, 1);
  setLoot(7, 1.0f, 1);
  setLoot(8, 1.0f, 1);
  setLoot(9, 1.0f, 5);
  setLoot(10, 1.0f, 10);
  scarf.setImage(findSkin("bossClothesScarf:0"));
  cap.setImage(findSkin("bossClothesCap:0"));
  pants.setImage(findSkin("bossClothesPants:0"));
  coat.setImage(findSkin("bossClothesCoat:0"));
  shirt.setImage(findSkin("bossClothesShirt:0"));
  underwear.setImage(findSkin("bossClothesUnderwear:0"));
  undershirt.setImage(findSkin("bossClothesUndershirt:0"));
  for (Renderable* part : clothes) part->bSkipVisibility = 1;
}

BossZorbletClothedVariant1::BossZorbletClothedVariant1() {
  // piecesToLose is the stage at which the next destroy is a real death; hitPointsStep scales the
  // hit points per stage in local_setClothes.
  piecesToLose = 7;
  hitPointsStep = 2000;
  basePoints = 75000;
  legSpeed = 100.0f;
  eggSpeedMin = 100.0f;
  eggSpeedMax = 200.0f;
  minFireDelay = 4.0;
  maxFireDelay = 5.0;
}

BossZorbletClothedVariant2::BossZorbletClothedVariant2() {
  piecesToLose = 9;
  hitPointsStep = 2500;
  basePoints = 300000;
  legSpeed = 150.0f;
  eggSpeedMin = 100.0f;
  eggSpeedMax = 250.0f;
  minFireDelay = 3.0;
  maxFireDelay = 4.0;
}

BossZorbletClothedVariant3::BossZorbletClothedVariant3() {
  piecesToLose = 11;
  hitPointsStep = 3000;
  basePoints = 600000;
  legSpeed = 200.0f;
  eggSpeedMin = 100.0f;
  eggSpeedMax = 300.0f;
  minFireDelay = 2.0;
  maxFireDelay = 3.0;
}

// ---------------------------------------------------------------- the tables

BossZorbletClothed::Dress BossZorbletClothed::dressFor(int32_t s) {
  // Example at stage 7, Variant1's last: gloves, scarf, boots, cap and pants are off, the coat is
  // on and the underwear shows, and the shirt and undershirt stay hidden.
  Dress d{};
  d.gloves[1] = s < 1;
  d.gloves[0] = s < 2;
  d.scarf = s < 3;
  d.boots[1] = s < 4;
  d.boots[0] = s < 5;
  d.cap = s < 6;
  d.pants = s < 7;
  d.coat = s < 8;
  // Under the coat until it goes, lost at 9.
  d.shirt = s == 8;
  // Under the pants until they go, lost at 10.
  d.underwear = s >= 7 && s <= 9;
  // Under the shirt and coat until they go, lost at 11.
  d.undershirt = s == 9 || s == 10;
  return d;
}

const char* BossZorbletClothed::fallingPicture(int32_t s) { return s >= 1 && s <= MAX_STAGE ? FALLING[s] : nullptr; }

// Same stage order as FALLING: gloves fall from the wings, boots from the feet, and the rest from
// their own parts; any stage 1..11 gives a non-null part.
Renderable* BossZorbletClothed::fallingFrom(int32_t s) {
  Renderable* const from[MAX_STAGE + 1] = {nullptr, &wings[1], &wings[0], &scarf,     &feet[1],   &feet[0],
                                           &cap,    &pants,    &coat,     &shirt,     &underwear, &undershirt};
  return s >= 1 && s <= MAX_STAGE ? from[s] : nullptr;
}

void BossZorbletClothed::applyClothes() {
  if (!validStage(stage)) return;
  const Dress d = dressFor(stage);
  for (int i = 0; i < 2; ++i) {
    Skin* wing = findSkin(d.gloves[i] ? "bossClothesGloves:0" : "zorbletBossWing:0");
    // The strip is skipped when it doesn't exist or the picture isn't found, while the foot still
    // gets its picture.
    if (BendQuad* strip = wingStrips[i]; strip && wing) {
      strip->copyAppearance(dynamic_cast<Quad*>(wing));
      // The glove's root stays at the body as the wing's does.
      strip->setAnchor(ANCHOR_LEFT_MIDDLE);
    }
    feet[i].setImage(findSkin(d.boots[i] ? "bossClothesBoots:0" : "zorbletBoss:1"));
  }
  scarf.bHidden = d.scarf ? 0 : 1;
  cap.bHidden = d.cap ? 0 : 1;
  pants.bHidden = d.pants ? 0 : 1;
  coat.bHidden = d.coat ? 0 : 1;
  shirt.bHidden = d.shirt ? 0 : 1;
  underwear.bHidden = d.underwear ? 0 : 1;
  undershirt.bHidden = d.undershirt ? 0 : 1;
}

// ---------------------------------------------------------------- calls

void BossZorbletClothed::construct() {
  // Its isValid refuses the call once the target has a motion.
  BossZorbletClothedConstructRPC m(this);
  m.run();
}

void BossZorbletClothed::local_construct() {
  // Enters at x 0 and starts fully dressed at stage 0, which gives 1000 hit points and no falling
  // piece.
  BossZorblet::local_construct(0.0f);
  setClothes(0);
}

void BossZorbletClothed::setClothes(int32_t s) {
  BossZorbletClothedSetClothesRPC m(this, s);
  m.run();
}

bool BossZorbletClothedSetClothesRPC::isValid() const {
  if (!target) return false;
  if (BossZorbletClothed::validStage(stage)) return true;
  NET_LOG("Clothed boss stage %d; the call is dropped.", stage);
  return false;
}

void BossZorbletClothed::local_setClothes(int32_t s) {
  if (!validStage(s)) return;
  stage = s;
  // Example for Variant1 (step 2000): stage 3 holds 2000 × 3 + 1000 = 7000 hit points, and stage 7
  // holds 15000.
  setHitPoints(hitPointsStep * s + 1000);
  if (stageChanged) stageChanged(this, s);
  NetRole* r = role();
  // Only clients show a falling piece, from stage 1 on; s is then in 1..11, so fallingFrom and
  // fallingPicture both return non-null.
  if (r && !r->isServer && s >= 1) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    const Renderable* from = fallingFrom(s);
    // Row 3 of the part's world matrix holds its translation, so the piece and smoke start where
    // the lost part was drawn.
    const Vector3 q(from->worldMatrix.m[3][0], from->worldMatrix.m[3][1], from->worldMatrix.m[3][2]);
    Skin* picture = findSkin(fallingPicture(s));
    EffectKit::addToEffectLayer([&]() -> KezBase* { return new TumblingPiece(picture, q.x, q.y, q.z); });
    EffectKit::addToEffectLayer([&]() -> KezBase* {
      return new SmokeEmitter(5, q.x, q.y, q.z, 10.0f, 50.0f, 0.0f, TWO_PI, 1.0, 2.0, 2.0f, 5.0f, 0xFFFFFFFF);
    });
    // The sound rises as the boss undresses.
    const float p = remapClamped(-0.25f, 0.25f, 0.0f, float(MAX_STAGE), float(s));
    playSound(findSound("loseClothing"), position, p, p + 0.05f);
  }
  applyClothes();
}

// ---------------------------------------------------------------- drawing

void BossZorbletClothed::render() {
  BossZorblet::render();
  // Clothes are drawn after the body so they cover it.
  for (Renderable* part : clothes) part->render();
}

void BossZorbletClothed::onTransformChanged() {
  BossZorblet::onTransformChanged();
  // Each clothing part takes the boss's world matrix as its post matrix, so it follows the body.
  for (Renderable* part : clothes) part->setPostMatrix(worldMatrix);
}

void BossZorbletClothed::netPostReplicate() {
  BossZorblet::netPostReplicate();
  // serialize only stores the stage, so the parts are brought up to date here.
  applyClothes();
}

// ---------------------------------------------------------------- events

void BossZorbletClothed::onDestroyed(KezBase* attacker) {
  // Example for Variant1 (piecesToLose 7): destroys at stages 0..6 each move to the next stage,
  // and the destroy at stage 7 is the real death; stage + 1 never passes piecesToLose, at most 11.
  if (stage >= piecesToLose) {
    BossZorblet::onDestroyed(attacker);
    return;
  }
  setClothes(stage + 1);
}

void BossZorbletClothed::onFire(float x, float y, float z, int32_t) {
  NetRole* r = role();
  GameController* gc = controller();
  KezBase* layer = gc ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  if (r && layer) {
    // Per egg, registration and then the speed draw and the heading draw, in that order, so every
    // machine running the same ring keeps the same ids and shared draws.
    for (int i = 0; i < EGGS_PER_RING; ++i) {
      auto* egg = new Egg();
      r->registerObject(egg, 0);
      const float speed = eggSpeedMin + r->netRandom.getF(eggSpeedMax - eggSpeedMin);
      const float heading = r->netRandom.getF(TWO_PI);
      egg->launch(x, y, z, heading, speed, false, true);
      egg->netActivate();
      layer->netAddChild(egg);
    }
  }
  playSound(findSound("eggDrop"), Vector3(x, y, z), -0.25f, 0.25f);
}

// ---------------------------------------------------------------- replication

void BossZorbletClothed::serialize(Packet& packet) {
  BossZorblet::serialize(packet);
  int32_t s = stage;
  packet.doInt(&s);
  // A write sends the stage as it is; a read stores it only when the packet is intact and the
  // stage is in 0..11, else the packet fails and the stage stays.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!validStage(s)) {
    NET_LOG("A clothed boss's copy with stage %d; refused.", s);
    packet.fail();
    return;
  }
  stage = s;
}
