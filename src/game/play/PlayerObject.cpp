/*
 * The ship a player flies, from construction to destruction. tick moves it: the server adds the
 * player's frame move, clamps it to the flying area and sends the position out. The player's own
 * client adds its predicted step, and other clients follow the smoothed position; heat, thrust and
 * the held attachments, weapon and launcher are advanced on every machine. Each public setter
 * builds a call object and runs it, and that object's execute() calls the matching local_ method.
 * onStateEntered chains entering, arriving and flying, and handles dying and going out. serialize
 * reads every replicated field into temporaries and accepts them only after the object references
 * pass their checks.
 */
#include "game/play/PlayerObject.h"

#include <algorithm>
#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/RuntimeClassManager.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/core/InterpolatedValue.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayCommon.h"
#include "game/play/RootObject.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/net/RoleFlagScope.h"

// Each class is registered under its name string with its base class; serialize finds the weapon
// and launcher classes by registered name the same way.
KEZ_IMPLEMENT_CLASS(PlayerObject, "_62d4dd84", GameObject);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetPlayerInfoRPC, "_40a3bdec", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetThrustRPC, "_841a31c6", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSayRPC, "_2519647c", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetServerPositionRPC, "_b28b68c7", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectWarpToRPC, "_7c2cf485", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetHeatRPC, "_c2afc840", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetHeatRecoveryRPC, "_4a7ffa0d", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetOverheatedRPC, "_bc5dc25a", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectSetWeaponRPC, "_90a00ca8", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectCollideRPC, "_0279228f", RPC);
KEZ_IMPLEMENT_CLASS(PlayerObjectStateEnteredRPC, "_da09aeab", RPC);

namespace {
// A quarter turn in radians; it turns the rightward-pointing image and the exhaust so the ship
// points up.
constexpr float HALF_PI = 1.5707964f;
// Lean changes by 4 per second: at dt 0.02 that is 0.08 a frame, so a full lean from 0 to 1 takes
// a quarter second.
constexpr float BANK_RATE = 4.0f;
// onCollision passes this damage and kind to both ships' shapes.
constexpr int32_t RAM_DAMAGE = 5000;
constexpr int32_t RAM_KIND = 1;
// kick() eases this offset from -256 to 0, so the ship is drawn 256 below serverPos and rises.
// With decay 1 the kick lasts one second.
constexpr float ARRIVAL_KICK = -256.0f;
// Out of lives in a network game: "You have lost all your lives." and
// "Press fire to play along...", on the player's own machine.
constexpr int32_t TEXT_LOST_ALL_LIVES = 780;
constexpr int32_t TEXT_PLAY_ALONG = 781;
// How long each of the two out-of-lives lines stays shown.
constexpr float OUT_TEXT_SECONDS = 10.0f;
// "OVERHEAT!", orange, rising from the ship.
constexpr int TEXT_OVERHEAT = 424;
constexpr uint32_t OVERHEAT_TEXT_COLOUR = 0xFFFF8000;
constexpr double OVERHEAT_TEXT_SECONDS = 1.5;
// The cameras roll when the ship is hit, a shake dying away within a second.
constexpr float HIT_SHAKE = 0.1f;
constexpr float HIT_SHAKE_SECONDS = 1.0f;
// The exhaust sits 12 below the drawn position; its flame length is passed with a stick-dependent
// scale.
constexpr float EXHAUST_BELOW = 12.0f;
constexpr float FLAME_LENGTH = 16.0f;
// The type number after the last weapon type: no weapon.
constexpr int32_t NO_WEAPON = PlayerObject::WEAPON_TYPES;
// The registered names of the weapon and the launcher that a ship carries.
constexpr const char* WEAPON_CLASS = "_d24b958a";
constexpr const char* LAUNCHER_CLASS = "_5c0828d9";

// The installed ShipKit, possibly null; every caller here checks it before use.
const ShipKit* kit() { return ShipKit::installed; }

// The registered class of a name, or null.
const ClassInfo* classNamed(const char* name) {
  // Linear scan; the first match wins. Null comes back when nothing matches, and doClassReference
  // then refuses any non-null object.
  for (const ClassInfo* c : RuntimeClassManager::getInstance()->classArray)
    if (c->name == name) return c;
  return nullptr;
}

// Reads or writes a reference that must name an object of the registered
// class `kind` (or none).
bool doClassReference(Packet& packet, ObjectRef& ref, const ClassInfo* kind) {
  // Writing sends the current referent; reading replaces o with the object the packet names.
  KezBase* o = ref.get();
  packet.doPointer2(&o);
  if (packet.mode != Packet::READ) return true;
  // A non-null object is refused when the class was not found or the object is not of it or a
  // subclass. A null object is accepted and clears the reference.
  if (o && (!kind || !o->getClassInfo()->isKindOf(kind))) {
    packet.fail();
    return false;
  }
  // On a failed read ref keeps its old object.
  if (packet.failed()) return false;
  ref.set(o);
  return true;
}

}  // namespace

