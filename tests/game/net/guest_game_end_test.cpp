// How a network game ends for its guests. A host's network screen deletes its
// server as soon as the host's own client has reached the game's last state;
// the guests, a network tick behind, then lose their server in the game's
// end states and still end with the game's own end. A host that goes in the
// middle of a wave is a lost connection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/Global.h"
#include "game/play/GameController.h"
#include "game/play/PlayerInfo.h"
#include "game/play/RootObject.h"
#include "game/net/RoleFlagScope.h"
#include "support/ShotGame.h"
#include "support/WorldGame.h"

namespace {

// A local-network game of three machines on the emulated connection: the
// host's own client first, then two guests, each taking the network every
// 0.05 s as a real game does.
struct ThreeMachineGame : DataSandbox, WorldGame {
  static HeadlessGame::Options running() {
    HeadlessGame::Options o = options(3, NetRole::GAME_LAN);
    o.sequencer = true;
    o.engine = true;
    o.onDemand = HeadlessGame::ALL_ON_DEMAND;
    o.netTickInterval = 0.05;
    return o;
  }

  ThreeMachineGame() : WorldGame(running()) {
    quitTexts.resize(size_t(game.clientCount()));
    game.onNetworkTick = [this](NetRole* r) {
      for (int i = 0; i < game.clientCount(); ++i) {
        Client* c = client(i);
        // What each machine's network screen shows last: the first reason.
        if (c == r && c->quitReason != 0 && quitTexts[size_t(i)].empty()) quitTexts[size_t(i)] = c->getQuitReasonText();
      }
      // The host's screen resets in the frame its own client ended the game,
      // before the guests' machines have run the same tick.
      if (r == client(0) && r->quitReason != 0) game.takeServer().reset();
    };
  }
  ~ThreeMachineGame() { game.onNetworkTick = nullptr; }

  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames && !done(); ++f) game.frame();
    return done();
  }
  bool guestsEnded() { return !quitTexts[1].empty() && !quitTexts[2].empty(); }
  // Every machine's sequencer is in `state`; until then the fire key goes
  // down every 20th frame.
  bool allInState(int32_t state) {
    const int fire = global->configuration.keys[Configuration::KEY_FIRE];
    game.holdKeys(game.frameCount() % 20 == 0 ? std::vector<int>{fire} : std::vector<int>{});
    for (NetRole* r : game.roles())
      if (!controller(r) || controller(r)->state != state) return false;
    game.holdKeys({});
    return true;
  }
  // Runs as the server, its calls sent to the clients.
  void asServer(const std::function<void()>& fn) {
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      fn();
    });
  }

  std::vector<std::string> quitTexts;
  // A host that died: no longer ticked, never deleted while the game runs.
  std::unique_ptr<Server> deadHost;
};

TEST(GuestGameEnd, EveryGuestEndsAFinishedGameWithItsEndAndAGameCutShortAsADisconnection) {
  enum How { LAST_LIVES_LOST, MISSION_WON, HOST_LEAVES, HOST_DIES };
  struct Case {
    How how;
    const char* what;
    const char* guestsSee;
  };
  const Case cases[] = {
      {LAST_LIVES_LOST, "every player lost the last life", "Game over."},
      {MISSION_WON, "the mission was won", "Game over."},
      {HOST_LEAVES, "the host leaves in a wave", "Disconnected from server."},
      {HOST_DIES, "the host dies in a wave", "Disconnected from server."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThreeMachineGame w;
    ASSERT_TRUE(w.started);
    // The players skip the opening story (as a click or the fire key does)
    // and fly the first wave.
    ASSERT_TRUE(w.runUntil([&] { return w.allInState(GameController::STATE_WAVE_RUNNING); }, 3000));
    const int from = w.game.frameCount();
    switch (c.how) {
      case LAST_LIVES_LOST:
        w.asServer([&] {
          RootObject* root = w.root(w.server());
          for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) p->setLives(0);
        });
        break;
      case MISSION_WON:
        w.asServer([&] { w.controller(w.server())->netSetState(GameController::STATE_MISSION_WON, 0.0); });
        break;
      case HOST_LEAVES:
        w.game.takeServer().reset();
        break;
      case HOST_DIES:
        w.deadHost = w.game.takeServer();
        break;
    }
    ASSERT_TRUE(w.runUntil([&] { return w.guestsEnded(); }, 2000));
    EXPECT_EQ(w.quitTexts[1], c.guestsSee);
    EXPECT_EQ(w.quitTexts[2], c.guestsSee);
    const double seconds = (w.game.frameCount() - from) * 0.015;
    if (c.how == HOST_DIES) {
      EXPECT_NEAR(seconds, 5.0, 0.2);  // the guests wait out the host's silence
    }
    if (c.how == LAST_LIVES_LOST || c.how == MISSION_WON) {
      EXPECT_EQ(w.quitTexts[0], "Game over.");
    }
  }
}

}  // namespace
