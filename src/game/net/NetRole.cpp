/*
 * Implements the replication layer. Ids are handed out and looked up through objectMap. The send
 * methods append commands, each led by a 2-bit code, to the outgoing packet or to a given one.
 * processPacket decodes incoming commands through processCommand and stops at the first failure.
 * tick runs the fixed-rate network step: one playback record or a poll of the connection, then the
 * world's tick, then a flush of what it queued. active is set by the constructor and around tick,
 * render and dumpDebug, and Packet::findObject resolves ids against it.
 */
#include "game/net/NetRole.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/KezRand.h"
#include "engine/RuntimeClassManager.h"
#include "game/net/AdoptionJournal.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/NetConnection.h"
#include "game/net/NetLog.h"
#include "game/net/NetPlayback.h"
#include "game/net/NetText.h"
#include "game/net/Node.h"
#include "game/net/RPC.h"
#include "game/net/WorldRoot.h"

bool (*NetRole::keyHeld)(int) = [](int code) {
  const KezInput* input = kez ? kez->input : nullptr;
  // A key counts as held while bit 0x80 of its entry is set; codes outside [0, KEY_CODES), or no
  // engine or input, read as not held.
  return input && code >= 0 && code < KezInput::KEY_CODES && (input->keys[code] & 0x80) != 0;
};

bool (*NetRole::keyHeldForGame)(int) = [](int code) {
  const KezInput* input = kez ? kez->input : nullptr;
  return input && input->downForGame(code);
};

namespace {
KezBase* findInCurrentRole(int id) {
  // Installed as Packet::findObject, so ids read from packets resolve in whichever role is
  // current, and to null while none is.
  return NetRole::active ? NetRole::active->lookupObject(id) : nullptr;
}
}  // namespace

NetRole::NetRole(int type, bool server) : NetHost(type, server) {
  // Counting starts at kezRand() % 256 + 2 rather than at 1, the id a client treats as the world
  // root in registerObject.
  nextUID = kezRand() % 256 + 2;
  outgoing.mode = Packet::WRITE;
  outgoing.rewind();
  // Class ids index rpcCount and rpcCountLast, so every registered class id must stay below
  // RPCCOUNT.
  KEZ_ASSERT(RuntimeClassManager::getInstance()->classArray.size()<RPCCOUNT);
  Packet::findObject = &findInCurrentRole;
  installObjectNetwork();
  // The role is current from construction, so code run before its first tick finds it through
  // current().
  active = this;
}

NetRole::~NetRole() {
  // The world goes with the role, deleted here rather than sent anywhere: no
  // role is current while it goes, and every object is unregistered first.
  NetRole* previous = active;
  active = nullptr;
  std::vector<KezBase*> detached;
  for (auto& entry : objectMap) {
    entry.second->objectUID = -1;
    // Registered objects outside any tree (spawned, never linked) would leak.
    if (!entry.second->parent) detached.push_back(entry.second);
  }
  // The map and root are cleared before the tree goes; objects with a parent are deleted with the
  // tree, and the detached ones are deleted afterwards.
  objectMap.clear();
  root = nullptr;
  KezBase::deleteChildren();
  for (KezBase* o : detached) delete o;
  delete recorder;
  delete netPlayback;
  // A different role that was current stays current; only a pointer to this one is cleared.
  active = previous == this ? nullptr : previous;
}

WorldRoot* NetRole::getWorldRoot() const { return static_cast<WorldRoot*>(root); }

// ---------------------------------------------------------------- ids

