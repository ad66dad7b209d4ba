/*
 * Keeps one player's identity, game counters and ship in step across machines, and turns the local
 * player's keyboard and mouse into input for the server. Each public setter builds a remote call
 * and runs it through runCall; the call's execute lands in the matching local_ method, which
 * changes the fields on each machine that runs it. On the owning client, tick captures input into
 * displacement, predicts the server's view from inputHistory, and on network ticks sends the
 * change since the last send. On the server, local_setInput merges every input of one tick into
 * frameMove and the press flags, and tick clears them again. Score changes cascade into extra
 * lives and bonuses, and bonuses feed points back through addScore.
 */
#include "game/play/PlayerInfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "game/play/GameController.h"
#include "game/core/GameObject.h"
#include "game/core/Global.h"
#include "game/play/PlayerObject.h"
#include "game/play/PlayCommon.h"
#include "game/play/RootObject.h"
#include "game/play/ContextGame.h"
#include "game/widgets/HUD.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/net/Node.h"
#include "game/net/RoleFlagScope.h"
#include "game/play/ShipKit.h"

KEZ_IMPLEMENT_CLASS(PlayerInfo, "_42d74159", KezBase);
KEZ_IMPLEMENT_CLASS(PlayerInfoConstructRPC, "_f61b8701", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSendInputRPC, "_dd4682b6", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetPointerRPC, "_2d0448fb", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetPingRPC, "_9527e776", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetLivesRPC, "_39dc966b", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetExtraLifeRPC, "_473fd708", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoAddScoreRPC, "_2b6a1ce1", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetScoreRPC, "_3a57db84", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoGiveBonusRPC, "_8221712e", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetFoodRPC, "_95228550", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSetMissilesRPC, "_1fd7388a", RPC);
KEZ_IMPLEMENT_CLASS(PlayerInfoSendChatMessageRPC, "_486a9aeb", RPC);

namespace {
constexpr int32_t FOOD_PER_MISSILE = 50;
constexpr int32_t MAX_MISSILES = 99;
constexpr int TEXT_FIRST_WEAPON = 403;
constexpr int TEXT_FIRST_BONUS = 410;
// With unlockable option 2 the points a player gets rise green from the ship.
constexpr uint32_t POINTS_TEXT_COLOUR = 0xFF00FF00;
constexpr double POINTS_TEXT_SECONDS = 0.75;

// Clamps a widened sum back into int32 range, so a counter pinned at INT32_MAX plus 1 stays at
// INT32_MAX instead of wrapping.
int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

ProfileData* currentProfile() { return global ? &global->profiles.getCurrentProfile() : nullptr; }

bool keyHeld(const KezInput* input, int32_t code) {
  // Codes outside 1..KEY_CODES-1 and a null input read as not held, so an unset binding of 0 never
  // indexes the key array; the high bit 0x80 of a key's state marks it down.
  return input && code > 0 && code < KezInput::KEY_CODES && (input->keys[code] & 0x80) != 0;
}

constexpr int32_t PAUSE_KEYS[] = {InputCodes::DIK_ESCAPE, InputCodes::DIK_PAUSE};

// The key a frame adds to the player's input: a pause key newly down, else
// the lowest code newly down (Pause has a high code, and a lower key going
// down in the same frame must not hide it); 0 when none. Only the game's
// presses count: a key typed into the console or a chat line is not the
// player's.
int32_t newKeyOfFrame(const KezInput* input) {
  for (int32_t code : PAUSE_KEYS)
    if (input->newlyDownForGame(code)) return code;
  return input->firstNewKey();
}

template <class Message>
void runCall(Message&& m) {
  // Every remote call in this file is built as a temporary and run through here.
  m.run();
}
}  // namespace

PlayerInfo::~PlayerInfo() {
  // The reference is cleared before the ship is ended, so the ship is no longer reachable through
  // this player while it goes.
  KezBase* s = ship.get();
  ship.set(nullptr);
  RootObject::endHeldObject(s);
}

// Null when no ship is set or the reference holds an object of another class.
PlayerObject* PlayerInfo::getShip() const { return dynamic_cast<PlayerObject*>(ship.get()); }