// The area is 20 in from each side, 60 below the top and 90 above the bottom: half sizes of 400
// and 300 give -380..380 by -210..240.
PlayerObject::PlayerObject() {
  areaMinX = 20.0f - GameField::HALF_WIDTH;
  areaMaxY = GameField::HALF_HEIGHT - 60.0f;
  areaMaxX = GameField::HALF_WIDTH - 20.0f;
  areaMinY = 90.0f - GameField::HALF_HEIGHT;
  // The image points right: turned a quarter, the ship points up. The
  // banking sprite shows it (in its banking frame) at the ship's transform.
  Vector3 up(0.0f, 0.0f, HALF_PI);
  setTransform(findSkin("spaceship:0"), nullptr, &up, nullptr);
  bHidden = 1;
  // shipSkin keeps the image chosen above; bankSprite starts on it.
  shipSkin = image;
  // Without a resource manager or the sheet, bankFrameCount stays 0 and tick never changes
  // bankSprite's image.
  if (kez && kez->resourceManager)
    if (auto* sheet = dynamic_cast<Texture*>(kez->resourceManager->find("spaceship", true)))
      bankFrameCount = int32_t(sheet->skins.size());
  bankSprite.setImage(shipSkin);
  predictorSprite.setImage(findSkin("networkPredictor:0"));
  speechBubble.autoDelete = 0;
  if (exhaust) exhaust->setRotation(0.0f, 0.0f, HALF_PI);  // its particles stream down
}

// Each reference is cleared before its object is ended, so the ship never points at an ended
// object.
PlayerObject::~PlayerObject() {
  for (ObjectRef* held : {&attachments, &weapon, &launcher}) {
    KezBase* o = held->get();
    held->set(nullptr);
    RootObject::endHeldObject(o);
  }
}

PlayerInfo* PlayerObject::getPlayer() const { return dynamic_cast<PlayerInfo*>(owner.get()); }

ShipWeapon* PlayerObject::getWeapon() const { return dynamic_cast<ShipWeapon*>(weapon.get()); }

int32_t PlayerObject::getWeaponType() const {
  ShipWeapon* w = getWeapon();
  return w ? w->weaponType() : NO_WEAPON;
}

int32_t PlayerObject::getWeaponLevel() const {
  ShipWeapon* w = getWeapon();
  return w ? w->weaponLevel() : -1;
}

bool PlayerObject::isActive(bool ignoreOverheat) const {
  return state == STATE_FLYING && (ignoreOverheat || !bOverheated);
}

// Only direct children of the attachments node are checked; no node or no children gives false.
bool PlayerObject::isShielded() const {
  KezBase* list = attachments.get();
  for (KezBase* c = list ? list->firstKezChild() : nullptr; c; c = c->nextKezSibling())
    if (auto* special = dynamic_cast<ShipAttachment*>(c); special && special->shieldsOwner) return true;
  return false;
}

// Only serverPos is clamped. The kick is added afterwards, so the drawn place can leave the area,
// as on arrival.
void PlayerObject::clampToArea() {
  serverPos.x = std::clamp(serverPos.x, areaMinX, areaMaxX);
  serverPos.y = std::clamp(serverPos.y, areaMinY, areaMaxY);
}

Vector3 PlayerObject::kick() const {
  // Eased from full strength (thrustLeft 1) down to nothing (0).
  return Vector3(0.0f, InterpolatedValue::interpolate(1, 0.0f, thrust, thrustLeft), 0.0f);
}

