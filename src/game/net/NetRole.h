#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/KezBase.h"
#include "game/net/NetHost.h"
#include "game/net/NetRandom.h"
#include "game/net/Packet.h"

class FontQuad;
class NetPlayback;
class NetRecorder;
class RPC;
class WorldRoot;

// The replication layer, common base of Server and Client: the map from network
// id to replicated object, the hand-out of network ids, the four payload
// commands, the network tick and the execution flags that remote calls and the
// shared generator consult. While a role is ticked or drawn, NetRole::current()
// is that role.
//
// A message is a plain run of commands, each a 2-bit code and its fields:
//   0 SPAWNOBJ   class id (uint)                    a new object, next id
//   1 SPAWNNAMED class id (uint), network id (uint) a new object with that id
//   2 COPYOBJ    network id (uint), the object's replication serialise
//   3 RPC        class id (uint), the message's serialize
// Ids are not sent for new objects: server and clients register the same
// objects in the same order from the same next id.
//
// Nothing a peer sends ends the process: a command naming a class out of
// range, without a factory or of the wrong kind, a live or non-positive id, a
// second root, an unknown id, a reference of the wrong class, a call the
// sender may not make or a read past the end drops the rest of the message. A
// server takes only remote calls from its clients.
class NetRole : public KezBase, public NetHost {
 public:
  enum GameType { GAME_LOCAL = 0, GAME_TWO_PLAYERS = 1, GAME_LAN = 2, GAME_INTERNET = 3, GAME_PLAYBACK = 4 };
  enum Command { SPAWNOBJ = 0, SPAWNNAMED = 1, COPYOBJ = 2, RPCCALL = 3 };
  static constexpr int RPCCOUNT = 1024;
  static constexpr int OUTGOING_SIZE = 65536;
  // The bit of the engine's debug level that shows the debug overlay.
  static constexpr int32_t DEBUG_DUMP = 512;
  // The highest next id a peer may hand a client (leaves ample room to count on).
  static constexpr int32_t MAX_NEXT_UID = 0x3FFFFFFF;

  NetRole(int gameType, bool isServer);
  ~NetRole() override;

  // The network tick (at most one per frame, every tickInterval of the role's
  // clock): receive and execute, then tick the world, then send what it made.
  // The time argument is not used; dt is the frame's scaled duration.
  void tick(double time, double dt) override;
  // Draws the world while bDrawWorld is set.
  void render() override;

  void processPacket(Packet* p) override;
  void flush() override { sendOutgoing(); }
  // Executes one command; a malformed one fails the packet (the rest of the
  // message is dropped).
  virtual void processCommand(Packet* p, int code);
  // The debug overlay, while the engine's debug level has DEBUG_DUMP set:
  // lines of text from debugTextPos down (the world's targets and players,
  // the connection's totals, the object map, this second's commands, the
  // peers with their queues, the last tick's calls) and three graphs of the
  // connection's traffic per second.
  virtual void dumpDebug();

  // Gives `o` the id `uid`, or the next id when uid <= 0; on a server outside
  // code the clients run, announces it with SPAWNOBJ.
  void registerObject(KezBase* o, int32_t uid);
  void unregisterObject(KezBase* o);
  // The object of an id the role's own code knows exists; fatal otherwise.
  KezBase* findObject(int32_t uid) const;
  // The object of an id, or null.
  KezBase* lookupObject(int32_t uid) const;
  size_t objectCount() const { return objectMap.size(); }
  // The ids of every registered object, ascending.
  std::vector<int32_t> sortedIds() const;

  void sendSpawn(KezBase* o, Packet* p);
  void sendSpawnNamed(KezBase* o, Packet* p);
  void sendCopy(KezBase* o, Packet* p);
  void sendRPC(RPC* r, Packet* p);
  // Every registered object: SPAWNNAMED for each id in ascending order, then
  // COPYOBJ for each in the same order.
  void sendAllObjects(Packet* p);
  void sendOutgoing();
  void resetOutgoing() { outgoing.rewind(); }

  void startPlayback(const std::string& fileName);
  std::string getQuitReasonText() const;
  bool isClient() const { return !isServer; }
  // The world's root (network id 1), or null before there is one.
  WorldRoot* getWorldRoot() const;

  uint8_t bExecutesOnServer = 0;
  uint8_t bExecutesOnClient = 0;
  KezBase* root = nullptr;
  NetRandom netRandom;
  int32_t nextUID = 0;
  uint8_t bDrawWorld = 0;
  uint8_t bSecondLocalPlayer = 0;
  int32_t quitReason = 0;
  float debugTextPos[3] = {0, 0, 0};
  NetRecorder* recorder = nullptr;
  NetPlayback* netPlayback = nullptr;
  Packet outgoing{OUTGOING_SIZE};
  uint8_t tickedThisFrame = 0;
  int32_t tickCount = 0;
  double netTime = 0;
  double netDt = 0;
  double nextTick = 0;
  double tickInterval = 0.05;
  uint32_t rpcCount[RPCCOUNT] = {};
  uint32_t rpcCountLast[RPCCOUNT] = {};
  // Received commands that passed their checks and went on to act (an
  // object made, a copy read in, a call run): while it stays the same, every
  // message since was refused before it touched anything, and the role holds
  // the world it had.
  uint32_t commandsTaken = 0;

  // The role whose tick or draw is running (a role's constructor also makes
  // itself current until its first tick ends); null at other times.
  static NetRole* current() { return active; }
  static inline NetRole* active = nullptr;

  // Whether a key is held now, by input code; the roles read F2, F3, F11 and
  // Ctrl+Alt through it. The engine's keyboard, where there is one;
  // without an engine nothing is held.
  static bool (*keyHeld)(int code);
  // Whether a key is held now by a press of the game's: not one typed into
  // the console or a chat line, nor one a stalled program could not keep
  // (KezInput::downForGame). Ctrl+Alt+X's X is read through it.
  static bool (*keyHeldForGame)(int code);
  // The font of the debug overlay (the first of the game's fonts), installed
  // by the game; while it is unset or gives null the overlay writes no text.
  static inline FontQuad* (*debugFont)() = nullptr;

 protected:
  // The registered class of a command's class id, or null when the id is out
  // of range, has no factory, or is not of kind `base`.
  static ClassInfo* commandClass(int32_t classId, const ClassInfo* base);
  void countCommand(int code);

  std::unordered_map<int32_t, KezBase*> objectMap;
};