bool PlayerInfo::isLocal() const {
  NetRole* role = currentRole();
  // With no running role no player is local.
  return role && hostId == role->hostUID;
}

uint32_t PlayerInfo::playerID2color() const {
  static constexpr uint32_t COLOURS[4] = {0xFF0080FFu, 0xFFFF8000u, 0xFF40FF80u, 0xFFFF0080u};
  KEZ_ASSERT(playerID<4);
  // The clamp keeps an out-of-range id inside the table when the assertion is compiled out.
  return COLOURS[std::clamp(playerID, 0, 3)];
}

int32_t PlayerInfo::extraLifeStepFor(int32_t difficulty) {
  static constexpr int32_t STEPS[3] = {1000000, 3000000, 10000000};
  // Difficulties below 0 use the first step and above 2 the last.
  return STEPS[std::clamp(difficulty, 0, 2)];
}

bool PlayerInfo::isPauseKey(int32_t key) {
  return std::find(std::begin(PAUSE_KEYS), std::end(PAUSE_KEYS), key) != std::end(PAUSE_KEYS);
}

// Escape over a kept letter key gives true, a letter over a kept Escape gives false, and any key
// over a kept 0 gives true.
bool PlayerInfo::keyReplaces(int32_t key, int32_t kept) { return !kept || (isPauseKey(key) && !isPauseKey(kept)); }

// ---------------------------------------------------------------- replication

void PlayerInfo::serialize(Packet& packet) {
  KezBase::serialize(packet);
  // The id goes as four bytes, lowest first, so its value is the same on any byte order.
  uint8_t host[4] = {uint8_t(hostId), uint8_t(hostId >> 8), uint8_t(hostId >> 16), uint8_t(hostId >> 24)};
  packet.doBytes(host, 4);
  PlayerObject* s = getShip();
  rpcDoReference(&packet, &s);
  std::string n = name;
  packet.doCString(&n, MAX_NAME);
  int32_t id = playerID;
  packet.doInt(&id);
  bool out = bOut != 0;
  packet.doBool(&out);
  int32_t counters[6] = {score, lives, food, missiles, extraLifeAt, extraLifeStep};
  for (int32_t& c : counters) packet.doInt(&c);
  // Every field is read into a local first and copied only after the whole read succeeded, so a
  // short or bad packet leaves this player untouched; on write the locals already hold the current
  // values and nothing is copied back.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (id < 0 || id > MAX_PLAYER_ID) {
    packet.fail();
    return;
  }
  hostId = uint32_t(host[0]) | uint32_t(host[1]) << 8 | uint32_t(host[2]) << 16 | uint32_t(host[3]) << 24;
  ship.set(s);
  name = n;
  playerID = id;
  bOut = out ? 1 : 0;
  score = counters[0];
  lives = counters[1];
  food = counters[2];
  // A peer's missile count is held to 0..99, the same range local_setMissiles keeps.
  missiles = std::clamp(counters[3], 0, MAX_MISSILES);
  extraLifeAt = counters[4];
  extraLifeStep = counters[5];
}

// ---------------------------------------------------------------- construction

void PlayerInfo::construct(uint32_t newHostId, int32_t newPlayerID, const std::string& newName) {
  // The name is cut to MAX_NAME bytes before it is sent, matching what the receiver's isValid
  // accepts.
  runCall(PlayerInfoConstructRPC(this, newHostId, newPlayerID, newName.substr(0, MAX_NAME)));
}

