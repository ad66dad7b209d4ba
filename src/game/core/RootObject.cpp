/*
 * The root of the replicated world. It replicates the game controller, the player list, the shared
 * overlay and the role's next object id. On start it makes the players node. It turns joins and
 * leaves into system messages, and each join also gives every machine a fresh shared random seed.
 * Each remote call here is sent to peers and then also run on this machine.
 */
#include "game/core/RootObject.h"

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/core/Global.h"
#include "game/net/Client.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/net/Node.h"

KEZ_IMPLEMENT_CLASS(RootObject, "_deb7171b", KezBase);
KEZ_IMPLEMENT_CLASS(RootSetRandomSeedRPC, "_b039bfa0", RPC);
KEZ_IMPLEMENT_CLASS(RootAddSystemMessageRPC, "_85c86ab1", RPC);
KEZ_IMPLEMENT_CLASS(RootDestroyObjectRPC, "_125be79f", RPC);

namespace {
NetRole* role() {
  KEZ_ASSERT(global && global->netRole);
  return global->netRole;
}

template <class Message>
void callEverywhere(Message& m) {
  m.call();
  m.executeLocally();
}
}  // namespace

void RootObject::serialize(Packet& packet) {
  KezBase::serialize(packet);
  gameController.serialize(packet);
  players.serialize(packet);
  sharedOverlay.serialize(packet);
  NetRole* r = role();
  // The role's counter for new object ids travels with the root.
  int32_t next = r->nextUID;
  packet.doUInt(&next);
  // The value is checked only on read and only while the packet is still good, so an earlier
  // failed field never overwrites the counter.
  if (packet.mode == Packet::READ && !packet.failed()) {
    if (next < 2 || next > NetRole::MAX_NEXT_UID) packet.fail();
    else r->nextUID = next;
  }
}

void RootObject::start() {
  // A plain object is registered with the role, kept in players and added as a replicated child of
  // the root.
  KezBase* node = new KezBase();
  role()->registerObject(node, 0);
  players.set(node);
  netAddChild(node);
}

void RootObject::server_playerConnected(Node* node) {
  // TODO(game-core): create the player's PlayerInfo here, before the messages.
  NET_CONSOLE(true, "Player '%s' joined.", node->name.c_str());
  addSystemMessage(Kez::format(netText(223).c_str(), node->name.c_str()), false);
  uint32_t seed = 0;
  // Builds the 32-bit seed one bit at a time, each bit the parity of a fresh kezRand draw.
  for (int i = 0; i < 32; ++i) seed = seed * 2 + uint32_t(kezRand() % 2);
  setRandomSeed(seed);
}

void RootObject::server_playerDisconnected(Node* node) {
  // TODO(game-core): find the player's PlayerInfo and destroy it.
  NET_CONSOLE(true, "Player '%s' left.", node->name.c_str());
  addSystemMessage(Kez::format(netText(224).c_str(), node->name.c_str()), false);
}

void RootObject::setRandomSeed(uint32_t seed) {
  RootSetRandomSeedRPC m(this, seed);
  callEverywhere(m);
}

void RootObject::local_setRandomSeed(uint32_t seed) { role()->netRandom.seed(seed); }

void RootObject::addSystemMessage(const std::string& text, bool beep) {
  // The text is cut to MAX_TEXT before it is sent, matching the limit the call uses when writing
  // and reading.
  RootAddSystemMessageRPC m(this, text.substr(0, RootAddSystemMessageRPC::MAX_TEXT), beep);
  callEverywhere(m);
}

void RootObject::local_addSystemMessage(const std::string& text, bool beep) {
  NetRole* r = role();
  // Only a client keeps the message list, and the cast below relies on this.
  KEZ_ASSERT(global->netRole->isClient());
  // TODO(audio): play "messageBeep" when beep is set.
  (void)beep;
  static_cast<Client*>(r)->addMessage(text);
}

void RootObject::destroyObject(KezBase* object) {
  RootDestroyObjectRPC m(this, object);
  callEverywhere(m);
}

void RootObject::local_destroyObject(KezBase* object) {
  // The object is unregistered before it is deleted, so the role holds no pointer to freed memory.
  role()->unregisterObject(object);
  delete object;
}

void RootSetRandomSeedRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The seed travels as four bytes, lowest first, and is rebuilt in the same order; for example,
  // 0x01020304 travels as 04 03 02 01.
  uint8_t b[4] = {uint8_t(seed), uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)};
  p->doBytes(b, 4);
  seed = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void RootAddSystemMessageRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doCString(&text, MAX_TEXT);
  p->doBool(&beep);
}

bool RootDestroyObjectRPC::isValid() const {
  // The call is refused without a target or an object, or when the object is the root itself or
  // the role's root.
  return target && object && object != target && object != global->netRole->root;
}

void RootDestroyObjectRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &object);
}