void NetRole::registerObject(KezBase* o, int32_t uid) {
  // An object registers once; registering it again without unregisterObject asserts.
  KEZ_ASSERT(!o->isValidUID());
  if (uid > 0) {
    // A positive uid is used as given; for SPAWNNAMED, processCommand has already refused
    // non-positive and live ids.
    o->objectUID = uid;
  } else {
    // Live ids are never handed out again, even after a peer moved nextUID.
    while (objectMap.count(nextUID)) ++nextUID;
    // With ids 5 and 6 live and nextUID at 5, the loop stops at 7, which is handed out, and
    // nextUID becomes 8.
    o->objectUID = nextUID++;
  }
  objectMap[o->objectUID] = o;
  if (isServer) {
    // Objects made in code the clients also run are made alike everywhere, in the same order, so
    // they need no message.
    if (!bExecutesOnClient) sendSpawn(o, nullptr);
  } else if (uid == 1) {
    // On a client id 1 is the world root: it is kept in root and appended as the role's child.
    root = o;
    append(o);
  }
}

void NetRole::unregisterObject(KezBase* o) {
  if (!o) return;
  KEZ_ASSERT(o->isValidUID());
  objectMap.erase(o->objectUID);
  o->objectUID = -1;
}

KezBase* NetRole::lookupObject(int32_t uid) const {
  auto it = objectMap.find(uid);
  return it == objectMap.end() ? nullptr : it->second;
}

KezBase* NetRole::findObject(int32_t uid) const {
  KezBase* o = lookupObject(uid);
  // A missing id is fatal through ErrorManager::fail; ids from peers go through lookupObject
  // instead.
  if (!o) ErrorManager::fail(KEZ_METHOD, "game\\NetRole", __LINE__, Kez::format("Could not find object ID %d", uid));
  return o;
}

// ---------------------------------------------------------------- writing commands

void NetRole::countCommand(int code) {
  // Counted into the connection's current second, which the overlay shows; without a connection
  // nothing is counted.
  if (connection) connection->currentStats()->commandsSent[code] += 1;
}

void NetRole::sendSpawn(KezBase* o, Packet* p) {
  if (!p) p = &outgoing;
  countCommand(SPAWNOBJ);
  uint8_t code = SPAWNOBJ;
  // Two bits hold the four codes 0 to 3.
  p->doBits(&code, 2);
  int32_t classId = o->getClassInfo()->classId;
  // No id is sent; the receiver takes its own next id, which matches only while both sides
  // registered the same objects in the same order.
  p->doUInt(&classId);
}

void NetRole::sendSpawnNamed(KezBase* o, Packet* p) {
  if (!p) p = &outgoing;
  countCommand(SPAWNNAMED);
  uint8_t code = SPAWNNAMED;
  p->doBits(&code, 2);
  int32_t classId = o->getClassInfo()->classId;
  p->doUInt(&classId);
  int32_t uid = o->objectUID;
  p->doUInt(&uid);
}

void NetRole::sendCopy(KezBase* o, Packet* p) {
  if (!p) p = &outgoing;
  countCommand(COPYOBJ);
  uint8_t code = COPYOBJ;
  p->doBits(&code, 2);
  int32_t uid = o->objectUID;
  p->doUInt(&uid);
  // The object's own serialize writes its state after the id, and the receiver reads it back with
  // the same method.
  o->serialize(*p);
}

void NetRole::sendRPC(RPC* r, Packet* p) {
  if (!p) p = &outgoing;
  countCommand(RPCCALL);
  uint8_t code = RPCCALL;
  p->doBits(&code, 2);
  int32_t classId = r->getClassInfo()->classId;
  p->doUInt(&classId);
  r->serialize(p);
  // Only ids inside rpcCount are counted; a call outside that range is still sent.
  if (classId >= 0 && classId < RPCCOUNT) rpcCount[classId] += 1;
}