void PlayerInfo::local_construct(uint32_t newHostId, int32_t newPlayerID, const std::string& newName) {
  NetRole* role = currentRole();
  KEZ_ASSERT(role);
  GameController* gc = GameController::current();
  // The first extra life lies one step away: on difficulty 1 both fields become 3,000,000.
  extraLifeAt = extraLifeStep = extraLifeStepFor(gc ? gc->getDifficulty() : 0);
  playerID = newPlayerID;
  hostId = newHostId;
  name = newName;

  // The ship is registered with the role before the reference is set and it is activated, then put
  // on the ship layer when the controller has one.
  auto* s = new PlayerObject();
  role->registerObject(s, 0);
  ship.set(s);
  s->setPlayerInfo(this);
  s->netActivate();
  if (KezBase* layer = gc ? gc->getLayer(GameController::SHIP_LAYER) : nullptr) layer->netAddChild(s);

  // Only the server loads saved progress; the counters it reads go out to the other machines
  // through the setters' remote calls.
  if (!role->isServer) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  if (RootObject* root = RootObject::of(role)) {
    for (int part = 0; part < 2; ++part)
      if (Packet* saved = root->savegames[part].get()) serializeProgress(part, saved);
  }
}

void PlayerInfoConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  uint8_t b[4] = {uint8_t(hostId), uint8_t(hostId >> 8), uint8_t(hostId >> 16), uint8_t(hostId >> 24)};
  p->doBytes(b, 4);
  // Rebuilding from the bytes is a no-op on write and the decode on read, so one body serves both
  // directions.
  hostId = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  p->doInt(&playerID);
  p->doCString(&name, PlayerInfo::MAX_NAME);
}

bool PlayerInfoConstructRPC::isValid() const {
  // A target that already has a ship is refused, so a repeated construct cannot make a second
  // ship.
  return target && !target->ship.get() && playerID >= 0 && playerID <= PlayerInfo::MAX_PLAYER_ID &&
         int(name.size()) <= PlayerInfo::MAX_NAME;
}

// ---------------------------------------------------------------- the tick

void PlayerInfo::clearReceivedInput() {
  frameMove = Vector3();
  bFirePressed = bFireReleased = bMissilePressed = bMissileReleased = 0;
  lastKey = 0;
  lastChar = 0;
  bPauseLatch = 0;
}

void PlayerInfo::tick(double time, double dt) {
  KezBase::tick(time, dt);
  NetRole* role = currentRole();
  if (!role) return;
  if (role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    GameController* gc = GameController::current();
    // A streak ends one second after its last kill; only 4 or more kills give the multi-kill
    // bonus.
    if (role->netTime > lastKillTime + 1.0) {
      // The streak is over; mines' kills make no streak.
      if (!gc || gc->mineKills == 0) {
        if (kills > 3) giveBonus(BONUS_MULTI_KILL, kills);
        if (gc) gc->waveStats.largestMultikill = std::max(gc->waveStats.largestMultikill, kills);
      }
      kills = 0;
    }
    // The pointer is sent every 10th network tick and the ping every 20th; a host whose node is
    // gone is sent a ping of 0.
    if (role->tickedThisFrame && role->tickCount % 10 == 0) setPointer(pointer);
    if (role->tickedThisFrame && role->tickCount % 20 == 0) {
      Node* node = role->findNodeByUID(hostId);
      setPing(node ? float(node->ping) : 0.0f);
    }
    // Input is cleared once a pause was latched or when no input arrived in this frame, so a held
    // button is never replayed from an old input.
    if (bPauseLatch || lastInputFrame < role->netTime) clearReceivedInput();
    return;
  }
  if (!isLocal()) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  captureInput(dt);
  updatePrediction(dt);
  if (!role->tickedThisFrame) return;
  // The history keeps at most MAX_INPUT_HISTORY records, oldest first, for updatePrediction to
  // interpolate.
  inputHistory.push_back({role->netTime, displacement});
  while (inputHistory.size() > MAX_INPUT_HISTORY) inputHistory.pop_front();
  Vector3 pointerAt;
  if (global && global->contextManager && global->contextManager->pointerLayer)
    pointerAt = global->contextManager->pointerLayer->mouseWorld;
  // Only the movement since the last send goes out; the server adds up the pieces in
  // local_setInput.
  Vector3 move = displacement - lastSentDisplacement;
  bool moved = !(displacement == lastSentDisplacement);
  sendInput(pointerAt, move, bFireHeld != 0, bMissileHeld != 0, newKey, newChar, moved);
  // Buttons and the new key are collected afresh for the next send.
  bFireHeld = bMissileHeld = 0;
  newKey = 0;
  newChar = 0;
  lastSentDisplacement = displacement;
}

