// Replication and roles: the shared generator, remote calls by flag word, a
// server with two clients (one joining late) in step, hostile commands, and
// recording and playback.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/KezBasePointer.h"
#include "game/net/MessageLines.h"
#include "engine/RuntimeClassManager.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/NetLog.h"
#include "game/net/NetPlayback.h"
#include "support/ChildRole.h"
#include "support/FreshChild.h"
#include "support/NetTestKit.h"
#include "support/ReplDriver.h"
#include "support/ReplTestWorld.h"
#include "support/TempDir.h"

namespace {

// The tempered MT19937 output of a state word, inverted: the state word that
// makes the generator deliver `word` next.
uint32_t untemper(uint32_t y) {
  // Undoes the tempering steps in reverse order: a right shift of 18 is its own inverse because
  // 2×18 ≥ 32, and so is the masked left shift of 15.
  y ^= y >> 18;
  y ^= (y << 15) & 0xEFC60000u;
  uint32_t t = y;
  // Undoing the masked left shift of 7 takes repeated passes: each pass recovers 7 more low bits,
  // so five passes cover all 32.
  for (int i = 0; i < 5; ++i) t = y ^ ((t << 7) & 0x9D2C5680u);
  y = t;
  t = y;
  // The right shift of 11 is undone the same way: three passes recover 33 ≥ 32 bits, counted from
  // the top.
  for (int i = 0; i < 3; ++i) t = y ^ (t >> 11);
  return t;
}

// A role current with both execution flags set, as inside a flag-3 call.
struct SharedExecution {
  // The global is created only if none exists yet. The new role is then installed as the current
  // one, with both flags set so that the generator's checks pass.
  SharedExecution() {
    if (!global) global = new Global();
    role = std::make_unique<Client>(NetRole::GAME_LOCAL);
    global->netRole = role.get();
    role->bExecutesOnServer = role->bExecutesOnClient = 1;
  }
  ~SharedExecution() {
    // The role is released before the global is deleted, so the global's pointer to it is no
    // longer used once the role is gone.
    role.reset();
    delete global;
    global = nullptr;
  }
  std::unique_ptr<Client> role;
};

// Linear search of the registered classes by name; -1 when no class has that name, which callers
// check with ASSERT_GE before using the id.
int32_t classIdOf(const char* name) {
  for (ClassInfo* c : RuntimeClassManager::getInstance()->classArray)
    if (c->name == name) return c->classId;
  return -1;
}

// Commands as a peer would write them.
struct Writer {
  // Writes at the bit level, as the role's own reader does, so malformed input can be built field
  // by field.
  Packet p{256};
  Writer& code(uint8_t c) {
    // A command code takes two bits, so only the codes 0 to 3 can be written.
    p.doBits(&c, 2);
    return *this;
  }
  Writer& uint(int32_t v) {
    p.doUInt(&v);
    return *this;
  }
  Writer& sint(int32_t v) {
    p.doInt(&v);
    return *this;
  }
  Writer& flag(bool b) {
    p.doBool(&b);
    return *this;
  }
  // Copies exactly p.size() bytes of the buffer, so a caller can cut the result short with substr
  // to build truncated input.
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(p.buffer), size_t(p.size())); }
};

// The sender node is null for input meant for a client, and a server connection for input meant
// for the server; processPacket runs with that role current.
void deliver(NetRole* role, const std::string& bytes, Node* from = nullptr) {
  std::unique_ptr<Packet> p(Packet::fromBytes(bytes.data(), int(bytes.size())));
  p->node = from;
  withRole(role, [&] { role->processPacket(p.get()); });
}

class ReplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Finalizing before each test makes the class ids that classIdOf and the calls look up
    // available. Clearing the log makes every count below start at zero.
    RuntimeClassManager::getInstance()->finalize();
    testCallLog().clear();
  }
};

}  // namespace

// ---------------------------------------------------------------- shared generator

TEST_F(ReplicationTest, GeneratorFollowsTheStandardSequence) {
  // A fresh generator reports UNSEEDED and, as the 1000-word loop checks, yields the same sequence
  // as one seeded with 5489.
  NetRandom unseeded;
  EXPECT_EQ(unseeded.index, NetRandom::UNSEEDED);
  EXPECT_EQ(unseeded.nextWord(), 3499211612u);
  NetRandom seeded;
  seeded.seed(5489);
  NetRandom again;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seeded.nextWord(), again.nextWord()) << i;
  NetRandom other;
  other.seed(1);
  // A second seed pins the seeding routine as well, not only the default state.
  EXPECT_EQ(other.nextWord(), 1791095845u);
}

