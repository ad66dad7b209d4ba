/*
 * Keeps the root of a replicated game. It writes and reads its three references and the role's
 * next network id, builds the players' node and the game controller at start, and adds or removes
 * players as connections come and go. Each frame it ticks and draws either the world or the shared
 * pause overlay, and on a client it routes typed keys into the chat line. Any change every machine
 * must see goes through a wrapper that builds a targeted RPC and runs it, and the matching local_
 * method does the work when that RPC executes. Players are the PlayerInfo children of the node
 * held by `players`, walked with firstPlayer and nextPlayer.
 */
#include "game/play/RootObject.h"

#include <utility>

#include "engine/Console.h"
#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/KezRand.h"
#include "engine/SpiralEffect.h"
#include "game/play/GameController.h"
#include "game/core/GameObject.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/HitSphere.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/ContextChatInput.h"
#include "game/play/ContextGame.h"
#include "game/play/OverlayPause.h"
#include "game/net/Client.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/net/Node.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(RootObject, "_deb7171b", KezBase);
KEZ_IMPLEMENT_CLASS(RootSetRandomSeedRPC, "_b039bfa0", RPC);
KEZ_IMPLEMENT_CLASS(RootSetSharedOverlayRPC, "_4db69849", RPC);
KEZ_IMPLEMENT_CLASS(RootCloseSharedOverlayRPC, "_86b2cdae", RPC);
KEZ_IMPLEMENT_CLASS(RootRequestCloseSharedOverlayRPC, "_b2a81177", RPC);
KEZ_IMPLEMENT_CLASS(RootAddSystemMessageRPC, "_85c86ab1", RPC);
KEZ_IMPLEMENT_CLASS(RootDestroyObjectRPC, "_125be79f", RPC);

namespace {

// Every caller needs a global role; without one the assertion fires.
NetRole* role() {
  KEZ_ASSERT(global && global->netRole);
  return global->netRole;
}

// The screen stack's closing spiral opens again (what entering an overlay
// screen does); nothing without a screen stack.
void openTransition() {
  ContextManager* screens = global ? global->contextManager : nullptr;
  if (screens && screens->fadeEffect) screens->fadeEffect->target = 0.0f;
}

bool keyDown(int32_t code) {
  KezInput* input = kez ? kez->input : nullptr;
  // Only codes 1..KEY_CODES-1 whose state byte has bit 0x80 set read as down, so an unbound key
  // (code 0), a negative code or a code past the table is always up.
  return input && code > 0 && code < KezInput::KEY_CODES && (input->keys[code] & 0x80) != 0;
}
}  // namespace

RootObject* RootObject::of(const NetRole* role) {
  // The static_cast takes the role's world root to be a RootObject.
  return role ? static_cast<RootObject*>(role->getWorldRoot()) : nullptr;
}

RootObject::~RootObject() {
  // chatInput is owned through a raw pointer and deleted here, or earlier in tick and
  // routeTypedKeys once the line finishes.
  delete chatInput;
  chatInput = nullptr;
  savegames[0].reset();
  savegames[1].reset();
}

GameController* RootObject::getGameController() const { return dynamic_cast<GameController*>(gameController.get()); }

bool RootObject::hasGameEnded() const {
  const GameController* gc = getGameController();
  return gc && gc->hasGameEnded();
}

Context* RootObject::getSharedOverlay() const { return dynamic_cast<Context*>(sharedOverlay.get()); }

WorldRoot::Targets RootObject::countTargets() const {
  Targets targets;
  const GameController* gc = getGameController();
  if (!gc) return targets;
  // Every child of enemyTargets counts as an enemy. It counts as dormant only if it is a shape
  // proxy whose shape has an owner exempt from collisions. With three children, one of them
  // exempt, the result is enemies 3 and dormant 1.
  for (KezBase* c = gc->enemyTargets.firstKezChild(); c; c = c->nextKezSibling()) {
    targets.enemies += 1;
    auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c);
    HitSphere* shape = proxy ? proxy->getShape() : nullptr;
    GameObject* owner = shape ? shape->getOwnerObject() : nullptr;
    if (owner && owner->bCollisionExempt) targets.dormant += 1;
  }
  targets.players = int32_t(gc->playerTargets.count());
  return targets;
}