void PlayerInfo::captureInput(double dt) {
  NetRole* role = currentRole();
  KezInput* input = kez ? kez->input : nullptr;
  // The second local player's controls are the entries one place after the first player's.
  const int32_t* keys = global ? global->configuration.keys : Configuration::DEFAULT_KEYS;
  const int second = role->bSecondLocalPlayer ? 1 : 0;
  auto held = [&](int control) { return keyHeld(input, keys[control + second]); };
  // With sensitivity 0 and dt 1/60 each held key adds about 34.1 to keyVelocity, and the decay
  // takes 17.07 back, so the speed grows by about 17.07 a frame up to maxKeySpeed and falls by
  // 17.07 a frame after release, stopping at 0.
  const float s = float((double(global ? global->configuration.sensitivity : 0) + 1.0) * 2048.0);
  const float push = float(s * dt);
  if (held(Configuration::KEY_LEFT)) keyVelocity.x -= push;
  if (held(Configuration::KEY_RIGHT)) keyVelocity.x += push;
  if (held(Configuration::KEY_UP)) keyVelocity.y += push;
  if (held(Configuration::KEY_DOWN)) keyVelocity.y -= push;
  const float decay = push * 0.5f;
  for (float* v : {&keyVelocity.x, &keyVelocity.y}) {
    // Decay moves toward zero and never crosses it, so a released key cannot reverse the ship.
    if (*v > 0.0f) *v = std::max(0.0f, *v - decay);
    else if (*v < 0.0f) *v = std::min(0.0f, *v + decay);
    *v = std::clamp(*v, -maxKeySpeed, maxKeySpeed);
  }
  displacement = displacement + keyVelocity * float(dt);

  RootObject* root = RootObject::of(role);
  // Keyboard movement above still applies while a chat line is open; the mouse, buttons and keys
  // below do not.
  if (!input || (root && root->chatInput)) return;
  // Mouse movement and buttons belong only to the first local player.
  if (!second) {
    displacement.x += input->mouseDelta.x;
    displacement.y += input->mouseDelta.y;
    const bool swap = global && global->configuration.swapMouseButtons;
    if (input->mouseState.rgbButtons[swap ? 1 : 0] & 0x80) bFireHeld = 1;
    if (input->mouseState.rgbButtons[swap ? 0 : 1] & 0x80) bMissileHeld = 1;
  }
  // A fire or missile key held by a press typed for a line (Return sending
  // it, say) stays out of play until it is pressed again.
  if (input->downForGame(keys[Configuration::KEY_FIRE + second])) bFireHeld = 1;
  if (input->downForGame(keys[Configuration::KEY_MISSILE + second])) bMissileHeld = 1;
  const int32_t key = newKeyOfFrame(input);
  // The first key of a send is kept unless a pause key comes after it.
  if (key && keyReplaces(key, newKey)) {
    newKey = key;
    newChar = uint8_t(input->keyToAscii(key));
  }
}

void PlayerInfo::updatePrediction(double dt) {
  NetRole* role = currentRole();
  // The server applies the input one round trip late.
  const double t = (role ? role->netTime : 0.0) - double(ping);
  previousPredicted = predicted;
  while (!inputHistory.empty() && inputHistory.front().time < t - 1.0) inputHistory.pop_front();
  if (!inputHistory.empty()) {
    if (t <= inputHistory.front().time) {
      // Before the first record or after the last, the nearest record is used as it stands.
      predicted = inputHistory.front().displacement;
    } else if (t >= inputHistory.back().time) {
      predicted = inputHistory.back().displacement;
    } else {
      size_t i = 1;
      while (inputHistory[i].time <= t) ++i;
      const InputRecord& a = inputHistory[i - 1];
      const InputRecord& b = inputHistory[i];
      float f = b.time > a.time ? float((t - a.time) / (b.time - a.time)) : 1.0f;
      // Records at 10.0 (0) and 10.1 (20) with t 10.05 give f 0.5 and a prediction of 10.
      predicted = a.displacement + (b.displacement - a.displacement) * f;
    }
  }
  predictedStep = predicted - previousPredicted;
  if (dt > 0.0 && maxKeySpeed > 0.0f) {
    // The stick is the predicted speed against maxKeySpeed: a step of 8.53 over dt 1/60 is 512 per
    // second, a full deflection of 1.0.
    stickX = std::clamp(float(predictedStep.x / dt) / maxKeySpeed, -1.0f, 1.0f);
    stickY = std::clamp(float(predictedStep.y / dt) / maxKeySpeed, -1.0f, 1.0f);
  } else {
    stickX = stickY = 0.0f;  // no time, no deflection
  }
  if (!std::isfinite(stickX)) stickX = 0.0f;
  if (!std::isfinite(stickY)) stickY = 0.0f;
}