TEST_F(ReplicationTest, GeneratorDrawsAndTheirEdges) {
  SharedExecution s;
  NetRandom& r = s.role->netRandom;
  r.seed(7);
  // getI(0) must consume no word, so the index stays where it was.
  int32_t before = r.index;
  EXPECT_EQ(r.getI(0), 0u);
  EXPECT_EQ(r.index, before);
  EXPECT_EQ(r.getI(1), 0u);
  // getI(1) consumes one word: the index advances by one, or becomes 1 when the state had to be
  // regenerated first.
  EXPECT_EQ(r.index, before == NetRandom::REGENERATE ? 1 : before + 1);
  EXPECT_EQ(r.getF(0.0f), 0.0f);

  // word -> getF(max) result
  struct Case {
    // Each case makes the generator deliver `word` next and checks the float that getF derives
    // from it. Every result must stay strictly below max.
    uint32_t word;
    float max;
    float expected;
  } cases[] = {{0xFFFFFFFFu, 10.0f, 0.0f}, {0u, 10.0f, 0.0f}, {0xFFFFFF80u, 1.0f, 0.0f}, {0x80000000u, 2.0f, 1.0f}};
  for (const Case& c : cases) {
    r.seed(1);
    r.nextWord();  // regenerates; the next word comes from state[1]
    // Overwriting the untempered state word after regeneration means the tempered output seen by
    // getF is exactly c.word.
    r.state[1] = untemper(c.word);
    float f = r.getF(c.max);
    EXPECT_EQ(f, c.expected) << std::hex << c.word;
    EXPECT_LT(f, c.max);
  }
}

TEST_F(ReplicationTest, GeneratorOutsideSharedExecutionIsFatal) {
  // Flags 1 (server only) and 2 (client only) each leave one of the two execution flags clear, and
  // a draw then ends the process with the assertion text.
  for (int flags : {1, 2}) {
    EXPECT_EXIT(
        {
          SharedExecution s;
          s.role->bExecutesOnServer = flags & 1;
          s.role->bExecutesOnClient = (flags >> 1) & 1;
          s.role->netRandom.getI(0);
        },
        ::testing::ExitedWithCode(255), "role->bExecutesOnServer && role->bExecutesOnClient");
  }
}

// ---------------------------------------------------------------- remote calls by flag word

TEST_F(ReplicationTest, CallsRunWhereTheirFlagsSay) {
  ReplHarness h;
  // Scripts are off, so the only calls logged are the ones this test makes.
  TestWorld::scriptEnabled = false;
  Client* client = h.addClient();
  h.frames(3);
  ASSERT_TRUE(client->root);
  TestThing* onServer = new TestThing();
  withRole(h.server.get(), [&] {
    h.server->registerObject(onServer, 0);
    h.server->world->netAddChild(onServer);
  });
  h.frames(2);
  // The client's copy of the object is found by the UID the server gave it.
  auto* onClient = dynamic_cast<TestThing*>(client->lookupObject(onServer->objectUID));
  ASSERT_NE(onClient, nullptr);
  ASSERT_TRUE(h.allEqual());

  // flag word, made on the server?, ran on server, ran on client
  struct Case {
    // Read from the table: flag 0 runs nowhere, 2 runs only on clients, 3 runs on both, and 5 runs
    // only on the server, whichever side makes it. Flag 3 is made only on the server here, because
    // making it on a client is fatal.
    uint32_t flags;
    bool onServerSide;
    bool serverRuns;
    bool clientRuns;
  } cases[] = {{0, true, false, false}, {0, false, false, false}, {2, true, false, true}, {2, false, false, true},
               {3, true, true, true},   {5, true, true, false},   {5, false, true, false}};
  for (const Case& c : cases) {
    testCallLog().clear();
    // The cast gives both arms of the conditional one type, since the server and the client are
    // held as different role types.
    NetRole* side = c.onServerSide ? static_cast<NetRole*>(h.server.get()) : client;
    withRole(side, [&] { makeTestCall(c.flags, c.onServerSide ? onServer : onClient); });
    h.frames(2);
    std::set<NetRole*> ran;
    // Collecting the roles that ran into a set lets the size check below catch a call that ran
    // twice on one machine.
    for (const CallLog& l : testCallLog()) ran.insert(l.role);
    EXPECT_EQ(ran.count(h.server.get()) == 1, c.serverRuns) << c.flags << " " << c.onServerSide;
    EXPECT_EQ(ran.count(client) == 1, c.clientRuns) << c.flags << " " << c.onServerSide;
    EXPECT_EQ(testCallLog().size(), ran.size()) << "each runs at most once per machine";
  }
}

TEST_F(ReplicationTest, ServerCallMadeOnClientIsFatal) {
  // Both execution flags are cleared, so this role is neither server nor client execution. A
  // flag-3 call must then end the process with the message naming the call class.
  EXPECT_EXIT(
      {
        RuntimeClassManager::getInstance()->finalize();
        SharedExecution s;
        s.role->bExecutesOnServer = s.role->bExecutesOnClient = 0;
        TestThing t;
        makeTestCall(3, &t);
      },
      ::testing::ExitedWithCode(255), "Can't call '~TestCall3' client-side\\.");
}

TEST_F(ReplicationTest, NestedCallsRestoreTheEnclosingFlags) {
  SharedExecution s;
  s.role->bExecutesOnServer = 1;
  s.role->bExecutesOnClient = 0;
  TestThing t;
  // A flag-2 call sets its own flags while it runs. Afterwards the enclosing server-only flags
  // must be back, and the call must have run once.
  makeTestCall(2, &t);  // a client runs a flag-2 call here
  EXPECT_EQ(s.role->bExecutesOnServer, 1);
  EXPECT_EQ(s.role->bExecutesOnClient, 0);
  ASSERT_EQ(testCallLog().size(), 1u);
}

// ---------------------------------------------------------------- worlds in step