// A delay of 0 makes the change at once.
void PlayerObject::enterState(int32_t newState) { netSetState(newState, 0.0); }

void PlayerObject::removeAttachments() {
  if (KezBase* list = attachments.get()) list->netDeleteChildren();
}

// Does nothing without a role, an attachments node, a player or a kit.
void PlayerObject::addArrivalRing() {
  NetRole* role = currentRole();
  KezBase* list = attachments.get();
  PlayerInfo* player = getPlayer();
  if (!role || !list || !player || !kit()) return;
  list->netAddChild(kit()->makeArrivalRing(*role, player));
}

// Children that are not ShipAttachments count as not beneath and are drawn above the ship.
void PlayerObject::renderAttachments(bool beneath) {
  KezBase* list = attachments.get();
  for (KezBase* c = list ? list->firstKezChild() : nullptr; c; c = c->nextKezSibling()) {
    auto* special = dynamic_cast<ShipAttachment*>(c);
    if ((special && special->drawBeneathOwner) == beneath) c->render();
  }
}

// Only HitSphere children are switched; other shapes are left as they are.
void PlayerObject::setShapesActive(bool flag) {
  for (KezBase* c = shapes.firstKezChild(); c; c = c->nextKezSibling())
    if (auto* sphere = dynamic_cast<HitSphere*>(c)) sphere->setActive(flag);
}

// ---------------------------------------------------------------- replication

void PlayerObject::serialize(Packet& packet) {
  // The field order must match on both sides: base, timed state, attachments, weapon, launcher,
  // position, heat, recovery, overheated.
  GameObject::serialize(packet);
  TimedState::serialize(packet);
  KezBase* list = attachments.get();
  packet.doPointer2(&list);
  // Copies, so a refused packet leaves weapon and launcher unchanged.
  ObjectRef readWeapon, readLauncher;
  readWeapon.set(weapon.get());
  readLauncher.set(launcher.get());
  // The registry is complete once the program has loaded: each class is
  // looked up once, not on every copy read.
  static const ClassInfo* const weaponClass = classNamed(WEAPON_CLASS);
  static const ClassInfo* const launcherClass = classNamed(LAUNCHER_CLASS);
  // The results are not checked here: a refusal fails the packet, which the check after the last
  // field catches.
  doClassReference(packet, readWeapon, weaponClass);
  doClassReference(packet, readLauncher, launcherClass);
  // Only x and y travel; on reading, z keeps the local value.
  Vector3 pos = serverPos;
  packet.doVector2(&pos);
  float heat = heatLeft, recovery = heatRecovery;
  packet.doFloat16(&heat);
  packet.doFloat16(&recovery);
  bool overheated = bOverheated != 0;
  packet.doBool(&overheated);
  // Writing, or a failed read, changes nothing on the ship.
  if (packet.mode != Packet::READ || packet.failed()) return;
  // The ship draws and ends these: never one that draws the ship (itself,
  // what holds it, or anything leading back to it).
  for (const KezBase* drawn : {list, readWeapon.get(), readLauncher.get()}) {
    if (drawingWouldLoop(this, drawn)) {
      packet.fail();
      return;
    }
  }
  attachments.set(list);
  weapon.set(readWeapon.get());
  launcher.set(readLauncher.get());
  serverPos = pos;
  heatLeft = heat;
  heatRecovery = recovery;
  bOverheated = overheated ? 1 : 0;
}

// Writing stores the current level in the profile before sending it. Without a weapon the level -1
// is written as 0 and the type as 7.
void PlayerObject::serializeProgress(int32_t, Packet* packet) {
  ProfileData* profile = global ? &global->profiles.getCurrentProfile() : nullptr;
  int32_t type = getWeaponType(), level = std::max(getWeaponLevel(), 0);
  const bool writing = packet->mode == Packet::WRITE;
  if (writing && profile) profile->savedWeaponLevel = level;
  packet->doInt(&type);
  packet->doInt(&level);
  if (writing) return;
  // Type 7 (no weapon) is outside the types a kit makes, so a ship saved without a weapon keeps
  // its current one.
  if (packet->failed() || !kit() || !kit()->canMakeWeapon(type)) {
    NET_LOG("The ship's saved weapon is unreadable; it keeps its weapon.");
    return;
  }
  // Reading is capped by the profile: saved level 12 with a profile level of 8 gives 8.
  if (profile && profile->savedWeaponLevel < level) level = profile->savedWeaponLevel;
  setWeapon(type, std::max(level, 0));
}

