// The message classes no class of the game claims: each key makes an empty
// message of its own class; a peer's message of such a class, sent through
// the network layer, is read whole and changes nothing, and is no error; one
// that arrives malformed or where it may not go is dropped and counted like
// any other bad message, and the connection goes on.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/Console.h"
#include "engine/RuntimeClassManager.h"
#include "game/net/UnclaimedRPC.h"
#include "support/NetTestKit.h"
#include "support/ReplTestWorld.h"

namespace {

// Messages and datagrams the connection has dropped as malformed or hostile.
int32_t droppedSoFar(NetConnection* c) {
  const int32_t now = c->currentStats()->dropped;  // may close the last second first
  return c->getTotals().dropped + now;
}

std::unique_ptr<RPC> unclaimedMessage(size_t i) {
  return std::unique_ptr<RPC>(dynamic_cast<RPC*>(UnclaimedRPC::record(i)->create()));
}

// Appends a call of KEYS[i] as a peer writes one: the command, the class id
// and no fields.
void writeUnclaimed(Packet* p, size_t i) {
  uint8_t code = NetRole::RPCCALL;
  p->doBits(&code, 2);
  int32_t id = UnclaimedRPC::record(i)->classId;
  p->doUInt(&id);
}

// A server and one client over the emulated connection, with a thing in the
// world on both.
class UnclaimedRPCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testCallLog().clear();
    ASSERT_NE(j.onClient, nullptr);
    ASSERT_TRUE(j.h.allEqual());
  }

  // Frames until both ends have passed what was sent, then checks that the
  // two still talk: a call each way arrives and runs.
  void expectConnectionGoesOn() {
    j.h.frames(3);
    EXPECT_EQ(j.client->getNodeCount(), 1);
    EXPECT_EQ(j.h.server->getNodeCount(), 1);
    const int32_t value = j.onServer->value + 1;
    withRole(j.h.server.get(), [&] { j.onServer->setValue(value); });
    testCallLog().clear();
    withRole(j.client, [&] { makeTestCall(5, j.onClient); });
    j.h.frames(3);
    EXPECT_EQ(j.onClient->value, value);
    ASSERT_EQ(testCallLog().size(), 1u);
    EXPECT_EQ(testCallLog()[0].role, j.h.server.get());
    EXPECT_TRUE(j.h.allEqual());
  }

  NetLogCapture log;
  ReplJoined j;
};

}  // namespace

TEST(UnclaimedRPC, EachKeyMakesAnEmptyMessageThatRunsNowhere) {
  RuntimeClassManager::getInstance()->finalize();
  ASSERT_EQ(UnclaimedRPC::COUNT, 19u);
  std::set<const ClassInfo*> records;
  for (size_t i = 0; i < UnclaimedRPC::COUNT; ++i) {
    ClassInfo* record = UnclaimedRPC::record(i);
    SCOPED_TRACE(UnclaimedRPC::KEYS[i]);
    EXPECT_EQ(record->name, UnclaimedRPC::KEYS[i]);
    EXPECT_EQ(record->parentClass, &RPC::classInfo);
    EXPECT_TRUE(records.insert(record).second);
    std::unique_ptr<RPC> message = unclaimedMessage(i);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getClassInfo(), record);
    EXPECT_EQ(message->runsOnServer, 0);
    EXPECT_EQ(message->runsOnClients, 0);
    EXPECT_EQ(message->clientMayCall, 0);
    Packet written(16);
    message->serialize(&written);
    EXPECT_EQ(written.size(), 0);
  }
}

// Written into the server's outgoing packet as a peer sends it, followed
// in the same tick by a call on the thing: the client reads the message whole
// (the call after it arrives intact and runs), runs nothing for it, and counts
// nothing as dropped.
TEST_F(UnclaimedRPCTest, FromTheServerItIsReadWholeAndChangesNothing) {
  const int32_t droppedBefore = droppedSoFar(j.client->connection);
  const size_t last = UnclaimedRPC::COUNT - 1;
  withRole(j.h.server.get(), [&] {
    for (size_t i : {size_t(0), last}) writeUnclaimed(&j.h.server->outgoing, i);
    j.onServer->setValue(7);
  });
  j.h.frames(2);
  EXPECT_EQ(j.onClient->value, 7);
  EXPECT_EQ(droppedSoFar(j.client->connection), droppedBefore);
  EXPECT_FALSE(log.contains("Dropping a malformed message"));
  EXPECT_TRUE(j.h.allEqual());
  expectConnectionGoesOn();
}

// Nothing in the game sends one: made and called like any remote call, on
// either side, it goes nowhere and runs nowhere.
TEST_F(UnclaimedRPCTest, CallingOneSendsNothing) {
  for (NetRole* side : {static_cast<NetRole*>(j.h.server.get()), static_cast<NetRole*>(j.client)}) {
    withRole(side, [&] {
      const int before = side->outgoing.size();
      std::unique_ptr<RPC> message = unclaimedMessage(3);
      message->run();
      EXPECT_EQ(side->outgoing.size(), before);
    });
  }
}

// What the server sends with the message, and what a client sends: each is
// dropped and counted by its receiver, which keeps its world and its peer.
TEST_F(UnclaimedRPCTest, MalformedOrFromAClientItIsDroppedAndTheConnectionGoesOn) {
  struct Case {
    const char* what;
    bool fromClient;
    // Bytes written after the message (none: the message alone).
    int32_t followingClassId;
  } cases[] = {
      {"followed by a call of a class id out of range", false, 5000},
      {"followed by a call of a class without a factory", false, Console::classInfo.classId},
      {"from a client, which may not start it", true, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NetRole* from = k.fromClient ? static_cast<NetRole*>(j.client) : j.h.server.get();
    NetRole* to = k.fromClient ? static_cast<NetRole*>(j.h.server.get()) : j.client;
    NetConnection* receiving = to->connection;
    const int32_t droppedBefore = droppedSoFar(receiving);
    const uint64_t worldBefore = worldHash(to);
    log.lines.clear();
    withRole(from, [&] {
      writeUnclaimed(&from->outgoing, 5);
      if (k.followingClassId >= 0) {
        uint8_t code = NetRole::RPCCALL;
        from->outgoing.doBits(&code, 2);
        int32_t id = k.followingClassId;
        from->outgoing.doUInt(&id);
      }
    });
    j.h.frames(2);
    EXPECT_EQ(droppedSoFar(receiving), droppedBefore + 1);
    EXPECT_TRUE(log.contains("Dropping a malformed message"));
    EXPECT_EQ(worldHash(to), worldBefore);
    expectConnectionGoesOn();
  }
}