TEST_F(ReplicationTest, ServerAndTwoClientsStayInStepOneJoiningLate) {
  NetLogCapture log;
  // With an empty name, players are announced under the name checked at the end of the test.
  netGameInfo().playerName = "";
  ReplHarness h;
  std::map<int32_t, std::map<NetRole*, uint64_t>> stepHashes;
  // Records each step's world hash per role, so every machine can be compared with the server
  // after the run.
  TestWorld::onStep = [&](NetRole* role, int32_t n, uint64_t hash) { stepHashes[n][role] = hash; };
  Client* early = h.addClient();
  for (int i = 0; i < 30; ++i) {
    h.frame();
    // The early client is compared only once its root has arrived; before that it has no world to
    // hash.
    if (early->root) {
      ASSERT_EQ(worldHash(early), worldHash(h.server.get())) << "frame " << i;
    }
  }
  ASSERT_TRUE(early->root);
  Client* late = h.addClient();
  int joinedAt = -1;
  for (int i = 0; i < 60; ++i) {
    h.frame();
    // Remembers the first frame in which the late joiner holds a world.
    if (late->root && joinedAt < 0) joinedAt = i;
    if (late->root) {
      ASSERT_TRUE(h.allEqual()) << "frame " << i;
      for (Client* c : {early, late}) {
        // The shared generator must match in both index and state words on every machine, or later
        // draws would diverge.
        ASSERT_EQ(c->netRandom.index, h.server->netRandom.index);
        ASSERT_EQ(0, std::memcmp(c->netRandom.state, h.server->netRandom.state, sizeof c->netRandom.state));
      }
    }
  }
  ASSERT_GE(joinedAt, 0);
  EXPECT_TRUE(log.contains("Server::onConnect(): Sending initial client state: "));
  EXPECT_EQ(h.server->getNodeCount(), 2);
  // Every machine that ran a step reports the same world after it.
  int compared = 0;
  // Every step that was recorded must include the server's hash, and each other machine's hash for
  // that step must equal it.
  for (auto& [n, byRole] : stepHashes) {
    ASSERT_EQ(byRole.count(h.server.get()), 1u);
    for (auto& [role, hash] : byRole) {
      EXPECT_EQ(hash, byRole[h.server.get()]) << "step " << n;
      ++compared;
    }
  }
  // More than 120 comparisons shows that many steps were checked, not just a handful.
  EXPECT_GT(compared, 120);
  EXPECT_GT(h.server->objectCount(), 10u);
  // Both players exist everywhere and the joins were announced.
  EXPECT_EQ(RootObject::of(late)->countPlayers(), 2);
  // The last announcement the early client shows is the late player's join.
  EXPECT_EQ(early->messageLines->shownLines().back(), "Player 'Anonymous-1' joined.");
}

TEST_F(ReplicationTest, SnapshotNamesEveryObjectBeforeCopyingAny) {
  ReplHarness h;
  TestWorld::scriptEnabled = false;
  Packet snapshot(1024);
  withRole(h.server.get(), [&] { h.server->sendAllObjects(&snapshot); });
  std::unique_ptr<Packet> in(Packet::fromBytes(snapshot.buffer, snapshot.size()));
  std::vector<std::pair<int, int32_t>> seen;  // code, id
  int32_t lastSpawn = 0;
  // The loop is bounded by three times the object count, so a malformed stream cannot keep it
  // reading forever. It stops at the first command that is not a named spawn.
  while (in->tell() < in->size() && seen.size() < 3 * h.server->objectCount()) {
    uint8_t code = 0;
    in->doBits(&code, 2);
    int32_t a = 0, b = 0;
    if (code == NetRole::SPAWNNAMED) {
      in->doUInt(&a);
      in->doUInt(&b);
      // Ids must strictly increase, so no object is named twice and none is copied before every
      // object has been named.
      EXPECT_GT(b, lastSpawn);
      lastSpawn = b;
      seen.push_back({code, b});
    } else {
      break;
    }
  }
  // The leading named spawns must cover every object, starting with the root's id 1.
  EXPECT_EQ(seen.size(), h.server->objectCount());
  EXPECT_EQ(seen.front().second, 1);
}

TEST_F(ReplicationTest, PlayerInputRunsOnlyFromItsOwner) {
  ReplHarness h;
  TestWorld::scriptEnabled = false;
  Client* a = h.addClient();
  h.frames(3);
  Client* b = h.addClient();
  h.frames(3);
  ASSERT_TRUE(h.allEqual());
  // Walks the players list for the player owned by the given host, or returns null when there is
  // none.
  auto playerOf = [](NetRole* role, uint32_t owner) -> TestPlayer* {
    for (KezBase* c = RootObject::of(role)->getPlayers()->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* p = dynamic_cast<TestPlayer*>(c); p && p->ownerHost == owner) return p;
    return nullptr;
  };
  TestPlayer* aOwn = playerOf(a, a->hostUID);
  TestPlayer* bOfA = playerOf(a, b->hostUID);
  ASSERT_TRUE(aOwn && bOfA);
  withRole(a, [&] { aOwn->sendInput(41); });
  // a sends input for b's player; the server refuses it, so b's player keeps state 0 on the
  // server.
  withRole(a, [&] { bOfA->sendInput(99); });  // not a's player: the server refuses it
  h.frames(3);
  EXPECT_TRUE(h.allEqual());
  EXPECT_EQ(playerOf(h.server.get(), a->hostUID)->state, 41);
  // a's accepted input reaches b as well, through the server.
  EXPECT_EQ(playerOf(b, a->hostUID)->state, 41);
  EXPECT_EQ(playerOf(h.server.get(), b->hostUID)->state, 0);
}