// ---------------------------------------------------------------- set-up

void PlayerObject::setPlayerInfo(PlayerInfo* player) {
  // The call is refused for a ship that already has an owner.
  PlayerObjectSetPlayerInfoRPC m(this, player);
  m.run();
}

// The owner is set first, because local_setWeapon attaches the new weapon to owner.
void PlayerObject::local_setPlayerInfo(PlayerInfo* player) {
  NetRole* role = currentRole();
  KEZ_ASSERT(role);
  setOwner(player);
  // Every ship starts with weapon type 0 at level 0.
  setWeapon(0, 0);
  if (ShipLauncher* gun = kit() ? kit()->makeLauncher() : nullptr) {
    GameObject* object = gun->launcherObject();
    role->registerObject(object, 0);
    launcher.set(object);
    gun->setLauncherOwner(player);
    object->netActivate();
  }
  // A plain node whose children are the attachments; addArrivalRing and removeAttachments work on
  // it.
  auto* list = new KezBase();
  role->registerObject(list, 0);
  attachments.set(list);

  // The ship's one collision sphere, centred and primary; it stays inactive until the ship
  // arrives.
  addHitSphere(Vector3(), SPHERE_RADIUS)->setPrimary(true);
  setShapesActive(false);
  // Entering starts the chain to arriving and flying in onStateEntered.
  enterState(STATE_ENTERING);
}

bool PlayerObjectSetPlayerInfoRPC::isValid() const { return target && player && !target->owner.get(); }

// On every machine after the ship is created or replicated.
void PlayerObject::netPostReplicate() {
  GameController* gc = GameController::current();
  if (gc) createShapeProxies(&gc->playerTargets);
  // The flame's frame is the player's colour (ids outside 0..3 are refused
  // before they reach a player).
  if (PlayerInfo* player = getPlayer(); player && exhaust) exhaust->colorizeExhaust(player->playerID);
  NetRole* role = currentRole();
  smoothedPos.type = 0;
  smoothedPos.clamp = 1;
  // One network tick from one place to the next; without a tick interval at once.
  smoothedPos.speed = role && role->tickInterval > 0.0 ? float(1.0 / role->tickInterval) : 1.0e6f;
  // Starts the smoothing at the server position, so the ship does not glide in from the origin.
  smoothedPos.setValue(serverPos);
}

// ---------------------------------------------------------------- the tick