std::vector<uint32_t> RootObject::playerHosts() const {
  std::vector<uint32_t> hosts;
  for (PlayerInfo* p = firstPlayer(); p; p = nextPlayer(p)) hosts.push_back(p->hostId);
  return hosts;
}

Context* RootObject::getDisplay() const {
  const GameController* gc = getGameController();
  return gc ? gc->getHud() : nullptr;
}

// ---------------------------------------------------------------- replication

void RootObject::serialize(Packet& packet) {
  KezBase::serialize(packet);
  // The write order here must match the read order below, or the references land in the wrong
  // fields.
  if (packet.mode == Packet::WRITE) {
    gameController.serialize(packet);
    players.serialize(packet);
    sharedOverlay.serialize(packet);
  } else {
    // The references are read into locals and applied only if the packet has not failed, so a bad
    // packet leaves the current references untouched.
    GameController* controller = nullptr;
    KezBase* list = nullptr;
    Context* overlay = nullptr;
    rpcDoReference(&packet, &controller);
    rpcDoReference(&packet, &list);
    rpcDoReference(&packet, &overlay);
    // A players node that names the root itself is refused; otherwise firstPlayer would walk the
    // root's own children.
    if (list == this) packet.fail();
    if (!packet.failed()) {
      gameController.set(controller);
      players.set(list);
      sharedOverlay.set(overlay);
    }
  }
  NetRole* r = role();
  int32_t next = r->nextUID;
  // The value goes through doUInt in both modes. On read, a value below 2 or above MAX_NEXT_UID
  // fails the packet and leaves nextUID unchanged.
  packet.doUInt(&next);
  if (packet.mode == Packet::READ && !packet.failed()) {
    if (next < 2 || next > NetRole::MAX_NEXT_UID) packet.fail();
    else r->nextUID = next;
  }
}

// ---------------------------------------------------------------- the game's start and its players

void RootObject::start() {
  NetRole* r = role();
  // The players' node is registered and added first. The controller is registered, constructed and
  // activated before it becomes a child.
  KezBase* node = new KezBase();
  r->registerObject(node, 0);
  players.set(node);
  netAddChild(node);

  if (r->gameType == NetRole::GAME_LOCAL && global) {
    std::unique_ptr<Packet> saved;
    // Only a local game looks for a saved game; the returned type indexes savegames, which has two
    // slots.
    if (const int type = loadSavedGame(global->profiles.getCurrentProfile(), saved); type >= 0) {
      savegames[type] = std::move(saved);
      NET_CONSOLE(true, "Found savegame type %d.", type);
    }
  }

  auto* controller = new GameController();
  r->registerObject(controller, 0);
  gameController.set(controller);
  controller->construct();
  controller->netActivate();
  netAddChild(controller);
}

int RootObject::loadSavedGame(ProfileData& profile, std::unique_ptr<Packet>& packet, std::string* told) {
  // The wave save is tried before the planet save, and the first one that yields a valid packet is
  // returned.
  for (int type : {ProfileData::SAVEGAME_WAVE, ProfileData::SAVEGAME_PLANET}) {
    std::string message;
    packet = profile.loadSavegamePacket(type, &message);
    // A signed file may still hold a game that cannot be played on.
    if (packet && !GameController::isValidSavedGame(*packet, type)) {
      NET_LOG("Invalid saved game. Discarding.");
      packet.reset();
      // The profile's message about setting the file aside replaces any message from loading it.
      message = profile.keepSavegameAside(type);
    }
    // Messages are joined with "||": with wave message A and planet message B, an empty told
    // becomes "A||B". A told that already holds text gets "||" before A too.
    if (told && !message.empty()) *told += (told->empty() ? "" : "||") + message;
    if (packet) return type;
  }
  // The last attempt left packet null, so -1 always comes with a null packet.
  return -1;
}

PlayerInfo* RootObject::firstPlayer() const {
  KezBase* list = players.get();
  for (KezBase* c = list ? list->firstKezChild() : nullptr; c; c = c->nextKezSibling())
    if (auto* p = dynamic_cast<PlayerInfo*>(c)) return p;
  return nullptr;
}