// ---------------------------------------------------------------- input on the server

void PlayerInfo::sendInput(const Vector3& pointerAt, const Vector3& move, bool fire, bool missile, int32_t key,
                           uint8_t ch, bool moved) {
  // A move that is no number is not sent, but tick still stores the displacement as sent.
  if (!std::isfinite(move.x) || !std::isfinite(move.y)) {
    NET_LOG("Not sending an input whose move is no number.");
    return;
  }
  // A move larger than the server takes is sent as the largest it takes.
  Vector3 bounded(std::clamp(move.x, -MAX_MOVE, MAX_MOVE), std::clamp(move.y, -MAX_MOVE, MAX_MOVE), 0.0f);
  runCall(PlayerInfoSendInputRPC(this, pointerAt, bounded, fire, missile, key, ch, moved));
}

void PlayerInfo::local_setInput(const Vector3& pointerAt, const Vector3& move, bool fire, bool missile, int32_t key,
                                uint8_t ch, bool moved) {
  NetRole* role = currentRole();
  const double frame = role ? role->netTime : 0.0;
  if (frame > lastInputFrame) {
    // The first input of this network tick: what the tick's inputs carry
    // starts afresh.
    frameMove = Vector3();
    // A later network tick resets what the tick carries, while bPrevFire and bPrevMissile run on
    // across ticks so that edges are told against the latest input.
    bMoved = bFire = bMissile = 0;
    bFirePressed = bFireReleased = bMissilePressed = bMissileReleased = 0;
    lastKey = 0;
    lastChar = 0;
  }
  // Several inputs of one player can arrive in one tick (a late datagram, a
  // slow frame): their movement adds up, and the tick keeps the first key
  // (a pause key before any other) and every press any of them carried, so
  // a tap is never overwritten by the quiet input that follows it.
  pointer = pointerAt;
  frameMove = frameMove + move;
  if (keyReplaces(key, lastKey)) {
    lastKey = key;
    lastChar = ch;
  }
  bMoved |= moved ? 1 : 0;
  bFire |= fire ? 1 : 0;
  bMissile |= missile ? 1 : 0;
  // Fire on then off within one tick leaves bFire, bFirePressed and bFireReleased all set.
  bFirePressed |= fire && !bPrevFire;
  bFireReleased |= !fire && bPrevFire;
  bMissilePressed |= missile && !bPrevMissile;
  bMissileReleased |= !missile && bPrevMissile;
  bPrevFire = fire ? 1 : 0;
  bPrevMissile = missile ? 1 : 0;
  lastInputFrame = frame;
}

void PlayerInfoSendInputRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&pointer);
  p->doVector2(&move);
  p->doBool(&fire);
  p->doBool(&missile);
  p->doInt(&key);
  p->doBytes(&ch, 1);
  p->doBool(&moved);
  // An unknown key code is read as no key rather than refusing the whole input.
  if (p->mode == Packet::READ && (key < 0 || key >= PlayerInfo::KEY_CODE_COUNT)) key = 0;
}

bool PlayerInfoSendInputRPC::isValid() const {
  return target && std::isfinite(move.x) && std::isfinite(move.y) && std::fabs(move.x) <= PlayerInfo::MAX_MOVE &&
         std::fabs(move.y) <= PlayerInfo::MAX_MOVE;
}