void PlayerObject::tick(double time, double dt) {
  // The server branch and the client branch each set the drawn position; the part after both runs
  // on every machine.
  KezBase::tick(time, dt);
  NetRole* role = currentRole();
  PlayerInfo* player = getPlayer();
  GameController* gc = GameController::current();
  if (role && role->isServer) {
    // The client-execution flag is held at 0 while the server branch runs.
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    if (player) serverPos = serverPos + player->frameMove;
    clampToArea();
    Vector3 at = serverPos + kick();
    setPosition(at.x, at.y, 0.0f);
    // The position goes out only on frames where the role ticked; moved tells the owner's client
    // whether to accept it.
    if (role->tickedThisFrame) setServerPosition(serverPos, player && player->bMoved);
    // Overheating starts when heat reaches 0 and ends only when heat climbs back to 1. At the
    // default recovery of 0.35 a second that takes about 2.9 s.
    if (!bOverheated && heatLeft <= 0.0f) setOverheated(true);
    if (bOverheated && heatLeft >= 1.0f) {
      setHeat(1.0f);
      setOverheated(false);
    }
    // The first shape must be the primary sphere made in local_setPlayerInfo.
    if (HitSphere* primary = firstShape()) KEZ_ASSERT(primary->bPrimary);
    if (state == STATE_FLYING && !isShielded()) checkPlayerCollisions();
    // An out player comes back by pressing fire while a wave runs.
    if (state == STATE_OUT && gc && gc->isWaveRunning() && player && player->bFirePressed) enterState(STATE_ENTERING);
  } else if (role) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    if (player && player->isLocal()) {
      // The owner's client moves ahead of the server by its own prediction; the predictor sprite
      // is offset by the gap between displacement and predicted.
      serverPos = serverPos + player->predictedStep;
      clampToArea();
      Vector3 ahead = serverPos + (player->displacement - player->predicted);
      predictorSprite.setPosition(ahead.x, ahead.y, 0.0f);
    } else {
      smoothedPos.tick(time, dt);
      serverPos = smoothedPos.position;
    }
    Vector3 at = serverPos + kick();
    setPosition(at.x, at.y, 0.0f);

    // Banking follows the sign of the horizontal step and eases back to 0 without overshooting
    // when the ship stops.
    const float vx = player ? player->predictedStep.x : 0.0f;
    const float turn = BANK_RATE * float(dt);
    if (vx > 0.0f) bank += turn;
    else if (vx < 0.0f) bank -= turn;
    else if (bank > 0.0f) bank = std::max(0.0f, bank - turn);
    else if (bank < 0.0f) bank = std::min(0.0f, bank + turn);
    bank = std::clamp(bank, -1.0f, 1.0f);
    if (bankFrameCount > 0) {
      // Five frames with bank -0.6 give |int(-2.4)| = 2, so the image is "spaceship:2", mirrored
      // by the negative scale below; min keeps the frame in range.
      int32_t frame = std::abs(int32_t(float(bankFrameCount - 1) * bank));
      bankSprite.setImage(findSkin(Kez::format("spaceship:%d", int(std::min(frame, bankFrameCount - 1)))));
    }
    // Mirrored across the ship's long axis when it leans the other way.
    bankSprite.setScale(1.0f, bank < 0.0f ? -1.0f : 1.0f, 1.0f);
    if (exhaust) {
      exhaust->setPosition(at.x, at.y - EXHAUST_BELOW, 0.0f);
      const float stickX = player ? player->stickX : 0.0f, stickY = player ? player->stickY : 0.0f;
      // The scale grows with the stick: stickX 0.5 and stickY 1 give 1 + 0.25 + 0.5 = 1.75.
      exhaust->setFlame(FLAME_LENGTH, 1.0f + 0.5f * std::fabs(stickX) + 0.5f * stickY);
      exhaust->tick(time, dt);
    }
    speechBubble.setPosition(at.x + 10.0f, at.y + 10.0f, 0.0f);
    speechBubble.tick(time, dt);
    // Side sprites follow only at detail level 1 or more and shift 4 per unit of lean.
    if (getDetailLevelOption() >= 1) {
      sideSpriteLeft.setPosition(at.x - 14.0f - 4.0f * bank, at.y - 4.0f, 0.0f);
      sideSpriteRight.setPosition(at.x + 14.0f - 4.0f * bank, at.y - 4.0f, 0.0f);
    }
  }
  bankSprite.setPostMatrix(worldMatrix);
  // Thrust fades linearly at thrustDecay per second; heat recovers at heatRecovery per second,
  // capped at 1.
  thrustLeft = std::max(0.0f, thrustLeft - thrustDecay * float(dt));
  heatLeft = std::min(1.0f, heatLeft + heatRecovery * float(dt));
  if (KezBase* list = attachments.get()) list->tick(time, dt);
  if (KezBase* w = weapon.get()) w->tick(time, dt);
  if (KezBase* l = launcher.get()) l->tick(time, dt);
}

// Draw order, bottom to top: beneath-attachments, exhaust, weapon, launcher, side sprites, ship,
// above-attachments, then the speech bubble on clients.
void PlayerObject::render() {
  if (state != STATE_ARRIVING && state != STATE_FLYING) return;
  GameObject::render();
  NetRole* role = currentRole();
  PlayerInfo* player = getPlayer();
  // The predictor shows only on the owner's machine in an internet game.
  if (role && role->gameType == NetRole::GAME_INTERNET && player && player->isLocal()) predictorSprite.draw();
  renderAttachments(true);
  if (exhaust) exhaust->render();
  if (KezBase* w = weapon.get()) w->render();
  if (KezBase* l = launcher.get()) l->render();
  if (getDetailLevelOption() >= 1) {
    sideSpriteLeft.draw();
    sideSpriteRight.draw();
  }
  bankSprite.draw();
  renderAttachments(false);
  if (role && role->isClient()) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    speechBubble.render();
  }
}