// ---------------------------------------------------------------- hostile commands

TEST_F(ReplicationTest, HostileCommandsAreDroppedAndTheWorldGoesOn) {
  ReplHarness h;
  Client* c = h.addClient();
  h.frames(12);
  ASSERT_TRUE(h.allEqual());
  // Scripts are stopped and one more frame is run, so the world hashes below change only if a
  // command acts.
  TestWorld::scriptEnabled = false;
  h.frames(1);
  TestWorld* world = findTestWorld(c);
  ASSERT_TRUE(world && world->firstKezChild());
  const int32_t thing = world->firstKezChild()->objectUID;
  const int32_t worldId = world->objectUID;
  const int32_t players = RootObject::of(c)->getPlayers()->objectUID;
  const int32_t setValue = classIdOf("~TestSetValue"), thingClass = classIdOf("~TestThing");
  // Class ids looked up by name for the tree-call cases below; any name that is not registered
  // yields -1.
  const int32_t addChild = classIdOf("_02468b57"), removeChild = classIdOf("_98af025c");
  const int32_t destroy = classIdOf("_125be79f"), rootClass = classIdOf("_deb7171b");
  const int32_t call5 = classIdOf("~TestCall5"), input = classIdOf("~TestInput");
  ASSERT_GE(setValue, 0);

  struct Case {
    const char* name;
    bool toServer;
    std::string bytes;
    bool changesServer;
  } cases[] = {
      {"spawn of a class id out of range", false, Writer().code(0).uint(5000).bytes(), false},
      {"spawn of a class without factory", false, Writer().code(0).uint(classIdOf("Sound")).bytes(), false},
      {"spawn of a remote-call class", false, Writer().code(0).uint(setValue).bytes(), false},
      {"remote call of a world class", false, Writer().code(3).uint(thingClass).uint(thing).bytes(), false},
      {"remote call of the base class", false, Writer().code(3).uint(classIdOf("RPC")).bytes(), false},
      {"named spawn of id 0", false, Writer().code(1).uint(thingClass).uint(0).bytes(), false},
      {"named spawn of a live id", false, Writer().code(1).uint(thingClass).uint(thing).bytes(), false},
      {"second root", false, Writer().code(1).uint(rootClass).uint(1).bytes(), false},
      {"root under another id", false, Writer().code(1).uint(rootClass).uint(77777).bytes(), false},
      {"root made by a plain spawn", false, Writer().code(0).uint(rootClass).bytes(), false},
      {"copy of an unknown id", false, Writer().code(2).uint(999999).flag(false).sint(1).bytes(), false},
      {"call on an unknown target", false, Writer().code(3).uint(setValue).uint(999999).sint(5).bytes(), false},
      {"call without target", false, Writer().code(3).uint(setValue).uint(0).sint(5).bytes(), false},
      {"call on a target of another class", false, Writer().code(3).uint(setValue).uint(worldId).sint(5).bytes(),
       false},
      {"child list naming the object itself", false,
       Writer().code(2).uint(thing).flag(true).uint(thing).uint(0).bytes(), false},
      {"child list naming an ancestor", false,
       Writer().code(2).uint(thing).flag(true).uint(worldId).uint(0).bytes(), false},
      {"child list naming the root", false, Writer().code(2).uint(thing).flag(true).uint(1).uint(0).bytes(), false},
      {"add an ancestor as child", false, Writer().code(3).uint(addChild).uint(thing).uint(worldId).bytes(), false},
      {"add the root as child", false, Writer().code(3).uint(addChild).uint(players).uint(1).bytes(), false},
      {"remove a node that is no child", false, Writer().code(3).uint(removeChild).uint(thing).uint(worldId).bytes(),
       false},
      {"destroy the root", false, Writer().code(3).uint(destroy).uint(1).uint(1).bytes(), false},
      {"next id out of range", false,
       Writer().code(2).uint(1).flag(false).uint(0).uint(0).uint(0).uint(0x7FFFFFF0).bytes(), false},
      {"call cut short", false, Writer().code(3).uint(setValue).uint(thing).bytes().substr(0, 3), false},
      {"varint running past the end", false, std::string("\x03\xFF\xFF", 3), false},
      {"spawn sent to the server", true, Writer().code(0).uint(thingClass).bytes(), false},
      {"copy sent to the server", true, Writer().code(2).uint(thing).flag(false).sint(3).sint(4).bytes(), false},
      {"server-only call from a client", true, Writer().code(3).uint(setValue).uint(thing).sint(5).bytes(), false},
      {"another player's input", true, Writer().code(3).uint(input).uint(thing).sint(5).bytes(), false},
      {"a call clients may make", true, Writer().code(3).uint(call5).uint(thing).bytes(), true},
  };
  // Each hostile message goes to one side alone. Both world hashes must stay unchanged, and the
  // call log may grow only when the case expects a call to run.
  for (const Case& k : cases) {
    uint64_t serverBefore = worldHash(h.server.get());
    uint64_t clientBefore = worldHash(c);
    size_t callsBefore = testCallLog().size();
    // Input to the server is attributed to its first connection, the test's client.
    if (k.toServer) deliver(h.server.get(), k.bytes, h.server->nodeAt(0));
    else deliver(c, k.bytes);
    EXPECT_EQ(worldHash(c), clientBefore) << k.name;
    EXPECT_EQ(worldHash(h.server.get()), serverBefore) << k.name;
    EXPECT_EQ(testCallLog().size() > callsBefore, k.changesServer) << k.name;
  }
  // The world still runs in step afterwards.
  TestWorld::scriptEnabled = true;
  // Ten more frames with scripts on must keep every machine equal, so the refused messages left no
  // broken state behind.
  for (int i = 0; i < 10; ++i) {
    h.frame();
    ASSERT_TRUE(h.allEqual()) << i;
  }
}