bool PlayerInfoSendInputRPC::senderMayCall(const Node* sender) const {
  // Only the node that owns this player may send its input.
  return sender && target && sender->nodeUID == target->hostId;
}

// ---------------------------------------------------------------- counters

void PlayerInfo::setPointer(const Vector3& pointerAt) { runCall(PlayerInfoSetPointerRPC(this, pointerAt)); }

// Sent as a 16-bit float, so the ping arrives with reduced precision.
void PlayerInfo::setPing(float seconds) { runCall(PlayerInfoSetPingRPC(this, seconds)); }

void PlayerInfo::setLives(int32_t n) { runCall(PlayerInfoSetLivesRPC(this, n)); }

void PlayerInfo::local_setLives(int32_t n) {
  // Once a player is out, no lives call takes effect, and the player falls out when lives drop
  // below 1.
  if (bOut) return;
  lives = n;
  NetRole* role = currentRole();
  // Only a local game on the server keeps the profile's saved lives in step.
  if (role && role->isServer && role->gameType == NetRole::GAME_LOCAL)
    if (ProfileData* profile = currentProfile()) profile->savedLives = n;
  if (lives < 1) bOut = 1;
}

void PlayerInfo::setExtraLife(int32_t at, int32_t step) { runCall(PlayerInfoSetExtraLifeRPC(this, at, step)); }

void PlayerInfo::local_setExtraLife(int32_t at, int32_t step) {
  GameController* gc = GameController::current();
  extraLifeAt = at;
  // A step of 0 or less falls back to the current difficulty's step.
  extraLifeStep = step > 0 ? step : extraLifeStepFor(gc ? gc->getDifficulty() : 0);
}

void PlayerInfo::addScore(int32_t points) { runCall(PlayerInfoAddScoreRPC(this, points)); }

void PlayerInfo::local_addScore(int32_t points) {
  if (bOut) return;
  // The player's score and the wave's score both saturate rather than wrap.
  score = saturate(int64_t(score) + points);
  GameController* gc = GameController::current();
  if (gc) gc->waveStats.score = saturate(int64_t(gc->waveStats.score) + points);
  if (!inExtraLifeLoop) {
    inExtraLifeLoop = 1;
    // With extraLifeAt 3,000,000, step 3,000,000 and a score reaching 3,004,000, one pass moves
    // the threshold to 6,000,000, gives the extra-life bonus and adds a life. The condition reads
    // extraLifeAt again, which advances only once setExtraLife has run here; the cap bounds the
    // loop either way.
    for (int32_t n = 0; n < MAX_EXTRA_LIVES_PER_CALL && score >= extraLifeAt; ++n) {
      const int32_t step = extraLifeStep > 0 ? extraLifeStep : extraLifeStepFor(gc ? gc->getDifficulty() : 0);
      setExtraLife(saturate(int64_t(extraLifeAt) + step), step);
      giveBonus(BONUS_EXTRA_LIFE, 0);
      setLives(saturate(int64_t(lives) + 1));
    }
    inExtraLifeLoop = 0;
  }
  NetRole* role = currentRole();
  // The rising points are drawn only on a client, for gains above 0, with option 2 on, a ship and
  // a ship kit present.
  if (role && role->isClient() && points > 0) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    ProfileData* profile = currentProfile();
    PlayerObject* ship = getShip();
    const ShipKit* kit = ShipKit::installed;
    if (profile && profile->isOptionEnabled(2) && ship && kit)
      kit->risingText(ship->position, Kez::format("+%d", int(points)), POINTS_TEXT_COLOUR, POINTS_TEXT_SECONDS);
  }
}

void PlayerInfo::setScore(int32_t newScore) { runCall(PlayerInfoSetScoreRPC(this, newScore)); }

void PlayerInfo::setFood(int32_t n) { runCall(PlayerInfoSetFoodRPC(this, n)); }

void PlayerInfo::local_setFood(int32_t n) {
  food = n;
  // At 50 food the player gains a missile and a bonus, and food restarts at 0 on this machine.
  if (food < FOOD_PER_MISSILE) return;
  setMissiles(missiles + 1);
  giveBonus(BONUS_EXTRA_MISSILE, 0);
  food = 0;
}