PlayerInfo* RootObject::nextPlayer(const PlayerInfo* player) {
  // Children that are not PlayerInfo are skipped; a null player gives null.
  for (KezBase* c = player ? player->nextKezSibling() : nullptr; c; c = c->nextKezSibling())
    if (auto* p = dynamic_cast<PlayerInfo*>(c)) return p;
  return nullptr;
}

int32_t RootObject::countPlayers() const {
  int32_t n = 0;
  for (PlayerInfo* p = firstPlayer(); p; p = nextPlayer(p)) ++n;
  return n;
}

PlayerInfo* RootObject::findPlayerInfoByHost(uint32_t hostId) const {
  for (PlayerInfo* p = firstPlayer(); p; p = nextPlayer(p))
    if (p->hostId == hostId) return p;
  return nullptr;
}

PlayerInfo* RootObject::findLocalPlayerInfo() const {
  KEZ_ASSERT(global->netRole->isClient());
  // The local player is the one whose hostId equals this role's hostUID.
  return findPlayerInfoByHost(global->netRole->hostUID);
}

PlayerInfo* RootObject::findSoloPlayerInfo() const {
  KEZ_ASSERT(global->netRole->gameType==NetRole::GAME_LOCAL);
  KEZ_ASSERT(countPlayers()==1);
  return firstPlayer();
}

PlayerInfo* RootObject::findRandomPlayerInfo_local() const {
  KEZ_ASSERT(!(global->netRole->bExecutesOnServer && global->netRole->bExecutesOnClient));
  int32_t n = countPlayers();
  if (n == 0) return nullptr;
  // This uses the local generator, not the role's netRandom, so machines pick differently. With n
  // = 3 and kezRand() = 7, r is 1 and the second player is returned.
  int32_t r = int32_t(kezRand() % n);
  PlayerInfo* p = firstPlayer();
  for (int32_t i = 0; i < r; ++i) p = nextPlayer(p);
  return p;
}

int32_t RootObject::getAvailablePlayerID() const {
  // Returns the lowest id no player holds: with ids 0 and 2 in use the result is 1. If every id
  // below MAX_PLAYERS is taken, it reports an error and returns -1.
  for (int32_t id = 0; id < MAX_PLAYERS; ++id) {
    bool used = false;
    for (PlayerInfo* p = firstPlayer(); p && !used; p = nextPlayer(p)) used = p->playerID == id;
    if (!used) return id;
  }
  KEZ_ERROR("No available player IDs!");
  return -1;
}

void RootObject::server_playerConnected(Node* node) {
  NetRole* r = role();
  auto* player = new PlayerInfo();
  r->registerObject(player, 0);
  // The node's UID becomes the player's hostId, which findPlayerInfoByHost and
  // server_playerDisconnected match on.
  player->construct(node->nodeUID, getAvailablePlayerID(), node->name);
  player->netActivate();
  if (KezBase* list = players.get()) list->netAddChild(player);
  // Names from peers are arguments, never formats.
  NET_CONSOLE(true, "Player '%s' joined.", node->name.c_str());
  addSystemMessage(Kez::format(netText(223).c_str(), node->name.c_str()), false);
  uint32_t seed = 0;
  // The seed is built from 32 one-bit draws, shifted in from the low end: the bits 1, 0, 1 give 5
  // after three steps. Sending it through setRandomSeed gives every machine's netRandom the same
  // seed.
  for (int i = 0; i < 32; ++i) seed = seed * 2 + uint32_t(kezRand() % 2);
  setRandomSeed(seed);
}

void RootObject::server_playerDisconnected(Node* node) {
  PlayerInfo* player = findPlayerInfoByHost(node->nodeUID);
  if (!player) {
    // Its connection ended before its player was built: nothing to take away.
    NET_CONSOLE(true, "Player '%s' left before joining the game.", node->name.c_str());
    return;
  }
  NET_CONSOLE(true, "Player '%s' left.", node->name.c_str());
  addSystemMessage(Kez::format(netText(224).c_str(), node->name.c_str()), false);
  // A registered player is destroyed on every machine through the RPC; an unregistered one is only
  // deleted here.
  if (player->isValidUID()) destroyObject(player);
  else delete player;
}