// A role counts the received commands that got past their checks and acted;
// while the count stands still, no message since touched its world.
TEST_F(ReplicationTest, OnlyCommandsThatActAreCountedAsTaken) {
  ReplHarness h;
  Client* c = h.addClient();
  h.frames(8);
  TestWorld::scriptEnabled = false;
  TestWorld* world = findTestWorld(c);
  ASSERT_TRUE(world && world->firstKezChild());
  const int32_t thing = world->firstKezChild()->objectUID;
  const int32_t setValue = classIdOf("~TestSetValue"), thingClass = classIdOf("~TestThing");
  ASSERT_GE(setValue, 0);
  // A copy naming an id that does not exist. It is refused, and it is reused below after an
  // accepted call.
  const std::string refused = Writer().code(2).uint(999999).flag(false).bytes();
  struct Case {
    const char* name;
    bool toServer;
    std::string bytes;
    uint32_t taken;
  } cases[] = {
      {"spawn of a class id out of range", false, Writer().code(0).uint(5000).bytes(), 0},
      {"copy of an unknown id", false, refused, 0},
      {"varint running past the end", false, std::string("\x03\xFF\xFF", 3), 0},
      {"spawn sent to the server", true, Writer().code(0).uint(thingClass).bytes(), 0},
      {"call on an unknown target", false, Writer().code(3).uint(setValue).uint(999999).sint(5).bytes(), 0},
      {"copy cut short", false, Writer().code(2).uint(thing).bytes(), 1},
      {"spawn", false, Writer().code(0).uint(thingClass).bytes(), 1},
      {"call, then a refused copy", false, Writer().code(3).uint(setValue).uint(thing).sint(5).bytes() + refused, 1},
      {"server-only call from a client", true, Writer().code(3).uint(setValue).uint(thing).sint(5).bytes(), 0},
      {"a call clients may make", true, Writer().code(3).uint(classIdOf("~TestCall5")).uint(thing).bytes(), 1},
  };
  for (const Case& k : cases) {
    NetRole* to = k.toServer ? static_cast<NetRole*>(h.server.get()) : c;
    // An unsigned difference, so the count is compared exactly even if it wraps.
    const uint32_t before = to->commandsTaken;
    const uint64_t worldBefore = worldHash(to);
    deliver(to, k.bytes, k.toServer ? h.server->nodeAt(0) : nullptr);
    EXPECT_EQ(to->commandsTaken - before, k.taken) << k.name;
    // Where nothing was taken, the world must not have changed at all.
    if (k.taken == 0) {
      EXPECT_EQ(worldHash(to), worldBefore) << k.name;
    }
  }
}

// A server spawns a pointer object 9001 and an object 9002, copies 9001
// pointing at 9002 and holding it as a child, deletes 9001's children and
// copies 9001 again: the second copy must not touch the deleted pointee.
TEST_F(ReplicationTest, PointerToADeletedObjectReadsNull) {
  ReplHarness h;
  Client* c = h.addClient();
  h.frames(8);
  const std::string message("\xe5\x0f\xa9\x46\x0e\xaa\x46\xa9\x46\xaa\x46\x00\xaa\x46\x05\x80\x02\xa9\x46\xa9\x46\x00",
                            22);
  // The client reads the raw message as if it came from its server; the checks below show its
  // outcome.
  deliver(c, message);
  auto* pointer = dynamic_cast<KezBasePointer*>(c->lookupObject(9001));
  ASSERT_NE(pointer, nullptr);
  // 9002 is gone, so the pointer must read null instead of the deleted object.
  EXPECT_EQ(c->lookupObject(9002), nullptr);
  EXPECT_EQ(pointer->pointee.get(), nullptr);
  EXPECT_EQ(pointer->firstKezChild(), nullptr);
  // The client goes on with its server.
  h.frames(4);
  // The client must still be connected to its one server after handling the message.
  EXPECT_EQ(c->getNodeCount(), 1);
}

// ---------------------------------------------------------------- object-tree calls

