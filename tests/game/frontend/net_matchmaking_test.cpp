#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "game/frontend/ContextNetManager.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MessageViewer.h"
#include "engine/Skin.h"
#include "game/widgets/WorldMap.h"
#include "game/net/Client.h"
#include "game/net/MasterServerDatagram.h"
#include "game/net/MessageLines.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameInfo.h"
#include "game/net/NetHost.h"
#include "game/net/Packet.h"
#include "game/net/Server.h"
#include "support/MasterStandIn.h"
#include "support/ScopedValue.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Internet games against the master stand-in, which answers only when the
// test pumps it: between frames, so every reply lands in a known frame.
class MatchmakingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    global->configuration.masterServer = NetAddress("127.0.0.1", master.port());
  }
  ContextNetManager* openInternet(bool friends = false, bool doNotMatch = false) {
    auto* m = new ContextNetManager(ContextNetManager::INTERNET, friends, doNotMatch);
    global->netManager = m;
    return open(m);
  }
  bool pumpUntil(const std::function<bool()>& done, int maxFrames) {
    return game.runUntil([&] {
      master.pump();
      return done();
    }, maxFrames);
  }
  bool untilState(ContextNetManager* m, int32_t state, int maxFrames = 400) {
    return pumpUntil([&] { return m->state == state; }, maxFrames);
  }
  std::string programAddress(ContextNetManager* m) const {
    return "127.0.0.1:" + std::to_string(m->connection->address.getPort());
  }
  std::vector<std::string> statusLines() const {
    std::vector<std::string> lines;
    // substr(31) cuts off "MessageViewer::addMessage(): > ", which is 31 characters, leaving the
    // bare status text.
    for (const std::string& l : logLinesWith("MessageViewer::addMessage(): > ")) lines.push_back(l.substr(31));
    return lines;
  }
  bool hasStatus(const std::string& line) const {
    for (const std::string& l : statusLines())
      if (l == line) return true;
    return false;
  }
  static Bytes matchBytes(bool host, const char* peer) {
    NetAddress a;
    a.setFromText(peer);
    Packet p(32);
    // A match datagram: type byte 3, one bit for whether this side hosts, the peer's address and a
    // location vector. Only the bytes written are returned, not the packet's whole 32-byte buffer.
    uint8_t type = 3, flag = host ? 1 : 0;
    p.doBytes(&type, 1);
    p.doBit(&flag, 0);
    p.doAddress(&a);
    // This location is what places the map pin checked in the host-match test.
    Vector3 location(1.0f, 0.0f, 0.0f);
    p.doVector3(&location);
    return Bytes(p.buffer, p.buffer + p.size());
  }

  MasterStandIn master;
};

TEST_F(MatchmakingTest, SilenceGivesThreeAttemptsAndTheWizardAdviceNineSecondsLater) {
  master.mode = MasterStandIn::Mode::Silence;
  const size_t from = logMessages().size();
  ContextNetManager* m = openInternet();
  // Only this program's datagrams count: the stand-in's free port may have
  // been another test's master a moment ago, whose program still sends there.
  const std::string program = programAddress(m);
  const int entered = game.frame();
  EXPECT_EQ(m->state, ContextNetManager::REGISTERING);
  ASSERT_TRUE(untilState(m, ContextNetManager::STOPPED, 800));
  // The elapsed frames are turned into seconds: 600 frames × 0.015 = 9.0 s, which is when three
  // unanswered attempts end in the wizard advice.
  const double seconds = (game.frame() - entered) * 0.015;
  EXPECT_NEAR(seconds, 9.0, 0.1);
  EXPECT_TRUE(logHasInOrder({"ContextNetManager::ContextNetManager(): Starting net manager for gametype 3, "
                             "bFriendsGame=0, bDoNotMatch=0",
                             "ContextNetManager::onStateChange(): State=1", "MessageViewer::addMessage(): > Registering...",
                             "MessageViewer::addMessage(): > Attempt 1: No response.",
                             "MessageViewer::addMessage(): > Attempt 2: No response.",
                             "MessageViewer::addMessage(): > Attempt 3: No response.",
                             "MessageViewer::addMessage(): > Try running the network wizard again.",
                             "ContextNetManager::onStateChange(): State=8", "MessageViewer::addMessage(): > Stop."},
                            from));
  // Three registrations, each asking for a reply; the goodbye on the reset.
  master.pump();
  std::vector<std::string> beats = master.linesWith("heartbeat from " + program + " ");
  ASSERT_EQ(beats.size(), 3u);
  // A program that is only registering reports hosting=0 and asks for a reply in every one of its
  // three heartbeats.
  for (const std::string& b : beats)
    EXPECT_NE(b.find(" hosting=0 reply=1 doNotMatch=0 friends=0 language=0 name=Qmxdemo version=3.51 "
                     "location=0,0,-1 range=2 players=0 max=2 keyword="),
              std::string::npos)
        << b;
  EXPECT_EQ(master.linesWith("goodbye from " + program).size(), 1u);
  EXPECT_EQ(m->tryAgainButton->bHidden, 0);
}

