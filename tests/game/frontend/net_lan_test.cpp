/*
 * Tests of local-network games, all on the fixed game port 23006. They cover where the search is
 * sent, hosting after five seconds with no reply, a port already held by another socket, and a
 * full host's refusal. The environment variable set in SetUp keeps the search on the loopback
 * broadcast address. Each test opens a LAN manager and runs frames until its state changes. It
 * then checks the state, the hosting server and the status lines the message viewer writes to the
 * log.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "game/frontend/ContextNetManager.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/MenuButton.h"
#include "game/net/Client.h"
#include "game/net/NetHost.h"
#include "game/net/NetConnection.h"
#include "game/net/Server.h"
#include "platform/UdpSocket.h"

namespace {

// Local-network games bind the fixed port: the suite takes the port's lock.
class NetLanOnLanPortTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The search never leaves the machine, whatever the runner's environment.
    ::setenv("QMXDEMO_LAN_ADDRESS", "127.255.255.255", 1);
    ScreenTest::SetUp();
    loadWorldResources();
  }
  ContextNetManager* openLan() {
    auto* m = new ContextNetManager(ContextNetManager::LAN, false, false);
    global->netManager = m;
    return open(m);
  }
  // The message viewer logs each status line with "> " before it, so a status line can be found in
  // the log.
  bool hasStatus(const std::string& line) const {
    return !logLinesWith("MessageViewer::addMessage(): > " + line).empty();
  }
};

TEST_F(NetLanOnLanPortTest, SearchGoesToTheAddressOfTheEnvironmentOrTheBroadcastAddress) {
  // The address comes from the environment variable when it is set and is the broadcast address
  // otherwise, always on port 23006; the variable is set again at the end for the later tests.
  EXPECT_EQ(ContextNetManager::lanPeerAddress().toString(), "127.255.255.255:23006");
  ::setenv("QMXDEMO_LAN_ADDRESS", "127.0.0.9", 1);
  EXPECT_EQ(ContextNetManager::lanPeerAddress().toString(), "127.0.0.9:23006");
  ::unsetenv("QMXDEMO_LAN_ADDRESS");
  EXPECT_EQ(ContextNetManager::lanPeerAddress().toString(), "255.255.255.255:23006");
  ::setenv("QMXDEMO_LAN_ADDRESS", "127.255.255.255", 1);
}

TEST_F(NetLanOnLanPortTest, NoReplyMakesThisMachineTheHostOnTheGamePortForFourPlayers) {
  // The configured two players are not used: the server created below takes four.
  global->configuration.maxPlayers = 2;
  ContextNetManager* m = openLan();
  EXPECT_EQ(m->state, ContextNetManager::WAITING_FOR_LOCAL_CLIENT);
  ASSERT_NE(m->client, nullptr);
  EXPECT_EQ(m->client->serverAddress.toString(), "127.255.255.255:23006");
  EXPECT_TRUE(m->client->bServerByBroadcast);
  const int searching = game.frame();
  ASSERT_TRUE(game.runUntil([&] { return m->state == ContextNetManager::WAITING_FOR_REMOTE_CLIENT; }, 500));
  // Frames of 0.015 s each: about 333 frames make the five seconds the search waits before this
  // machine hosts.
  EXPECT_NEAR((game.frame() - searching) * 0.015, 5.0, 0.1);
  EXPECT_TRUE(hasStatus("No replies. Creating server..."));
  EXPECT_TRUE(m->bHosting);
  ASSERT_NE(global->server, nullptr);
  auto* server = static_cast<Server*>(global->server);
  EXPECT_EQ(server->maxNodes, 4);
  // The server shares the manager's own connection, so it hosts on the game port itself.
  EXPECT_EQ(server->connection, m->connection);
  EXPECT_EQ(m->connection->address.getPort(), 23006);
  EXPECT_EQ(m->tryAgainButton->bHidden, 0);
  EXPECT_EQ(m->timeoutLeft, 0.0);  // waits for a guest as long as it takes
  // Another six seconds pass with no guest, and the host is still waiting.
  game.runFrames(400);
  EXPECT_EQ(m->state, ContextNetManager::WAITING_FOR_REMOTE_CLIENT);
}

TEST_F(NetLanOnLanPortTest, GamePortHeldByAnotherProgramStopsWithALine) {
  UdpSocket holder;
  ASSERT_TRUE(holder.open());
  // The test's socket holds the game port on every address first, so the manager's server cannot
  // bind it.
  if (!holder.bind(Ipv4Endpoint{0, 23006})) GTEST_SKIP() << "port 23006 is in use outside the tests";
  ContextNetManager* m = openLan();
  ASSERT_TRUE(game.runUntil([&] { return m->state == ContextNetManager::STOPPED; }, 500));
  EXPECT_TRUE(hasStatus("No replies. Creating server..."));
  EXPECT_FALSE(logLinesWith("MessageViewer::addMessage(): > Port 23006 is in use").empty());
  EXPECT_EQ(global->server, nullptr);
  EXPECT_EQ(game.screens()->getTop(), m);
  EXPECT_EQ(m->tryAgainButton->bHidden, 0);
}

TEST_F(NetLanOnLanPortTest, AFullHostsRefusalIsShownOnceAndTheSearchEndsAsBefore) {
  int error = 0;
  NetHost full(NetRole::GAME_LAN, true);
  NetConnection* port = NetConnection::tryOpen(NetAddress(0u, ContextNetManager::LAN_PORT), &error);
  if (!port) GTEST_SKIP() << "port 23006 is in use outside the tests";
  full.setConnection(port, true);
  // A host allowing no players refuses every request, and it only answers when it is polled in the
  // loop below.
  full.maxNodes = 0;
  ContextNetManager* m = openLan();
  const int searching = game.frame();
  // The host answers every request of the search, one a second.
  ASSERT_TRUE(game.runUntil([&] {
    full.poll();
    return m->state != ContextNetManager::WAITING_FOR_LOCAL_CLIENT;
  }, 500));
  EXPECT_NEAR((game.frame() - searching) * 0.015, 5.0, 0.1);
  // The search asks about once a second, so five seconds bring at least four refusals.
  EXPECT_GE(logLinesWith("Sending FULL to 127.0.0.1:").size(), 4u);
  // This machine cannot host on the port the full host holds.
  EXPECT_EQ(m->state, ContextNetManager::STOPPED);
  // The refusal appears once in the status even though it came at least four times, and hosting
  // then fails because the full host holds the port.
  EXPECT_EQ(m->statusViewer->lines,
            (std::vector<std::string>{"Creating local client...", "Waiting for our local client to connect...",
                                      "CLIENT failure: Server is full.", "No replies. Creating server...",
                                      "Port 23006 is in use (WSAEADDRINUSE).", "Stop."}));
}

}  // namespace