TEST_F(ReplicationTest, TreeAndStateChangesTravelAsCalls) {
  ReplHarness h;
  TestWorld::scriptEnabled = false;
  Client* c = h.addClient();
  h.frames(3);
  TestThing* a = new TestThing();
  TestThing* b = new TestThing();
  withRole(h.server.get(), [&] {
    h.server->registerObject(a, 0);
    h.server->registerObject(b, 0);
    // All the changes are made on the server in one frame; a single frame then carries them to the
    // client.
    h.server->world->netAddChild(a);
    a->netAddChild(b);
    a->netActivate();
    // A state set with no delay applies at once on both sides.
    a->netSetState(3, 0.0);
    b->netForceState(7);
    // The 1.5 s delayed state applies only on the server, as the checks below show.
    a->netSetState(5, 1.5);
  });
  h.frame();
  auto* ca = dynamic_cast<TestThing*>(c->lookupObject(a->objectUID));
  auto* cb = dynamic_cast<TestThing*>(c->lookupObject(b->objectUID));
  ASSERT_TRUE(ca && cb);
  EXPECT_EQ(cb->parent, ca);
  EXPECT_EQ(ca->activations, 1);
  EXPECT_EQ(a->state, 3);
  EXPECT_EQ(ca->state, 3);
  EXPECT_EQ(cb->state, 7);
  // The delayed state: the server changes after 1.5 s, a client waits for ever.
  EXPECT_GT(ca->delay, 999000.0);
  h.frames(30);
  // After 30 frames the server has moved to 5, while the client still shows 3.
  EXPECT_EQ(a->state, 5);
  EXPECT_EQ(ca->state, 3);
  const int32_t aId = a->objectUID, bId = b->objectUID;
  withRole(h.server.get(), [&] {
    // b is moved to the world before a's children are deleted, and the world's children are
    // deleted afterwards, so both objects end up gone everywhere.
    a->netRemoveChild(b);
    h.server->world->netAddChild(b);
    a->netDeleteChildren();
    h.server->world->netDeleteChildren();
  });
  h.frame();
  EXPECT_EQ(c->lookupObject(aId), nullptr);
  EXPECT_EQ(c->lookupObject(bId), nullptr);
  EXPECT_EQ(h.server->lookupObject(aId), nullptr);
  EXPECT_EQ(findTestWorld(c)->firstKezChild(), nullptr);
  EXPECT_TRUE(h.allEqual());
}

TEST_F(ReplicationTest, RegistrationsAndIds) {
  ReplHarness h;
  TestWorld::scriptEnabled = false;
  withRole(h.server.get(), [&] {
    NetRole* s = h.server.get();
    s->resetOutgoing();
    // Setting the next UID makes the ids that follow predictable: 200, then 201.
    s->nextUID = 200;
    TestThing* t1 = new TestThing();
    s->registerObject(t1, 0);
    EXPECT_EQ(t1->objectUID, 200);
    EXPECT_GT(s->outgoing.size(), 0);
    // Inside code that the clients run too, nothing is announced.
    s->resetOutgoing();
    // With client execution flagged, the object still takes the next id, but the server announces
    // nothing.
    s->bExecutesOnClient = 1;
    TestThing* t2 = new TestThing();
    s->registerObject(t2, 0);
    EXPECT_EQ(t2->objectUID, 201);
    EXPECT_EQ(s->outgoing.size(), 0);
    s->bExecutesOnClient = 0;
    // Unregistering sets the UID to -1 and removes the object from lookup, so deleting it here
    // leaves no entry pointing at freed memory.
    s->unregisterObject(t2);
    EXPECT_EQ(t2->objectUID, -1);
    EXPECT_EQ(s->lookupObject(201), nullptr);
    delete t2;
    // t1 stays registered and is handed to the world's tree with a plain addChild.
    h.server->world->addChild(t1);
  });
  EXPECT_EQ(h.server->getQuitReasonText(), "Quit for an unknown reason.");
  // A reason code with no text of its own gives the same unknown-reason text as the starting
  // value.
  h.server->quitReason = 6;
  EXPECT_EQ(h.server->getQuitReasonText(), "Quit for an unknown reason.");
  h.server->quitReason = 2;
  EXPECT_EQ(h.server->getQuitReasonText(), "Disconnected from server.");
}

// ---------------------------------------------------------------- recording and playback

namespace {
// Returns an empty string when the file cannot be opened, for example when the early client has
// not written it yet.
std::string fileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Builds the 52-byte file header: a name in 32 bytes, a version in 16 bytes at offset 32, and a
// host id at offset 48 written low byte first. With the default name and version, it matches what
// the recorder writes.
std::string header(const char* name = "Qmxdemo", const char* version = "3.51") {
  std::string h(52, '\0');
  std::memcpy(&h[0], name, std::strlen(name));
  std::memcpy(&h[32], version, std::strlen(version));
  h[48] = 0x78;
  h[49] = 0x56;
  h[50] = 0x34;
  h[51] = 0x12;
  return h;
}

// Copies the double's bytes as the host stores them, the form the test's record times take.
std::string f64(double v) {
  std::string s(8, '\0');
  std::memcpy(&s[0], &v, 8);
  return s;
}

// Little-endian whatever the host's order: 0x12345678 gives the bytes 78 56 34 12.
std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char(v >> (8 * i));
  return s;
}