TEST_F(MatchmakingTest, ErrorReplyIsShownAndStops) {
  master.mode = MasterStandIn::Mode::Error;
  master.errorText = "Version too old";
  ContextNetManager* m = openInternet();
  ASSERT_TRUE(untilState(m, ContextNetManager::STOPPED, 50));
  EXPECT_TRUE(hasStatus("Received error: Version too old"));
}

TEST_F(MatchmakingTest, NoMatchInTenSecondsOffersStartAnywayWhichHostsAndPlays) {
  master.interval = 30.0;
  ContextNetManager* m = openInternet();
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_MATCH, 50));
  EXPECT_TRUE(hasStatus("Sucessful registration!"));
  EXPECT_DOUBLE_EQ(m->heartbeatInterval, 30.0);
  const int waiting = game.frame();
  ASSERT_TRUE(pumpUntil([&] { return m->startAnywayButton->bHidden == 0; }, 800));
  // Start anyway appears ten seconds after waiting begins, about 667 frames; the manager stays in
  // the waiting state until it is clicked.
  EXPECT_NEAR((game.frame() - waiting) * 0.015, 10.0, 0.1);
  EXPECT_EQ(m->state, ContextNetManager::WAITING_FOR_MATCH);
  std::vector<std::string> lines = statusLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"No suitable games found.", "You can either wait here for another player,",
                                      "or start playing anyway and be joined later."}));
  std::string shot = shotNext("waiting_for_match.bmp");
  game.runFrames(1);
  // (0, -250) is the Start anyway button. Clicking it makes this program host, and the server
  // reuses the manager's socket with room for the configured number of players.
  clickAt(0, -250);
  EXPECT_TRUE(m->bHosting);
  ASSERT_NE(global->server, nullptr);
  EXPECT_EQ(static_cast<Server*>(global->server)->connection, m->connection);
  EXPECT_EQ(static_cast<Server*>(global->server)->maxNodes, global->configuration.maxPlayers);
  ASSERT_TRUE(untilState(m, ContextNetManager::PLAYING, 400));

  // A host that is not full tells the master server its players when asked.
  const size_t before = master.linesWith("heartbeat from ").size();
  // A heartbeat asked for while hosting reports hosting=1, asks for no reply and gives the player
  // count: 1 of 2.
  m->requestHeartbeat();
  ASSERT_TRUE(pumpUntil([&] { return master.linesWith("heartbeat from ").size() > before; }, 200));
  std::string beat = master.linesWith("heartbeat from ").back();
  EXPECT_NE(beat.find(" hosting=1 reply=0 "), std::string::npos) << beat;
  EXPECT_NE(beat.find(" players=1 max=2 "), std::string::npos) << beat;
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, 0, -250, 60, 10), 100);  // Start anyway
}