// ---------------------------------------------------------------- states, damage, collisions

void PlayerObject::onStateEntered() {
  PlayerInfo* player = getPlayer();
  NetRole* role = currentRole();
  GameController* gc = GameController::current();
  switch (state) {
    case STATE_ENTERING:
      removeAttachments();
      // Entering clears attachments and moves on to arriving after a delay of 1.0.
      netSetState(STATE_ARRIVING, 1.0);
      break;
    case STATE_ARRIVING:
      if (exhaust) exhaust->stopParticles();
      // x is kept; on a 600-high field y is -150, and the kick starts the ship 256 lower still.
      warpTo(Vector3(serverPos.x, -float(GameField::HEIGHT) / 4.0f, 0.0f));
      setThrust(ARRIVAL_KICK, 1.0f);  // flies in from below
      setHeat(1.0f);
      addArrivalRing();
      // The sphere becomes active only here, after being off while entering.
      setShapesActive(true);
      netSetState(STATE_FLYING, 1.0);
      break;
    case STATE_DYING:
      removeAttachments();
      setShapesActive(false);
      if (ShipWeapon* w = getWeapon()) {
        const int32_t level = w->weaponLevel();
        // Dying costs weapon levels: 12 gives max(7, 6) = 7, 6 gives max(1, 3) = 3, and 0 gives 0.
        setWeapon(w->weaponType(), std::max(level - 5, level / 2));
      }
      if (player) player->setLives(player->lives - 1);
      if (gc) gc->waveStats.livesLost += 1;
      // bOut decides: players with lives left re-enter, and out players in network games go out.
      if (player && !player->bOut) netSetState(STATE_ENTERING, 1.0);
      else if (role && role->gameType != NetRole::GAME_LOCAL) netSetState(STATE_OUT, 1.0);
      // Out of a solo game: the ship stays down.
      break;
    case STATE_OUT:
      // The player's own machine tells it how to play along.
      if (gc && gc->isWaveRunning() && player) {
        gc->rpcBroadcastText(player->hostId, 2, TEXT_LOST_ALL_LIVES, {}, OUT_TEXT_SECONDS);
        gc->rpcBroadcastText(player->hostId, 3, TEXT_PLAY_ALONG, {}, OUT_TEXT_SECONDS);
      }
      break;
    default:
      break;
  }
}

// A hit that counts kills outright; any other hit returns 0.
int32_t PlayerObject::takeDamage(KezBase*, int32_t damage, int32_t, float, float, float, HitSphere*) {
  if (state != STATE_FLYING || isShielded()) return 0;
  // Dying is entered before the client effects, so onStateEntered has already cleared attachments
  // and shapes.
  enterState(STATE_DYING);
  NetRole* role = currentRole();
  if (role && role->isClient()) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    if (kit()) kit()->shipExploded(position, getDetailLevelOption() >= 1);
    playSound(findSound("explosionPlayer"), position);
    if (GameController* gc = GameController::current()) gc->local_blendCameras(HIT_SHAKE, HIT_SHAKE_SECONDS);
  }
  return damage;
}

void PlayerObject::onCollision(HitSphere* ownShape, HitSphere* otherShape) {
  if (!ownShape || !otherShape) return;
  GameObject* other = otherShape->getOwnerObject();
  // Both positions are taken before either hit is forwarded.
  const Vector3 there = otherShape->position, here = position;
  ownShape->forwardHit(other, RAM_DAMAGE, RAM_KIND, there.x, there.y, there.z);
  otherShape->forwardHit(this, RAM_DAMAGE, RAM_KIND, here.x, here.y, here.z);
}

// ---------------------------------------------------------------- remote calls

void PlayerObject::setThrust(float amount, float decay) {
  PlayerObjectSetThrustRPC m(this, amount, decay);
  m.run();
}

// A running -256 kick ignores a later 100 one; once thrustLeft reaches 0, any amount is taken.
void PlayerObject::local_setThrust(float amount, float decay) {
  // A stronger kick that is still running is not cut short by a weaker one.
  if (thrustLeft != 0.0f && std::fabs(thrust) >= std::fabs(amount)) return;
  thrustLeft = 1.0f;
  thrust = amount;
  thrustDecay = decay;
}