// ---------------------------------------------------------------- tick and drawing

void RootObject::tick(double time, double dt) {
  NetRole* r = role();
  if (r->isClient()) {
    // bExecutesOnServer is held at 0 while the client-only work runs.
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    // A line that finished since the last frame is removed before routing, so the chat key can
    // begin a new one.
    if (chatInput && chatInput->bFinished) {
      delete chatInput;
      chatInput = nullptr;
    }
    if (r->gameType == NetRole::GAME_LAN || r->gameType == NetRole::GAME_INTERNET) routeTypedKeys();
  }
  // The chat line ticks outside the client scope.
  if (chatInput) chatInput->tickContext(time, dt);

  if (Context* overlay = getSharedOverlay()) {
    // The world stands still while the overlay shows: only the players tick.
    if (KezBase* list = players.get()) list->tick(time, dt);
    if (r->isClient()) {
      RoleFlagScope clientSide(r->bExecutesOnServer, 0);
      overlay->tickContext(time, dt);
    }
  } else {
    KezBase::tick(time, dt);
  }

  if (r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    for (PlayerInfo* p = firstPlayer(); p; p = nextPlayer(p)) {
      // Only the first player whose last key pauses is looked at; the loop ends there even when an
      // overlay is already open.
      if (!PlayerInfo::isPauseKey(p->lastKey)) continue;
      if (!getSharedOverlay()) {
        auto* pause = new OverlayPause();
        r->registerObject(pause, 0);
        setSharedOverlay(pause);
      }
      break;
    }
  }
}

void RootObject::routeTypedKeys() {
  KezInput* input = kez ? kez->input : nullptr;
  if (!input) return;
  // Without a global the chat key is 0, which keyDown always reads as up.
  const int32_t chatKey = global ? global->configuration.keys[Configuration::KEY_CHAT] : 0;
  // A new line stays hidden until the chat key that began it is let go.
  const auto begin = [this] {
    chatInput = new ContextChatInput();
    chatInputShown = false;
  };
  const std::vector<KezInput::TypedKey>& keys = input->typedKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const KezInput::TypedKey& key = keys[i];
    // Typed into the console, or taken by another local player's line.
    if (key.owner == KezInput::KeyOwner::CONSOLE || key.owner == KezInput::KeyOwner::CHAT) continue;
    if (chatInput) {
      // Past the bound of a frame's presses too: the Return or Escape that
      // ends the line.
      input->claimTyped(i, KezInput::KeyOwner::CHAT);
      chatInput->takeKey(key);
      // Ended here: the keys after this one are not the line's.
      if (chatInput->bFinished) {
        delete chatInput;
        chatInput = nullptr;
      }
    } else if (key.code == chatKey && key.owner == KezInput::KeyOwner::GAME) {
      // The chat key is claimed before the line exists, so the key that begins a line is not also
      // typed into it.
      input->claimTyped(i, KezInput::KeyOwner::CHAT);
      begin();
    }
  }
  const bool typingElsewhere = kez->console && kez->console->bOpen;
  const bool keyboardKey = chatKey < 256;
  // Codes from 256 up belong to other devices and are never typed keys. Such a key begins a line
  // only when no line is open, the console is closed and the key went down for the game.
  if (!chatInput && !keyboardKey && !typingElsewhere && input->newlyDownForGame(chatKey)) begin();
  if (chatInput && !keyDown(chatKey)) chatInputShown = true;
}

void RootObject::render() {
  NetRole* r = role();
  if (Context* overlay = getSharedOverlay()) {
    // While the overlay is open it replaces the world. The second local player's client draws
    // neither.
    if (!r->bSecondLocalPlayer) overlay->renderContext();
  } else {
    KezBase::render();
  }
  // The chat line is drawn last, over the world or the overlay.
  if (chatInput && chatInputShown) chatInput->renderContext();
}

// ---------------------------------------------------------------- remote calls

void RootObject::setRandomSeed(uint32_t seed) {
  RootSetRandomSeedRPC m(this, seed);
  m.run();
}