std::vector<int32_t> NetRole::sortedIds() const {
  std::vector<int32_t> ids;
  ids.reserve(objectMap.size());
  for (const auto& entry : objectMap) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void NetRole::sendAllObjects(Packet* p) {
  // Sorted because unordered_map order is unspecified. Every SPAWNNAMED goes before any COPYOBJ,
  // so a copy that names another object finds it already made.
  const std::vector<int32_t> ids = sortedIds();
  for (int32_t id : ids) sendSpawnNamed(findObject(id), p);
  for (int32_t id : ids) sendCopy(findObject(id), p);
}

void NetRole::sendOutgoing() {
  // Without a connection the queued commands are dropped; the rewind starts the buffer over either
  // way.
  if (connection) sendToAll(&outgoing);
  outgoing.rewind();
}

// ---------------------------------------------------------------- executing commands

ClassInfo* NetRole::commandClass(int32_t classId, const ClassInfo* base) {
  ClassInfo* info = RuntimeClassManager::getInstance()->getClass(classId);
  // This keeps a peer from making a spawn command build a remote call, or a call command build a
  // plain object.
  if (!info || !info->factory || !info->isKindOf(base)) return nullptr;
  return info;
}

void NetRole::processPacket(Packet* p) {
  // Packets are recorded before decoding, so a recording holds messages as received, malformed
  // ones included.
  if (recorder) recorder->record(p);
  while (p->tell() < p->size() && !p->failed()) {
    uint8_t code = 0;
    p->doBits(&code, 2);
    // A code cut off at the end of the data is not run.
    if (p->failed()) break;
    processCommand(p, code);
  }
  if (p->failed()) {
    NET_LOG("Dropping a malformed message (%d bytes, stopped at %d).", p->size(), p->tell());
    if (connection) connection->currentStats()->dropped += 1;
  }
}

void NetRole::processCommand(Packet* p, int code) {
  // A server takes nothing from its clients but remote calls.
  if (isServer && code != RPCCALL) {
    p->fail();
    return;
  }
  switch (code) {
    case SPAWNOBJ:
    case SPAWNNAMED: {
      int32_t classId = 0, uid = 0;
      p->doUInt(&classId);
      if (code == SPAWNNAMED) p->doUInt(&uid);
      ClassInfo* info = commandClass(classId, &KezBase::classInfo);
      // Example: SPAWNOBJ of the root class leaves uid at 0; (0 == 1) is false while the kind test
      // is true, so the command fails.
      if (p->failed() || !info || (code == SPAWNNAMED && (uid <= 0 || objectMap.count(uid))) ||
          // The one root of the world is id 1, and id 1 is a root.
          (uid == 1) != (WorldRoot::rootClass && info->isKindOf(WorldRoot::rootClass)) || (uid == 1 && root)) {
        p->fail();
        return;
      }
      commandsTaken += 1;
      RuntimeObject* made = info->create();
      KezBase* o = dynamic_cast<KezBase*>(made);
      if (!o) {
        delete made;
        p->fail();
        return;
      }
      // For SPAWNOBJ uid is 0, so registerObject hands out the next id, as the sender's side did.
      registerObject(o, uid);
      return;
    }
    case COPYOBJ: {
      int32_t uid = 0;
      p->doUInt(&uid);
      KezBase* o = p->failed() ? nullptr : lookupObject(uid);
      if (!o) {
        p->fail();
        return;
      }
      commandsTaken += 1;
      // A copy that fails half-way would leave the object half overwritten
      // (failed reads give zeros) and objects it named moved into its child
      // list: its state before the copy is put back, and every object moved
      // (by the copy or by reading that state back) returns to its place.
      AdoptionJournal moved;
      Packet before(256);
      o->serialize(before);
      o->serialize(*p);
      if (!p->failed()) {
        // Only a copy that read cleanly reaches netPostReplicate.
        o->netPostReplicate();
        return;
      }
      // The saved bytes are read back through a new packet that restore owns and frees on return.
      std::unique_ptr<Packet> restore(Packet::fromBytes(before.buffer, before.size()));
      o->serialize(*restore);
      moved.undo();
      return;
    }
    case RPCCALL: {
      int32_t classId = 0;
      p->doUInt(&classId);
      ClassInfo* info = p->failed() ? nullptr : commandClass(classId, &RPC::classInfo);
      RuntimeObject* made = info ? info->create() : nullptr;
      RPC* message = dynamic_cast<RPC*>(made);
      if (!message) {
        delete made;
        p->fail();
        return;
      }
      // The call's own serialize reads its arguments before isValid and the sender checks look at
      // them.
      message->serialize(p);
      bool allowed = !p->failed() && message->isValid();
      // A server runs only what its clients may start, and a call that acts
      // for a player only from the peer that owns that player.
      if (allowed && isServer) allowed = message->clientMayCall && message->senderMayCall(p->node);
      if (allowed) {
        commandsTaken += 1;
        // A client runs any valid call; a server runs only those that passed the sender checks.
        // The message is deleted after either outcome.
        message->executeLocally();
      } else {
        p->fail();
      }
      delete message;
      return;
    }
  }
  // Codes with no case fail the packet.
  p->fail();
}

// ---------------------------------------------------------------- the tick

void NetRole::tick(double, double dt) {
  // The role is current for the whole tick, so executed commands and the world's tick find it
  // through current().
  active = this;
  netDt = dt;
  netTime += netDt;
  tickedThisFrame = 0;
  if (netTime >= nextTick) {
    // nextTick counts from this tick's time, so a long frame gives one tick, not a burst: with
    // tickInterval 0.05, a tick at 1.00 sets nextTick to 1.05, and a 0.2 s frame reaching 1.20
    // ticks once and sets 1.25.
    nextTick = netTime + tickInterval;
    tickCount += 1;
    tickedThisFrame = 1;
    if (netPlayback) {
      // At most one recorded message per tick; nextPacket hands the packet over, so it is deleted
      // here.
      if (Packet* p = netPlayback->nextPacket()) {
        processPacket(p);
        delete p;
      }
      if (netPlayback->ended()) quitReason = 4;
    } else if (connection) {
      poll();
    }
  }
  // The world ticks every frame, with or without a network tick.
  KezBase::tick(netTime, netDt);
  if (tickedThisFrame) {
    // Only frames with a network tick send; commands queued on other frames wait for the next one.
    flush();
    // Whole-array copies: a loop over the 1024 counters was a tenth of a
    // client's frame in the instrumented builds.
    std::memcpy(rpcCountLast, rpcCount, sizeof rpcCount);
    // rpcCountLast then holds the calls sent during the last network tick, which dumpDebug lists.
    std::memset(rpcCount, 0, sizeof rpcCount);
  }
  active = nullptr;
}

void NetRole::render() {
  // While bDrawWorld is clear, active is not touched either.
  if (!bDrawWorld) return;
  active = this;
  KezBase::render();
  active = nullptr;
}

void NetRole::dumpDebug() {
  if (!kez || !(kez->debugLevel & DEBUG_DUMP)) return;
  // Whichever role was current is put back at the end, where tick and render leave none.
  NetRole* previous = active;
  active = this;
  FontQuad* font = debugFont ? debugFont() : nullptr;
  const float x = debugTextPos[0], z = debugTextPos[2];
  float y = debugTextPos[1];
  // Each line stands `step` below the one before (the first below the origin).
  auto line = [&](float step, const std::string& text) {
    y -= step;
    if (font) font->drawTextAt(x, y, z, 0xFFFFFFFF, FontQuad::NO_CACHE, text.c_str());
  };
  const WorldRoot* world = getWorldRoot();
  const WorldRoot::Targets targets = world ? world->countTargets() : WorldRoot::Targets();
  line(20, Kez::format("hostUID: %08x", hostUID));
  line(20, Kez::format("enemyTargets: %d (%d dormant)", targets.enemies, targets.dormant));
  line(10, Kez::format("playerTargets: %d", targets.players));
  line(20, "--- PLAYERINFO ---");
  y -= 10;
  if (world)
    for (uint32_t host : world->playerHosts()) line(10, Kez::format("ownerHost=%08x ", host));

  const NetStats totals = connection ? connection->getTotals() : NetStats();
  line(20, "STATS (in/out)");
  line(10, Kez::format("packets: %8d %8d", totals.packetsIn, totals.packetsOut));
  line(10, Kez::format("bytes:   %8d %8d", totals.bytesIn, totals.bytesOut));
  line(10, Kez::format("resendRequests: %d", totals.resendRequests));
  line(10, Kez::format("resends: %d", totals.resends));
  line(10, Kez::format("outOfOrder: %d", totals.outOfOrder));
  line(20, Kez::format("STATE: %d", state));
  line(20, Kez::format(isServer ? "--- SERVER objectMap (%d) ---" : "--- CLIENT objectMap (%d) ---",
                       int(objectMap.size())));

  // This second's record, unlike the running totals above.
  const NetStats second = connection ? *connection->currentStats() : NetStats();
  line(20, "--- PACKET CONTENTS ---");
  line(10, Kez::format("SPAWNOBJ: %d ", second.commandsSent[SPAWNOBJ]));
  line(10, Kez::format("SPAWNNAMED: %d ", second.commandsSent[SPAWNNAMED]));
  line(10, Kez::format("COPYOBJ: %d ", second.commandsSent[COPYOBJ]));
  line(10, Kez::format("RPC: %d ", second.commandsSent[RPCCALL]));

  line(20, Kez::format("--- %d NODES ---", getNodeCount()));
  for (const auto& node : nodes) {
    line(10, Kez::format("nodeUID: %08x (%s) ping: %.3lf", node->nodeUID, node->address.toString().c_str(),
                         node->ping));
    line(10, Kez::format("  -- sequenceIn %d", node->sequenceIn));
    line(10, Kez::format("  -- outQunacked %d", int(node->outQunacked.size())));
    line(10, Kez::format("  -- inQarrived %d", int(node->inQarrived.size())));
    line(10, Kez::format("  -- inQcontiguous %d", int(node->inQcontiguous.size())));
  }
  line(10, Kez::format("  -- inQready %d", int(inQready.size())));

  line(20, "OUTGOING RPCs");
  const RuntimeClassManager* classes = RuntimeClassManager::getInstance();
  for (int32_t id = 0; id < RPCCOUNT; ++id) {
    if (rpcCountLast[id] == 0) continue;
    const ClassInfo* info = classes->getClass(id);
    line(10, Kez::format("%d x %s", int(rpcCountLast[id]), info ? info->name.c_str() : "?"));
  }

  if (connection) {
    static constexpr struct {
      int32_t NetStats::*counter;
      const char* label;
    } GRAPHS[3] = {
        {&NetStats::bytesIn, "bytes in"}, {&NetStats::bytesOut, "bytes out"}, {&NetStats::resends, "resends"}};
    for (int i = 0; i < 3; ++i) {
      // Graph i starts 100 units right of the previous one and is 98 wide; the second spans x +
      // 100 to x + 198.
      const float left = x + 100.0f * float(i);
      connection->drawStats(GRAPHS[i].counter, GRAPHS[i].label, {left, -250.0f, left + 98.0f, -298.0f}, font);
    }
  }
  active = previous;
}

void NetRole::startPlayback(const std::string& fileName) {
  KEZ_ASSERT(netPlayback==NULL);
  netPlayback = new NetPlayback(fileName);
  // When the header matches, hostUID becomes the recording machine's id.
  netPlayback->playbackHeader(&hostUID);
}

std::string NetRole::getQuitReasonText() const {
  switch (quitReason) {
    case 1: return netText(216);
    case 2: return netText(215);
    case 3: return netText(217);
    case 4: return netText(218);
    case 5: return netText(219);
  }
  // Every other quitReason, 0 included, gets this text.
  return netText(220);
}