void PlayerObject::rpcSay(int32_t kind, const std::string& text, float duration) {
  // Cut to 256 characters, the same limit the call's serialize uses.
  PlayerObjectSayRPC m(this, kind, text.substr(0, PlayerObjectSayRPC::MAX_TEXT), duration);
  m.run();
}

void PlayerObject::say(int32_t, const std::string& text, float duration) {
  speechBubble.layout(text, duration);
  playSoundFlat(findSound("speechBeep"));
}

void PlayerObject::setServerPosition(const Vector3& pos, bool moved) {
  PlayerObjectSetServerPositionRPC m(this, pos, moved);
  m.run();
}

// Runs on clients with the server's position for this ship.
void PlayerObject::local_setServerPosition(const Vector3& pos, bool moved) {
  NetRole* role = currentRole();
  PlayerInfo* player = getPlayer();
  if (player && player->isLocal()) {
    // The own ship goes by its prediction unless the server saw it move.
    if ((role && role->gameType == NetRole::GAME_PLAYBACK) || moved) serverPos = pos;
    return;
  }
  // For other players' ships, predictedStep becomes the last server step, which tick uses to bank
  // them.
  if (player) player->predictedStep = pos - serverPos;
  smoothedPos.setTarget(pos);
}

void PlayerObject::warpTo(const Vector3& pos) {
  PlayerObjectWarpToRPC m(this, pos);
  m.run();
}

// setValue jumps the smoothing to the new place instead of gliding there.
void PlayerObject::local_warpTo(const Vector3& pos) {
  serverPos = pos;
  smoothedPos.setValue(pos);
}

void PlayerObject::setHeat(float value) {
  PlayerObjectSetHeatRPC m(this, value);
  m.run();
}

// Negative values become 0; tick caps the top at 1.
void PlayerObject::local_setHeat(float value) { heatLeft = value >= 0.0f ? value : 0.0f; }

void PlayerObject::setOverheated(bool flag) {
  PlayerObjectSetOverheatedRPC m(this, flag);
  m.run();
}

void PlayerObject::local_setOverheated(bool flag) {
  bOverheated = flag ? 1 : 0;
  NetRole* role = currentRole();
  // Effects appear only on clients and only when overheating starts.
  if (!flag || !role || !role->isClient()) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  if (kit()) kit()->risingText(position, netText(TEXT_OVERHEAT), OVERHEAT_TEXT_COLOUR, OVERHEAT_TEXT_SECONDS);
  playSound(findSound("overheat"), position);
}

void PlayerObject::setWeapon(int32_t type, int32_t level) {
  PlayerObjectSetWeaponRPC m(this, type, level);
  m.run();
}

// The old weapon is ended before the new one is made.
void PlayerObject::local_setWeapon(int32_t type, int32_t level) {
  KezBase* previous = weapon.get();
  weapon.set(nullptr);
  RootObject::endHeldObject(previous);
  NetRole* role = currentRole();
  if (role && kit()) {
    ShipWeapon* w = kit()->makeWeapon(type);
    role->registerObject(w, 0);
    weapon.set(w);
    w->attachToOwner(owner.get());
    w->netActivate();
    w->setLevel(level);
  }
  // Each weapon change refills the heat, even when no weapon could be made.
  setHeat(1.0f);
}

// In every call's serialize the target comes first, then the arguments in constructor order, the
// same for writing and reading.
void PlayerObjectSetPlayerInfoRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &player);
}

void PlayerObjectSetThrustRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&amount);
  p->doFloat16(&decay);
}

void PlayerObjectSayRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&kind);
  p->doCString(&text, MAX_TEXT);
  p->doFloat16(&duration);
}

void PlayerObjectSetServerPositionRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&pos);
  p->doBool(&moved);
}

void PlayerObjectWarpToRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&pos);
}

// Shared by the heat and heat-recovery calls.
void PlayerObjectFloatRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&value);
}

void PlayerObjectSetOverheatedRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBool(&flag);
}

void PlayerObjectSetWeaponRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&type);
  p->doInt(&level);
}

bool PlayerObjectSetWeaponRPC::isValid() const {
  const ShipKit* k = ShipKit::installed;
  // Type and level are checked before execute, so local_setWeapon never sees a negative level from
  // a peer.
  return target && k && k->canMakeWeapon(type) && level >= 0;
}