TEST_F(MatchmakingTest, MalformedRepliesAreDroppedAndTheProgramRuns) {
  const std::vector<Bytes> replies = {
      {},
      {0x02},
      {0x02, 0x00, 0x00, 0xf0},
      {0x02, 0x00, 0x00, 0xf0, 0x41, 0x00},
      {0x00, 0x7f},
      {0x00, 0x80, 0x08},
      {0x03, 0x01, 0x7f, 0x00, 0x00, 0x01, 0x41, 0x9c, 0x00, 0x00, 0x00, 0x00, 0x00, 0xbc},  // a match, too early
      {0x05, 0x00},
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
      {0xff, 0xff, 0xff, 0xff},
  };
  master.mode = MasterStandIn::Mode::Malformed;
  size_t sent = 0;
  for (const Bytes& reply : replies) {
    SCOPED_TRACE(MasterStandIn::hex(reply.data(), reply.size()));
    master.malformed = reply;
    ContextNetManager* m = openInternet();
    game.runFrames(1);
    master.pump();
    ASSERT_EQ(master.linesWith("malformed ").size(), ++sent);
    game.runFrames(5);
    // A dropped reply leaves the manager registering and shows no success message.
    EXPECT_EQ(m->state, ContextNetManager::REGISTERING);
    EXPECT_FALSE(hasStatus("Sucessful registration!"));
    // bFinished and three frames close this manager before the next case opens another.
    m->bFinished = 1;
    game.runFrames(3);
  }
  // Intervals that are not of use are held to 5-600 s.
  master.mode = MasterStandIn::Mode::Registered;
  // Pairs of the interval sent and the interval kept. Zero and negative values rise to 5 s; huge,
  // infinite and NaN values become 600 s; 45 s is kept as it is.
  const std::pair<double, double> intervals[] = {{0.0, 5.0}, {-1.0, 5.0}, {1e30, 600.0}, {INFINITY, 600.0},
                                                 {NAN, 600.0}, {45.0, 45.0}};
  // Inside this loop, sent is the interval from the pair, not the reply count above.
  for (auto [sent, taken] : intervals) {
    master.interval = sent;
    ContextNetManager* m = openInternet();
    ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_MATCH, 50));
    EXPECT_EQ(m->heartbeatInterval, taken) << sent;
    m->bFinished = 1;
    game.runFrames(3);
  }
}

TEST_F(MatchmakingTest, HostMatchShowsThePeerHostsAndItsBeatClaimsNoHostedGameYet) {
  ContextNetManager* m = openInternet(true);
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_MATCH, 50));
  // A match naming no address or no port is not taken.
  master.sendTo(programAddress(m), matchBytes(true, "0.0.0.0:40001"));
  master.sendTo(programAddress(m), matchBytes(true, "127.0.0.1:0"));
  game.runFrames(4);
  EXPECT_EQ(m->state, ContextNetManager::WAITING_FOR_MATCH);
  // A heartbeat is due as the match arrives.
  m->nextHeartbeat = 0.0;
  const size_t before = master.linesWith("heartbeat from ").size();
  master.sendTo(programAddress(m), matchBytes(true, "127.0.0.1:40001"));
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_REMOTE_CLIENT, 10));
  EXPECT_TRUE(hasStatus("Matched with: 127.0.0.1:40001"));
  EXPECT_TRUE(hasStatus("Game will be hosted on this computer."));
  EXPECT_TRUE(m->bHosting);
  ASSERT_NE(global->server, nullptr);
  ASSERT_NE(m->worldMap, nullptr);
  // The pin three quarters of the way across the map (longitude 90 degrees).
  const float mapWidth = m->worldMap->image->width * 0.5f;
  // The pin's x must lie within one unit of a quarter of half the map image's width.
  EXPECT_NEAR(m->worldMap->pin->getPosition()->x, mapWidth / 4.0f, 1.0f);
  master.pump();
  std::vector<std::string> beats = master.linesWith("heartbeat from ");
  ASSERT_EQ(beats.size(), before + 1);
  EXPECT_NE(beats.back().find(" hosting=0 reply=0 "), std::string::npos) << beats.back();
  EXPECT_NE(beats.back().find(" friends=1 "), std::string::npos) << beats.back();
  std::string shot = shotNext("matched.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, 0, -140, 150, 60), 2000);  // the map
  // Nobody comes: stopped after the countdown.
  ASSERT_TRUE(untilState(m, ContextNetManager::STOPPED, 400));
}

TEST_F(MatchmakingTest, GuestMatchWaitsForTheHostThenConnectsTowardsThePeer) {
  ContextNetManager* m = openInternet();
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_MATCH, 50));
  master.sendTo(programAddress(m), matchBytes(false, "127.0.0.1:40002"));
  // A guest match moves to waiting for the host, with no local server, and within 300 frames to
  // waiting for its local client.
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_HOST, 10));
  EXPECT_TRUE(hasStatus("Game is hosted remotely."));
  EXPECT_FALSE(m->bHosting);
  EXPECT_EQ(global->server, nullptr);
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_LOCAL_CLIENT, 300));
  ASSERT_NE(m->client, nullptr);
  // The guest's client shares the manager's socket and aims straight at the matched peer's
  // address, not at one found by broadcast.
  EXPECT_EQ(m->client->connection, m->connection);
  EXPECT_EQ(m->client->serverAddress.toString(), "127.0.0.1:40002");
  EXPECT_FALSE(m->client->bServerByBroadcast);
}

