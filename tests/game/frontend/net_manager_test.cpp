/*
 * Drives the net manager screen through the screen-test fixture. Each test opens a manager of one
 * game type and steps frames until its state reaches a target. It then checks three things: the
 * log lines written since a mark, in order; lit pixels in screenshots; and what the globals hold
 * after the manager leaves. The cases cover solo and wingman play, the console's network lines,
 * damaged playback recordings, and the destructor's clean-up of shared globals.
 */
#include <cstring>
#include <fstream>

#include "support/ScreenTestKit.h"
#include "engine/Console.h"
#include "engine/KezAudio.h"
#include "engine/Renderable.h"
#include "engine/SoundStream.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/play/GameController.h"
#include "game/widgets/ContextBackground.h"
#include "game/frontend/ContextNetManager.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MessageViewer.h"
#include "game/net/Client.h"
#include "game/net/NetPlayback.h"
#include "game/net/Server.h"

using namespace InputCodes;

namespace {

class NetManagerTest : public ScreenTest {
 protected:
  // The world resources are loaded after the base set-up, so the managers opened here can build a
  // game world.
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
  }
  ContextNetManager* openManager(int32_t gameType) {
    // The new manager is stored in global->netManager before it is pushed, the same pointer the
    // manager's destructor clears when it is its own.
    auto* m = new ContextNetManager(gameType, false, false);
    global->netManager = m;
    return open(m);
  }
  // Frames until the manager is in `state`; false after `maxFrames`.
  bool untilState(ContextNetManager* m, int32_t state, int maxFrames = 200) {
    // The manager's state is checked once per frame, so a state that is passed through within a
    // single frame is never seen.
    return game.runUntil([&] { return m->state == state; }, maxFrames);
  }
  static int players(NetRole* role) {
    RootObject* root = RootObject::of(role);
    // A role without a root yet gives -1, so a count comparison fails instead of dereferencing
    // null.
    return root ? root->countPlayers() : -1;
  }
};

TEST_F(NetManagerTest, SoloGameStartsPlaysWithoutPointerOrBackdropAndEndsOnTheClientsQuit) {
  // The log's size before the manager opens: logHasInOrder then only searches lines written by
  // this test.
  const size_t from = logMessages().size();
  ContextNetManager* m = openManager(ContextNetManager::SOLO);
  EXPECT_EQ(m->state, ContextNetManager::WAITING_FOR_LOCAL_CLIENT);
  ASSERT_TRUE(m->client && global->server);
  // A solo server takes a single node, and no second client is made.
  EXPECT_EQ(static_cast<Server*>(global->server)->maxNodes, 1);
  EXPECT_EQ(m->secondClient, nullptr);
  EXPECT_EQ(m->bEscapable, 0);
  EXPECT_EQ(m->cancelButton->hotkey, 0);
  EXPECT_EQ(m->tryAgainButton->hotkey, 'T');
  EXPECT_EQ(m->startAnywayButton->hotkey, 'S');
  // The pointer is placed before the shot so the waiting screen is pictured with it showing; the
  // frame run after shotNext is the one that writes the file.
  pointAt(380, 280);
  std::string waiting = shotNext("netmanager.bmp");
  game.runFrames(1);
  ASSERT_TRUE(untilState(m, ContextNetManager::PLAYING));
  // The log must show the manager going from waiting for its local client straight to play, with
  // each state change followed by its status message.
  EXPECT_TRUE(logHasInOrder({"ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, "
                             "bFriendsGame=0, bDoNotMatch=0",
                             "ContextNetManager::onStateChange(): State=6",
                             "MessageViewer::addMessage(): > Waiting for our local client to connect...",
                             "ContextNetManager::onStateChange(): State=7", "MessageViewer::addMessage(): > Play!"},
                            from));
  // In play the manager shows no pointer and has dropped its backdrop, which the empty widget area
  // in the playing shot confirms.
  EXPECT_EQ(m->bShowMousePointer, 0);
  EXPECT_EQ(m->background, nullptr);
  game.runFrames(20);
  EXPECT_EQ(players(m->client), 1);
  // global->server is turned into a NetRole only when it is set, so a missing server gives -1
  // rather than a null dereference.
  EXPECT_EQ(players(global->server ? static_cast<NetRole*>(static_cast<Server*>(global->server)) : nullptr), 1);
  std::string playing = shotNext("playing.bmp");
  game.runFrames(1);

  // Neither Escape nor Cancel leave a game that runs.
  press(DIK_ESCAPE);
  // (-300, -250) is where Cancel is drawn on the waiting screen; clicking it during play must do
  // nothing.
  clickAt(-300, -250);
  EXPECT_EQ(game.screens()->getTop(), m);
  EXPECT_EQ(m->state, ContextNetManager::PLAYING);

  Picture before(waiting);
  ASSERT_TRUE(before.ok);
  // The same spots are measured in both shots: lit in the waiting shot, dark in the playing one.
  EXPECT_GT(litAround(before, 0, 250, 150, 8), 50);    // the status line
  EXPECT_GT(litAround(before, -300, -250, 50, 10), 100);  // Cancel
  EXPECT_GT(litAround(before, 0, -250, 100, 6), 100);   // the countdown bar
  Picture during(playing);
  ASSERT_TRUE(during.ok);
  EXPECT_EQ(litAround(during, -300, -250, 50, 10), 0);  // no widgets of the manager over the game

  const size_t atQuit = logMessages().size();
  // The client's quitReason is set directly; within three frames the manager stops, resets, pops
  // itself and clears the shared globals.
  m->client->quitReason = 1;
  game.runFrames(3);
  EXPECT_TRUE(logHasInOrder({"MessageViewer::addMessage(): > User requested exit.",
                             "ContextNetManager::onStateChange(): State=8", "MessageViewer::addMessage(): > Stop.",
                             "ContextNetManager::reset(): Resetting...", "ContextNetManager::reset(): Reset OK."},
                            atQuit));
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_EQ(global->netManager, nullptr);
  EXPECT_EQ(global->server, nullptr);
  ASSERT_TRUE(kez->audio);
  // Leaving play switches the music back to the menu's resource.
  EXPECT_EQ(kez->audio->currentMusic, kez->resourceManager->find("musicMenu"));
}