// Plays a file back; the number of frames until the playback ended, -1 if it did not.
int playBack(ReplHarness& h, const std::string& path, Client** out = nullptr, int maxFrames = 400) {
  // The playback role joins the harness's clients, so each frame advances it like any other
  // client.
  auto player = std::make_unique<Client>(NetRole::GAME_PLAYBACK);
  player->startPlayback(path);
  Client* p = player.get();
  h.clients.push_back(std::move(player));
  if (out) *out = p;
  for (int i = 0; i < maxFrames; ++i) {
    h.frame();
    // Reason 4 ends playback, reported as "Playback finished."; the returned value is the frame
    // index at which that happened.
    if (p->quitReason == 4) return i;
  }
  return -1;
}
}  // namespace

TEST_F(ReplicationTest, RecordedSessionPlaysBackToTheSameWorld) {
  TempDir dir;
  std::string path = dir.path() + "/game.rec";
  uint64_t finalHash = 0;
  {
    ReplHarness h;
    Client* c = h.addClient();
    // The recorder is given a host id, which must reappear in the header's last four bytes and as
    // the player's host id.
    c->recorder = new NetRecorder(path, 0x12345678);
    h.frames(40);
    TestWorld::scriptEnabled = false;
    h.frames(2);
    finalHash = worldHash(c);
    ASSERT_TRUE(h.allEqual());
  }
  std::string bytes = fileBytes(path);
  ASSERT_GT(bytes.size(), 52u);
  EXPECT_EQ(bytes.substr(0, 32), std::string("Qmxdemo") + std::string(25, '\0'));
  EXPECT_EQ(bytes.substr(32, 16), std::string("3.51") + std::string(12, '\0'));
  EXPECT_EQ(bytes.substr(48, 4), u32(0x12345678));

  ReplHarness h;
  TestWorld::scriptEnabled = false;
  Client* player = nullptr;
  // Played back into a fresh harness, the recording must rebuild the world exactly, with the same
  // hash as the recording client's final world.
  int frames = playBack(h, path, &player);
  ASSERT_GE(frames, 0);
  EXPECT_EQ(player->hostUID, 0x12345678u);
  EXPECT_EQ(worldHash(player), finalHash);
  EXPECT_EQ(player->getQuitReasonText(), "Playback finished.");
}

TEST_F(ReplicationTest, DamagedRecordingsEndCleanly) {
  TempDir dir;
  // A valid message: one SPAWNNAMED of the root.
  std::string root = Writer().code(1).uint(classIdOf("_deb7171b")).uint(1).bytes();
  double nan = std::nan("");
  // The records follow the header: each is a double time, a four-byte length, then that many
  // message bytes.
  struct Case {
    const char* name;
    std::string bytes;
    bool rootArrives;
  } cases[] = {
      {"header only", header(), false},
      {"cut in the header", header().substr(0, 40), false},
      {"another game", header("Other") + f64(1.0) + u32(uint32_t(root.size())) + root, false},
      {"another version", header("Qmxdemo", "3.50") + f64(1.0) + u32(uint32_t(root.size())) + root, false},
      {"cut in a record", header() + f64(1.0) + u32(100) + std::string(10, '\x01'), false},
      {"cut in a length", header() + f64(1.0) + u32(5).substr(0, 2), false},
      {"huge length", header() + f64(1.0) + u32(0x7FFFFFFF) + root, false},
      {"first time not finite", header() + f64(nan) + u32(uint32_t(root.size())) + root, false},
      {"later time not finite",
       header() + f64(1.0) + u32(uint32_t(root.size())) + root + f64(nan) + u32(uint32_t(root.size())) + root, true},
      {"complete record, nothing after", header() + f64(1.0) + u32(uint32_t(root.size())) + root, true},
  };
  int i = 0;
  for (const Case& k : cases) {
    std::string path = dir.path() + "/r" + std::to_string(i++);
    writeFile(path, k.bytes);
    ReplHarness h;
    Client* player = nullptr;
    // Each damaged file must end playback within 20 frames, not hang or crash.
    EXPECT_GE(playBack(h, path, &player, 20), 0) << k.name;
    EXPECT_EQ(player->root != nullptr, k.rootArrives) << k.name;
    EXPECT_EQ(player->getQuitReasonText(), "Playback finished.") << k.name;
  }
  ReplHarness h;
  // A missing file ends playback in the first frame.
  EXPECT_EQ(playBack(h, dir.path() + "/missing", nullptr, 3), 0);
}

TEST_F(ReplicationTest, PlaybackPlaysOneRecordPerTickAtTheRecordedPace) {
  TempDir dir;
  std::string a = Writer().code(1).uint(classIdOf("_deb7171b")).uint(1).bytes();
  std::string b = Writer().code(1).uint(classIdOf("~TestThing")).uint(50).bytes();
  std::string c = Writer().code(1).uint(classIdOf("~TestThing")).uint(51).bytes();
  std::string path = dir.path() + "/paced";
  // The records are due at 5.0, 5.01 and 15.01 s: the second follows the first almost at once, and
  // the third comes 10 s later.
  writeFile(path, header() + f64(5.0) + u32(uint32_t(a.size())) + a + f64(5.01) + u32(uint32_t(b.size())) + b +
                      f64(15.01) + u32(uint32_t(c.size())) + c);
  ReplHarness h;
  TestWorld::scriptEnabled = false;
  auto player = std::make_unique<Client>(NetRole::GAME_PLAYBACK);
  player->startPlayback(path);
  Client* p = player.get();
  h.clients.push_back(std::move(player));
  h.frame();
  EXPECT_TRUE(p->root);
  EXPECT_EQ(p->lookupObject(50), nullptr);
  // The second record is already due, yet it plays only on the next frame, one record per tick.
  h.frame();
  EXPECT_NE(p->lookupObject(50), nullptr);
  h.frames(100);  // 6 s later: the third record is not due yet
  EXPECT_EQ(p->lookupObject(51), nullptr);
  h.frames(100);
  EXPECT_NE(p->lookupObject(51), nullptr);
  // After the last record has played, the playback ends with reason 4.
  EXPECT_EQ(p->quitReason, 4);
}