void PlayerInfo::setMissiles(int32_t n) { runCall(PlayerInfoSetMissilesRPC(this, n)); }

// Missile counts outside 0..99 are held at the nearer end.
void PlayerInfo::local_setMissiles(int32_t n) { missiles = std::clamp(n, 0, MAX_MISSILES); }

void PlayerInfoSetPointerRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&pointer);
}

void PlayerInfoSetPingRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&seconds);
}

void PlayerInfoCounterRPC::serialize(Packet* p) {
  serializeTarget(p);
  // One shared body for lives, score, food and missiles: a target and a single int.
  p->doInt(&value);
}

void PlayerInfoSetExtraLifeRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&at);
  p->doInt(&step);
}

// ---------------------------------------------------------------- kills and bonuses

void PlayerInfo::registerKill() {
  NetRole* role = currentRole();
  // The streak is counted on every machine that runs this, but the early-bird check runs only on
  // the server.
  lastKillTime = role ? role->netTime : 0.0;
  kills += 1;
  if (!role || !role->isServer) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  GameController* gc = GameController::current();
  if (gc && gc->countedKills == 0 && gc->waveStats.flightTime < 5.0) giveBonus(BONUS_EARLY_BIRD, 0);
}

PlayerInfo::Bonus PlayerInfo::describeBonus(int32_t code, int32_t value, int32_t planet) {
  struct Row {
    uint32_t colour;
    const char* sound;
  };
  // Indexed by bonus code, so its order must match the codes 0..BONUS_COUNT-1.
  static constexpr Row ROWS[BONUS_COUNT] = {
      {0x800080FFu, "bonusBeep"}, {0x80FF0000u, "extraLife"}, {0x80FF0000u, "extraMissile"},
      {0x80FFFFFFu, "bonusBeep"}, {0x80FF8000u, "bonusBeep"}, {0x80FF8000u, "bonusBeep"},
      {0x80FF00FFu, "bonusBeep"}, {0x80808080u, "bonusBeep"}, {0x80FFFF00u, "bonusBeep"},
      {0x8000FF00u, "bonusBeep"}, {0x8000FFFFu, "bonusBeep"}, {0xC00000FFu, "bonusBeep"},
  };
  Bonus b;
  // An unknown code gives an empty bonus: no title, no points, no sound.
  if (code < 0 || code >= BONUS_COUNT) return b;
  const int64_t v = value;
  int64_t points = 0;
  switch (code) {
    case 0: points = v * 500; break;
    case 1: points = 50000; break;
    case 3: points = 100000; break;
    // Code 4 with value 2 is worth 3,000 points, code 5 with value 0 is worth 1,000, and code 10
    // on planet 3 is worth 3,000.
    case 4: points = (v + 1) * 1000; break;
    case 5: points = (v + 10) * 100; break;
    case 6: points = v * 100; break;
    case 9: points = v * 50; break;
    case 10: points = int64_t(planet) * 1000; break;
    default: break;
  }
  b.points = saturate(points);
  b.colour = ROWS[code].colour;
  b.sound = ROWS[code].sound;
  // The weapon switch is titled with the weapon's name, as the notice shows it.
  if (code == BONUS_WEAPON_SWITCH && value >= 0 && value < WEAPON_TYPES) b.title = netText(TEXT_FIRST_WEAPON + value);
  else b.title = netText(TEXT_FIRST_BONUS + code);
  // A bonus with points shows them grouped; a bonus without points shows no second line, except
  // the medals bonus, which shows the value after character 8.
  if (b.points > 0) b.line = formatNumberGrouped(b.points);
  else if (code == BONUS_MEDALS) b.line = Kez::format("(%c%d)", 8, int(value));
  return b;
}

void PlayerInfo::giveBonus(int32_t code, int32_t value) {
  // A code no bonus has, asked for by this machine's own code, is a fault of
  // the program: it stops here, loudly, before anything is sent (a peer's
  // such call is only dropped).
  if (code < 0 || code >= BONUS_COUNT) local_giveBonus(code, value);
  runCall(PlayerInfoGiveBonusRPC(this, code, value));
}