TEST_F(NetManagerTest, WingmanGameHasTwoConnectedClientsTheSecondFlaggedAndBothDrawn) {
  ContextNetManager* m = openManager(ContextNetManager::WINGMAN);
  // A wingman game makes two local clients on one server with room for two nodes; only the second
  // is flagged as the second local player.
  ASSERT_TRUE(m->client && m->secondClient && global->server);
  auto* server = static_cast<Server*>(global->server);
  EXPECT_EQ(server->maxNodes, 2);
  EXPECT_EQ(m->client->bSecondLocalPlayer, 0);
  EXPECT_EQ(m->secondClient->bSecondLocalPlayer, 1);
  ASSERT_TRUE(untilState(m, ContextNetManager::PLAYING));
  // Each client keeps its own world, so both must count two players before the test goes on.
  ASSERT_TRUE(game.runUntil([&] { return players(m->client) == 2 && players(m->secondClient) == 2; }, 200));
  EXPECT_EQ(server->getNodeCount(), 2);
  EXPECT_GT(m->secondClient->getNodeCount(), 0);
  EXPECT_EQ(players(server), 2);
  // This waits up to 600 frames until every player in both worlds has a ship in the flying state;
  // a player without a ship yet keeps the wait going.
  ASSERT_TRUE(game.runUntil([&] {
    for (NetRole* r : {static_cast<NetRole*>(m->client), static_cast<NetRole*>(m->secondClient)})
      for (PlayerInfo* pi = RootObject::of(r)->firstPlayer(); pi; pi = RootObject::nextPlayer(pi))
        if (!pi->getShip() || pi->getShip()->state != PlayerObject::STATE_FLYING) return false;
    return true;
  }, 600));
  // Both clients draw their world, the first one first.
  EXPECT_EQ(m->client->bDrawWorld, 1);
  EXPECT_EQ(m->secondClient->bDrawWorld, 1);
  // The game's star backdrop is hidden: what is left is the game's ships
  // and display.
  for (Client* c : {m->client, m->secondClient})
    for (KezBase* f = RootObject::of(c)->getGameController()->getBackground()->firstKezChild(); f; f = f->nextKezSibling())
      if (auto* r = dynamic_cast<Renderable*>(f)) r->bHidden = 1;
  pointAt(380, 280);
  std::string shot = shotNext("wingman.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  // The ships at their start, nothing of the manager's screen.
  EXPECT_GT(litAround(p, 0, -150, 20, 20), 200);
  EXPECT_EQ(litAround(p, 0, 250, 150, 8), 0);
  EXPECT_EQ(litAround(p, -300, -250, 50, 10), 0);
  // The second client's quit is not the game's end; the first one's is.
  m->secondClient->quitReason = 5;
  game.runFrames(3);
  EXPECT_EQ(m->state, ContextNetManager::PLAYING);
  m->client->quitReason = 5;
  game.runFrames(3);
  EXPECT_TRUE(game.logHas("MessageViewer::addMessage(): > Emergency exit requested."));
  EXPECT_EQ(game.screens()->getTop(), screen);
}

TEST_F(NetManagerTest, TheConsoleShowsTheGamesNetworkLinesWhichTheLogKeepsAfterTheMark) {
  ContextNetManager* m = openManager(ContextNetManager::SOLO);
  auto* server = static_cast<Server*>(global->server);
  // The server's port is chosen at run time, so the expected connect line is built from it.
  const std::string serverAddress = "127.0.0.1:" + std::to_string(server->connection->address.getPort());
  ASSERT_TRUE(untilState(m, ContextNetManager::PLAYING));
  ASSERT_TRUE(game.runUntil([&] { return RootObject::of(m->client) && RootObject::of(m->client)->getGameController(); }, 200));
  // The first wave is won at once: the sequencer's line on every machine.
  GameController* gc = RootObject::of(server)->getGameController();
  // The state change is made with the server as the global role, as if it ran on the server; the
  // old role is restored so later frames run under it.
  NetRole* previous = global->netRole;
  global->netRole = server;
  // Winning the wave at once makes the sequencer print its wave line on the server and on the
  // client.
  gc->netSetState(GameController::STATE_WAVE_WON, 0.0);
  global->netRole = previous;
  game.runFrames(10);
  // Shift with the grave key opens the console; the three frames let it open before bOpen is
  // checked.
  pressShiftedNext(DIK_GRAVE);
  game.runFrames(3);
  ASSERT_TRUE(kez->console->bOpen);

  // Each line once, in this order, among the console's others; the log has
  // each after "> ".
  const std::vector<std::string> expected = {
      "     C  Client::start |   Connecting to " + serverAddress,
      "S       NetHost::serviceInPacketSpecial |   New Connect attempt from 127.0.0.1:",
      "S       RootObject::server_playerConnected |   Player '",
      "S       GameController::local_onStateChange |   Wave is now 1",
      "     C  GameController::local_onStateChange |   Wave is now 1",
  };
  const std::vector<std::string>& lines = kez->console->lines;
  size_t next = 0;
  // The expected prefixes are matched in order with rfind(…, 0), which is a prefix test; unrelated
  // console lines in between are skipped, and once all five are found the rest are ignored.
  for (const std::string& line : lines) {
    if (next == expected.size() || line.rfind(expected[next], 0) != 0) continue;
    // Each matched console line must reach the log exactly once, as a Console::print line.
    EXPECT_EQ(logLinesWith("Console::print(): > " + line).size(), 1u) << line;
    ++next;
  }
  // std::min keeps the index inside the vector when every line was found; the message is only
  // printed on failure.
  EXPECT_EQ(next, expected.size()) << "not in the console in order: " << expected[std::min(next, expected.size() - 1)];
  // Nothing of them reaches the log but through the console.
  EXPECT_EQ(logLinesWith("Wave is now 1").size(), 2u);

  std::string shot = shotNext("console.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  // The newest lines above the prompt at the bottom left.
  EXPECT_GT(litAround(p, -300, -280, 90, 10), 100);
}

// A recording of `bytes` in the playback's place.
void writeRecording(const std::string& bytes) {
  // The playback file is replaced in binary mode; an existing recording is truncated, not appended
  // to.
  std::ofstream out(ContextNetManager::getPlaybackFileName(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string header(const char* name, const char* version) {
  // The header is a zero-filled name field, a version field and four more bytes. The name and
  // version are copied without terminators, so the zeros pad them.
  std::string h(NetPlayback::NAME_SIZE + NetPlayback::VERSION_SIZE + 4, '\0');
  std::memcpy(&h[0], name, std::strlen(name));
  std::memcpy(&h[NetPlayback::NAME_SIZE], version, std::strlen(version));
  return h;
}

std::string littleEndian(uint64_t v, int bytes) {
  std::string s;
  // Least significant byte first; for example, littleEndian(100, 4) gives the bytes 0x64, 0, 0, 0.
  for (int i = 0; i < bytes; ++i) s += char(uint8_t(v >> (8 * i)));
  return s;
}

std::string timeStamp(double t) {
  uint64_t bits;
  // The double's raw eight bytes are reinterpreted as an integer, so the file holds its exact bit
  // pattern, NaN included.
  std::memcpy(&bits, &t, 8);
  return littleEndian(bits, 8);
}

TEST_F(NetManagerTest, DamagedRecordingsEndThePlaybackWhichCanBeTriedAgainOrCancelled) {
  const std::string good = header("Qmxdemo", "3.51");
  struct Case {
    const char* what;
    bool exists;
    std::string bytes;
  } cases[] = {
      {"missing", false, ""},
      {"header only", true, good},
      {"another version", true, header("Qmxdemo", "3.50") + timeStamp(1.0) + littleEndian(0, 4)},
      {"another game", true, header("Othergame", "3.51") + timeStamp(1.0) + littleEndian(0, 4)},
      {"half a header", true, good.substr(0, 20)},
      {"cut short", true, good + timeStamp(1.0) + littleEndian(100, 4) + std::string(10, '\x01')},
      {"huge record", true, good + timeStamp(1.0) + littleEndian(0xFFFFFFF0u, 4) + std::string(16, '\x01')},
      {"time not a number", true, good + timeStamp(std::nan("")) + littleEndian(0, 4)},
      {"garbage commands", true, good + timeStamp(1.0) + littleEndian(8, 4) + std::string(8, '\xFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old file is removed first, so the "missing" case finds no recording left by an earlier
    // case.
    std::remove(ContextNetManager::getPlaybackFileName().c_str());
    if (c.exists) writeRecording(c.bytes);
    const size_t from = logMessages().size();
    ContextNetManager* m = openManager(ContextNetManager::PLAYBACK);
    // A playback manager is in play as soon as it opens; each damaged file must then lead to
    // "Playback finished." and a stop within 100 frames.
    EXPECT_EQ(m->state, ContextNetManager::PLAYING);
    ASSERT_TRUE(untilState(m, ContextNetManager::STOPPED, 100));
    EXPECT_TRUE(logHasInOrder({"ContextNetManager::onStateChange(): State=7",
                               "MessageViewer::addMessage(): > Playback finished.",
                               "ContextNetManager::onStateChange(): State=8"},
                              from));
    EXPECT_EQ(game.screens()->getTop(), m);
    // After the stop the client is gone and the manager stays on top, with Try again and the
    // pointer shown.
    EXPECT_EQ(m->client, nullptr);
    EXPECT_EQ(m->tryAgainButton->bHidden, 0);
    EXPECT_EQ(m->bShowMousePointer, 1);
    // Try again plays it from the start; Cancel goes back.
    const size_t again = logMessages().size();
    // Shift+T fires the Try again button through its 'T' hotkey, replaying the same file from the
    // start.
    pressShifted(DIK_T);
    ASSERT_TRUE(untilState(m, ContextNetManager::STOPPED, 100));
    EXPECT_TRUE(logHasInOrder({"ContextNetManager::onStateChange(): State=7",
                               "MessageViewer::addMessage(): > Playback finished.",
                               "ContextNetManager::onStateChange(): State=8"},
                              again));
    // Cancel takes the screen back to the base screen and clears global->netManager, ready for the
    // next case.
    clickAt(-300, -250);
    EXPECT_EQ(game.screens()->getTop(), screen);
    EXPECT_EQ(global->netManager, nullptr);
  }
  std::remove(ContextNetManager::getPlaybackFileName().c_str());
}

TEST_F(NetManagerTest, AManagerLeavingClearsGlobalsPointerOnlyWhenItIsItsOwn) {
  // These managers are never pushed as screens: only their constructors and destructors run.
  auto* first = new ContextNetManager(ContextNetManager::PLAYBACK, false, false);
  auto* second = new ContextNetManager(ContextNetManager::PLAYBACK, false, false);
  global->netManager = second;
  // Deleting a manager that is not the one stored in the global leaves the pointer alone; deleting
  // the stored one clears it.
  delete first;
  EXPECT_EQ(global->netManager, second);
  delete second;
  EXPECT_EQ(global->netManager, nullptr);
  // Each manager clears the highlighted row of the hall of fame.
  global->profiles.lastHallOfFameRank = 3;
  delete new ContextNetManager(ContextNetManager::PLAYBACK, false, false);
  EXPECT_EQ(global->profiles.lastHallOfFameRank, -1);
}

}  // namespace