TEST_F(MatchmakingTest, AGuestRefusedByItsMatchedHostReadsWhyOnceThenStops) {
  struct Case {
    const char* why;
    const char* guestGame;  // the game the guest says it plays
    int32_t hostRoom;
    double hostVersion;
    const char* line;
  };
  const Case cases[] = {
      {"full", "Qmxdemo", 0, 3.51, "CLIENT failure: Server is full."},
      {"another game", "Zapper", 4, 3.51, "CLIENT failure: Incompatible game."},
      {"old host", "Qmxdemo", 4, 3.0, "CLIENT failure: Server must be at least version 3.41 of the game (it's 3.00)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The game name the guest reports is changed for this case only; the ScopedValue restores it
    // when the iteration ends.
    ScopedValue guestGame(netGameInfo().gameName, std::string(c.guestGame));
    // The matched host: a server on its own socket, polled between frames.
    NetHost host(NetRole::GAME_INTERNET, true);
    // The host gets its own socket on a port chosen by the system; maxNodes 0 makes it full, and
    // version 3.0 is below the guest's minimum.
    host.setConnection(new NetConnection(NetAddress(0u, 0)), true);
    host.maxNodes = c.hostRoom;
    host.version = c.hostVersion;
    ContextNetManager* m = openInternet();
    ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_MATCH, 50));
    const std::string hostAddress = "127.0.0.1:" + std::to_string(host.connection->address.getPort());
    master.sendTo(programAddress(m), matchBytes(false, hostAddress.c_str()));
    ASSERT_TRUE(pumpUntil([&] {
      host.poll();
      return m->state == ContextNetManager::STOPPED;
    }, 700));
    // Asked and answered once a second for five seconds: one line.
    const std::vector<std::string>& lines = m->statusViewer->lines;
    ASSERT_GE(lines.size(), 3u);
    // The status viewer holds the refusal once, between the wait and Stop, while the log keeps
    // each repeated answer.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"Waiting for our local client to connect...", c.line, "Stop."}));
    EXPECT_GE(logLinesWith(c.line).size(), 4u) << "the log keeps every answer";
    m->bFinished = 1;
    game.runFrames(3);
  }
}

TEST_F(MatchmakingTest, InGameMatchesSendAtMostOneProbeASecond) {
  ContextNetManager* m = openInternet();
  ASSERT_TRUE(untilState(m, ContextNetManager::WAITING_FOR_MATCH, 50));
  auto deliver = [&](const Bytes& b) {
    Packet* p = Packet::fromBytes(b.data(), int(b.size()));
    m->onInGameMasterServerPacket(p);
    delete p;
  };
  const size_t from = logMessages().size();
  // Seven packets in all: five host matches, one guest match and one short packet. Only the first
  // triggers a probe, and one of them is logged as a duplicate.
  for (int i = 0; i < 5; ++i) deliver(matchBytes(true, "127.0.0.1:40003"));
  deliver(matchBytes(false, "127.0.0.1:40003"));
  deliver({0x03, 0x01});
  EXPECT_EQ(logLinesWith("ContextNetManager::onInGameMasterServerPacket(): Got in-game packet").size(), 7u);
  size_t probes = 0;
  for (size_t i = from; i < logMessages().size(); ++i)
    probes += logMessages()[i] == "ContextNetManager::onInGameMasterServerPacket(): Sent probe.";
  EXPECT_EQ(probes, 1u);
  EXPECT_EQ(logLinesWith("ContextNetManager::onInGameMasterServerPacket(): Duplicate packet?").size(), 1u);
  // After the probe, the next heartbeat is pushed about five seconds ahead.
  EXPECT_NEAR(m->nextHeartbeat, NetClock::now() + 5.0, 0.5);
  // About 73 frames, roughly 1.1 s, pass, after which a new match may send a second probe.
  game.runFrames(int(1.1 / 0.015));
  deliver(matchBytes(true, "127.0.0.1:40003"));
  EXPECT_EQ(logLinesWith("ContextNetManager::onInGameMasterServerPacket(): Sent probe.").size(), 2u);
}