// Seeds the role's shared generator, which every machine draws from in step.
void RootObject::local_setRandomSeed(uint32_t seed) { role()->netRandom.seed(seed); }

void RootObject::setSharedOverlay(Context* overlay) {
  RootSetSharedOverlayRPC m(this, overlay);
  m.run();
}

void RootObject::local_setSharedOverlay(Context* overlay) {
  NetRole* r = role();
  if (r->isClient()) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    // Only a client reopens the screen transition; the overlay reference is set on every machine.
    openTransition();
  }
  sharedOverlay.set(overlay);
}

void RootObject::netCloseSharedOverlay() {
  RootCloseSharedOverlayRPC m(this);
  m.run();
}

void RootObject::local_closeSharedOverlay() {
  NetRole* r = role();
  Context* overlay = getSharedOverlay();
  if (r->isClient()) {
    RoleFlagScope clientSide(r->bExecutesOnServer, 0);
    openTransition();
    // onExit runs on clients only, before the overlay is destroyed.
    if (overlay) overlay->onExit(true);
  }
  if (overlay) {
    // A registered overlay is destroyed on every machine through the RPC; an unregistered one is
    // only deleted here.
    if (overlay->isValidUID()) destroyObject(overlay);
    else delete overlay;
  }
  sharedOverlay.set(nullptr);
  if (r->isServer) {
    // The input that paused the game (its last key too) is dropped at the
    // players' next tick.
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    for (PlayerInfo* p = firstPlayer(); p; p = nextPlayer(p)) p->bPauseLatch = 1;
  }
}

void RootObject::closeSharedOverlay(int32_t overlayId) {
  RootRequestCloseSharedOverlayRPC m(this, overlayId);
  m.run();
}

void RootObject::local_requestCloseSharedOverlay(int32_t overlayId) {
  Context* overlay = getSharedOverlay();
  // The close happens only when the id matches the open overlay's objectUID, so a stale request
  // for a closed or replaced overlay does nothing.
  if (overlay && overlay->objectUID == overlayId) netCloseSharedOverlay();
}

void RootObject::addSystemMessage(const std::string& text, bool beep) {
  // The text is cut to MAX_TEXT (256) characters here, the same bound doCString applies on the
  // wire.
  RootAddSystemMessageRPC m(this, text.substr(0, RootAddSystemMessageRPC::MAX_TEXT), beep);
  m.run();
}

void RootObject::local_addSystemMessage(const std::string& text, bool beep) {
  NetRole* r = role();
  KEZ_ASSERT(global->netRole->isClient());
  if (beep) GameObject::playSoundFlat(GameObject::findSound("messageBeep"));
  // The static_cast takes the client role to be a Client.
  static_cast<Client*>(r)->addMessage(text);
}

void RootObject::destroyObject(KezBase* object) {
  RootDestroyObjectRPC m(this, object);
  m.run();
}

void RootObject::endHeldObject(KezBase* object) {
  NetRole* r = currentRole();
  RootObject* root = RootObject::of(r);
  // Null or unregistered objects, a missing root and the root itself are skipped, and all of these
  // are left to their owner.
  if (object && object->isValidUID() && root && object != root) root->destroyObject(object);
}

void RootObject::local_destroyObject(KezBase* object) {
  // The object is unregistered before it is deleted.
  role()->unregisterObject(object);
  delete object;
}

void RootSetRandomSeedRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The seed goes out as four bytes, least significant first, whatever the host byte order:
  // 0x12345678 is sent as 78 56 34 12. On read, the bytes are reassembled in that same order.
  uint8_t b[4] = {uint8_t(seed), uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)};
  p->doBytes(b, 4);
  seed = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void RootSetSharedOverlayRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &overlay);
}

void RootRequestCloseSharedOverlayRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&overlayId);
}

void RootAddSystemMessageRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doCString(&text, MAX_TEXT);
  p->doBool(&beep);
}

bool RootDestroyObjectRPC::isValid() const {
  // Refuses a missing target or object, an object equal to the target, and the role's world root.
  return target && object && object != target && object != global->netRole->root;
}

void RootDestroyObjectRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &object);
}