TEST_F(ReplicationTest, SecondPlaybackOnOneRoleIsFatal) {
  // The second start on the same role must trip the assertion that no playback is running yet.
  EXPECT_EXIT(
      {
        SharedExecution s;
        s.role->startPlayback("/nonexistent");
        s.role->startPlayback("/nonexistent");
      },
      ::testing::ExitedWithCode(255), "netPlayback==NULL");
}

// ---------------------------------------------------------------- separate processes

namespace {
// The "step n hash h" lines of a driver's output, by step.
std::map<int, std::string> stepLines(const std::string& text) {
  // Lines that do not match the pattern are skipped; the hash is read as at most 31 characters,
  // and a later line for the same step replaces the earlier one.
  std::map<int, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    int n = 0;
    char hash[32];
    if (std::sscanf(line.c_str(), "step %d hash %31s", &n, hash) == 2) out[n] = hash;
  }
  return out;
}

// A server that writes its lines to the file the one word names and its
// port, once it listens, to its descriptor 3. It ends once both clients have
// been in the game for 20 steps; its limit of two minutes only ends one
// whose clients never came, and a client's ends one whose server went away.
const ChildRole replServer("ReplicationTest.server", [](const ChildRole::Words& words) {
  // Returns 2 when the output file cannot be opened, so the parent sees a failed exit rather than
  // silence.
  std::FILE* f = std::fopen(words.at(0).c_str(), "w");
  if (!f) return 2;
  runReplServer(
      f, [](int port) { (void)!write(3, &port, sizeof port); }, 40, 20, 120.0);
  std::fclose(f);
  return 0;
});

// A client of the server on the port of the second word, writing its lines
// to the file the first names.
const ChildRole replClient("ReplicationTest.client", [](const ChildRole::Words& words) {
  std::FILE* f = std::fopen(words.at(0).c_str(), "w");
  if (!f) return 2;
  // Takes the port from the second word as text, so a word that is not a number ends the child
  // through std::stoi's exception.
  runReplClient(f, std::stoi(words.at(1)), 150.0);
  std::fclose(f);
  return 0;
});
}  // namespace

TEST_F(ReplicationTest, SeparateProcessesOverLoopbackSocketsStayInStep) {
  TempDir dir;
  int ports[2];
  // Close-on-exec keeps the pipe out of children that do not get it; only the server is handed the
  // write end explicitly.
  ASSERT_EQ(pipe2(ports, O_CLOEXEC), 0);
  std::string serverOut = dir.path() + "/server", earlyOut = dir.path() + "/early", lateOut = dir.path() + "/late";
  FreshChild server(replServer, {serverOut}, {ports[1]});
  // The parent closes its copy of the write end, so a server that dies before reporting its port
  // gives end of file instead of a blocking read.
  close(ports[1]);
  ASSERT_TRUE(server.started());
  int port = 0;
  ASSERT_EQ(read(ports[0], &port, sizeof port), ssize_t(sizeof port));
  close(ports[0]);
  FreshChild early(replClient, {earlyOut, std::to_string(port)});
  // The late client starts once the early one runs the world, however slow
  // the machine is.
  for (int i = 0; i < 2400 && fileBytes(earlyOut).find("step ") == std::string::npos; ++i) usleep(50000);
  FreshChild late(replClient, {lateOut, std::to_string(port)});
  EXPECT_TRUE(server.exitsCleanlyWithin(180));
  EXPECT_TRUE(early.exitsCleanlyWithin(180));
  EXPECT_TRUE(late.exitsCleanlyWithin(180));

  std::string serverText = fileBytes(serverOut);
  auto serverSteps = stepLines(serverText);
  auto earlySteps = stepLines(fileBytes(earlyOut));
  auto lateSteps = stepLines(fileBytes(lateOut));
  EXPECT_NE(serverText.find("Server::onConnect(): Sending initial client state: "), std::string::npos);
  ASSERT_GE(serverSteps.size(), 40u);
  ASSERT_GE(earlySteps.size(), 20u);
  ASSERT_GE(lateSteps.size(), 15u);
  // The late client's first step must come after the early one's, so it really joined a running
  // world.
  EXPECT_GT(lateSteps.begin()->first, earlySteps.begin()->first);
  for (const auto* steps : {&earlySteps, &lateSteps})
    for (const auto& [n, hash] : *steps) EXPECT_EQ(hash, serverSteps[n]) << "step " << n;
}
