#pragma once
// A small replicated world for the replication tests, the fuzz target and the
// benchmark: classes registered under names beginning with '~' (so the game's
// class ids stay as they are), a scripted server, an in-process harness of a
// server and clients on the emulation queue, and a hash of a role's world.
#include <arpa/inet.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/KezNetwork.h"
#include "game/core/Global.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetRole.h"
#include "game/net/Node.h"
#include "game/net/RPC.h"
#include "game/net/Server.h"

// A world object with a value and a position.
class TestThing : public KezBase {
  KEZ_DECLARE_CLASS(TestThing)
 public:
  // Child list, state, pending state, value, x.
  void serialize(Packet& p) override;
  void netPostReplicate() override { ++activations; }
  // Flag word 3.
  void setValue(int32_t v);
  void local_setValue(int32_t v) { value = v; }

  int32_t value = 0;
  float x = 0;
  int activations = 0;
};

// A player record: the peer that owns it, and the input it last sent.
class TestPlayer : public KezBase {
  KEZ_DECLARE_CLASS(TestPlayer)
 public:
  void serialize(Packet& p) override;
  // Flag word 5: sent by the owning client, runs on the server, which then
  // forces the player's state to the input on every machine.
  void sendInput(int32_t v);
  void local_sendInput(int32_t v);

  uint32_t ownerHost = 0;
};

// The scripted part of the world: on the server, every network tick makes one
// step, a call that runs on every machine and changes the world with draws of
// the shared generator; every fifth tick it also spawns a thing from the
// server alone. Each machine reports its world hash after every step.
class TestWorld : public KezBase {
  KEZ_DECLARE_CLASS(TestWorld)
 public:
  void tick(double time, double dt) override;
  void serialize(Packet& p) override;
  // Flag word 3.
  void step(int32_t n);
  void local_step(int32_t n);
  void addPlayer(uint32_t owner);
  void local_addPlayer(uint32_t owner);

  int32_t steps = 0;
  // Server only: whether the tick runs the script.
  static inline bool scriptEnabled = true;
  // Called on each machine after each step with the role, the step and the hash.
  static inline std::function<void(NetRole*, int32_t, uint64_t)> onStep;
};

// Records on which role a test call ran.
struct CallLog {
  NetRole* role;
  uint32_t flagWord;
};
std::vector<CallLog>& testCallLog();
// A call with the given flag word on a TestThing; its body logs the role.
void makeTestCall(uint32_t flagWord, TestThing* target);

// A server that gives each joining peer a TestPlayer and keeps a TestWorld.
class TestServer : public Server {
 public:
  using Server::Server;
  void startWorld();
  void onConnected(Node* peer) override;
  TestWorld* world = nullptr;
};

// The world of a role: hashes the replicated tree below the root (class,
// id, own serialise of each object, order of children) and the next id.
uint64_t worldHash(NetRole* role);
// Runs fn with the role current, then restores the previous current role.
void withRole(NetRole* role, const std::function<void()>& fn);
TestWorld* findTestWorld(NetRole* role);

// A server and clients in one process on the emulation queue, with a driven
// clock. Frames of 0.06 s: every frame is a network tick of every role.
struct ReplHarness {
  // With `keepGlobal` the application object (and the engine it holds) that
  // is current when the harness is made outlives it; otherwise the harness
  // deletes the application object when it ends.
  explicit ReplHarness(bool keepGlobal = false);
  ~ReplHarness();
  Client* addClient();
  void frame(double dt = 0.06);
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  bool allEqual();

  double time = 0;
  bool keepsGlobal = false;
  KezNetwork emu;
  std::unique_ptr<TestServer> server;
  std::vector<std::unique_ptr<Client>> clients;
};

// A harness with one client joined and a TestThing in the world on both
// (onServer, and its copy onClient), the scripted steps stopped: only what a
// test sends changes the world. Finalises the registry first, as class ids
// are fixed before the roles exist.
struct ReplJoined {
  ReplJoined();
  struct FinalizedRegistry {
    FinalizedRegistry();
  } finalized;
  ReplHarness h;
  Client* client = nullptr;
  TestThing* onServer = nullptr;
  TestThing* onClient = nullptr;
};

// The driven clock of the network layer for the harness.
double& replClock();