void (*PlayerInfo::bonusGiven)(PlayerInfo*, int32_t, int32_t) = nullptr;

void PlayerInfo::local_giveBonus(int32_t code, int32_t value) {
  if (code < 0 || code >= BONUS_COUNT) KEZ_ERROR("Unknown bonus");
  // The hook hears every bonus before its points are added.
  if (bonusGiven) bonusGiven(this, code, value);
  GameController* gc = GameController::current();
  Bonus b = describeBonus(code, value, gc ? gc->planet : 0);
  // The points go through addScore, so a bonus given inside the extra-life loop adds score without
  // opening a second loop.
  if (b.points > 0) addScore(b.points);
  NetRole* role = currentRole();
  // The notice and its sound appear only on the client that owns this player.
  if (!role || !role->isClient() || !isLocal()) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  // The notice goes to this machine's in-game display, which places, scrolls
  // and deletes it (the sequencer's banner layer would do neither).
  if (ContextGame* display = ContextGame::current()) display->bonusList.append(new HUD(b.title, b.line, b.colour));
  GameObject::playSoundFlat(GameObject::findSound(b.sound));
}

void PlayerInfoGiveBonusRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&code);
  p->doInt(&value);
}

// A weapon switch to a weapon without a name is shown under the bonus's own name.
bool PlayerInfoGiveBonusRPC::isValid() const {
  return target && code >= 0 && code < PlayerInfo::BONUS_COUNT;
}

// ---------------------------------------------------------------- chat

void PlayerInfo::sendChatMessage(const std::string& text) {
  // Text is cut to MAX_CHAT bytes before sending, matching what the call's serialize reads.
  runCall(PlayerInfoSendChatMessageRPC(this, text.substr(0, MAX_CHAT)));
}

void PlayerInfo::local_sendChatMessage(const std::string& text) {
  // Names and texts of players are arguments, never formats.
  NET_CONSOLE(true, "Chat message: %s", text.c_str());
  NetRole* role = currentRole();
  if (RootObject* root = RootObject::of(role))
    root->addSystemMessage(Kez::format("%s: %s", name.c_str(), text.c_str()), true);
  // The chat text also appears with the ship when the player has one.
  if (PlayerObject* s = getShip()) s->rpcSay(0, text, 0.0f);
}

void PlayerInfoSendChatMessageRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doCString(&text, PlayerInfo::MAX_CHAT);
}

bool PlayerInfoSendChatMessageRPC::senderMayCall(const Node* sender) const {
  // Only the owning node may speak for this player.
  return sender && target && sender->nodeUID == target->hostId;
}

// ---------------------------------------------------------------- saved games

void PlayerInfo::serializeProgress(int32_t part, Packet* packet) {
  if (part == 0) {
    ProfileData* profile = currentProfile();
    const bool writing = packet->mode == Packet::WRITE;
    // Writing a save also records the current lives in the profile.
    if (writing && profile) profile->savedLives = lives;
    int32_t v[6] = {score, lives, food, missiles, extraLifeAt, extraLifeStep};
    for (int32_t& n : v) packet->doInt(&n);
    if (!writing) {
      if (packet->failed()) {
        NET_LOG("The player's saved progress is cut short; the player starts afresh.");
        // A cut-short read returns before the ship's part is read.
        return;
      }
      int32_t savedLives = v[1];
      // Saved lives of 4 with a profile at 2 load as 2; a save holding 0 loads as 1.
      if (profile && profile->savedLives < savedLives) savedLives = profile->savedLives;
      // A saved game is a file from outside: a player in it is still in the game.
      setScore(v[0]);
      setLives(std::max(savedLives, 1));
      // Food is held below 50 so loading a save never turns food into a missile.
      setFood(std::clamp(v[2], 0, FOOD_PER_MISSILE - 1));
      setMissiles(v[3]);
      setExtraLife(v[4], v[5]);
    }
  }
  // The ship's part follows the player's counters in both parts.
  if (PlayerObject* s = getShip()) s->serializeProgress(part, packet);
}