TEST_F(MatchmakingTest, DoNotMatchHostsRightAfterRegistering) {
  ContextNetManager* m = openInternet(false, true);
  ASSERT_TRUE(untilState(m, ContextNetManager::PLAYING, 400));
  EXPECT_TRUE(m->bHosting);
  EXPECT_NE(master.lines()[0].find(" doNotMatch=1 "), std::string::npos) << master.lines()[0];
  EXPECT_TRUE(master.linesWith("match ").empty());
}

TEST_F(MatchmakingTest, AGuestLeavingAnInternetGameBringsAHeartbeatWithinASecondAndInvitesMorePlayers) {
  // Room for a guest and one more: a full host sends no heartbeats.
  global->configuration.maxPlayers = 3;
  ContextNetManager* m = openInternet(false, true);
  ASSERT_TRUE(untilState(m, ContextNetManager::PLAYING, 400));
  auto* server = static_cast<Server*>(global->server);
  const std::string host = programAddress(m);
  const NetAddress serverAddress("127.0.0.1", m->connection->address.getPort());
  // A guest from elsewhere on its own socket, ticked between the frames.
  Client* guest = nullptr;
  // The guest is ticked with a 0.015 s step in each pumped frame, so it runs in step with the
  // game.
  auto play = [&](const std::function<bool()>& done, int maxFrames) {
    return pumpUntil([&] {
      if (guest) guest->tick(NetClock::now(), 0.015);
      return done();
    }, maxFrames);
  };
  auto beats = [&] { return master.linesWith("heartbeat from " + host + " "); };
  auto invitations = [&] { return logLinesWith("MessageViewer::addMessage(): > Inviting more players...").size(); };
  struct Case {
    int gameType;
    bool invites;
  };
  // Only an internet game looks for more players.
  for (const Case c : {Case{NetRole::GAME_INTERNET, true}, Case{NetRole::GAME_LAN, false}}) {
    SCOPED_TRACE(c.gameType);
    server->gameType = c.gameType;
    // Creating and starting the guest may change the global role, so the role is saved first and
    // restored afterwards.
    NetRole* previous = global->netRole;
    guest = new Client(NetRole::GAME_INTERNET);
    guest->setConnection(new NetConnection(NetAddress(0u, 0)), true);
    guest->start(serverAddress);
    global->netRole = previous;
    ASSERT_TRUE(play([&] { return server->getNodeCount() == 2 && guest->root; }, 400));
    // The join's own early heartbeat goes out first.
    const size_t beatsBefore = beats().size();
    // The heartbeat sent when the guest joins is waited for first, so the count after the guest
    // leaves is not confused by it.
    ASSERT_TRUE(play([&] { return beats().size() > beatsBefore; }, 100));
    EXPECT_NE(beats().back().find(" players=2 "), std::string::npos) << beats().back();
    const size_t joinedBeats = beats().size();
    const double nextBeat = m->nextHeartbeat;
    const size_t invitedBefore = invitations();

    // Deleting the guest is its departure; the server must drop to one node within 20 frames.
    delete guest;
    guest = nullptr;
    const int left = game.frame();
    ASSERT_TRUE(play([&] { return server->getNodeCount() == 1; }, 20));
    if (c.invites) {
      // In an internet game, a heartbeat follows about one second after the guest leaves. It
      // reports hosting with one player, and the game shows "Inviting more players..." once.
      ASSERT_TRUE(play([&] { return beats().size() > joinedBeats; }, 200));
      EXPECT_NEAR((game.frame() - left) * 0.015, 1.0, 0.1);
      EXPECT_NE(beats().back().find(" hosting=1 reply=0 "), std::string::npos) << beats().back();
      EXPECT_NE(beats().back().find(" players=1 "), std::string::npos) << beats().back();
      EXPECT_EQ(m->client->messageLines->shownLines().back(), "Inviting more players...");
      EXPECT_EQ(invitations(), invitedBefore + 1);
    } else {
      // In a LAN game, 100 frames pass with no heartbeat rescheduled, none sent and no invitation
      // shown.
      game.runFrames(100);
      master.pump();
      EXPECT_EQ(m->nextHeartbeat, nextBeat);
      EXPECT_EQ(beats().size(), joinedBeats);
      EXPECT_EQ(invitations(), invitedBefore);
    }
    EXPECT_FALSE(logLinesWith("MessageViewer::addMessage(): > Player 'Anonymous-1' has left the game.").empty());
  }
}

}  // namespace
