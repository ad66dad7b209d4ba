// How the network screen looks once a network game has ended, on a guest and
// on the host's own screen: whatever covered the game when it ended (the
// game-over or jump transition, a story scene's closing cover) is lifted for
// good, and the screen shows its status lines, "Try again" and Cancel, which
// goes back to the screen before it. The games are internet games matched by
// the master stand-in; a guest's host is a machine of its own: a server on a
// socket of its own, ticked before each of the program's frames while it
// lives (a host that dies is no longer ticked, and its guests hear nothing
// more).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/CutsceneGalaxy.h"
#include "game/frontend/OverlayStack.h"
#include "game/net/Client.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetPlayback.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"
#include "game/play/ContextOverlay.h"
#include "game/play/GameController.h"
#include "game/play/OverlayPause.h"
#include "game/play/RootObject.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/Starfield.h"
#include "support/MasterStandIn.h"

using namespace InputCodes;

namespace {

constexpr double FRAME = 0.015;
// Longer than the transition takes to close from open (one second).
constexpr int AFTER_THE_STOP = 100;

class NetGameEnd : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    // The opening story's music, and the pointer the network screen shows.
    loadStandInResources({"musicTheme", "musicVesk", "mousePointer", "starfield"});
    // The menus' backdrop without its stars: what is lit in a picture is
    // what the network screen draws.
    if (!global->menuBackground) global->menuBackground = new ContextMenuBackground();
    global->menuBackground->stars->bHidden = 1;
    global->menuBackground->clearColour = 0xFF000000;
    global->configuration.masterServer = NetAddress("127.0.0.1", master.port());
  }
  void TearDown() override {
    host.reset();
    ScreenTest::TearDown();
  }

  // ---- the machines

  // The host machine: the server of an internet game for four.
  void startHost() {
    NetRole* previous = global->netRole;
    host = std::make_unique<Server>(NetRole::GAME_INTERNET, 4);
    host->setConnection(new NetConnection(NetAddress(0u, 0)), true);
    host->start();
    global->netRole = previous;  // a role's constructor makes it current
    hostAlive = true;
  }
  // Frames until `done`, with the master stand-in answering and the host
  // machine, while it lives, ticked before each.
  bool play(const std::function<bool()>& done, int maxFrames) {
    return game.runUntil([&] {
      master.pump();
      if (host && hostAlive) host->tick(NetClock::now(), FRAME);
      return done();
    }, maxFrames);
  }
  void playFrames(int n) {
    play([] { return false; }, n);
  }
  ContextNetManager* openManager(int32_t gameType, bool doNotMatch = false) {
    manager = new ContextNetManager(gameType, false, doNotMatch);
    global->netManager = manager;
    return open(manager);
  }
  std::string programAddress() const {
    return "127.0.0.1:" + std::to_string(manager->connection->address.getPort());
  }
  // This program joins the host machine's game, matched as its guest; with
  // `recording`, its client records the game from its start there.
  bool joinAsGuest(const std::string& recording = "") {
    startHost();
    openManager(ContextNetManager::INTERNET);
    if (!play([&] { return manager->state == ContextNetManager::WAITING_FOR_MATCH; }, 50)) return false;
    master.sendMatch(programAddress(), "127.0.0.1:" + std::to_string(host->connection->address.getPort()), false);
    return play([&] {
      Client* c = manager->client;
      if (c && !recording.empty() && !c->recorder) c->recorder = new NetRecorder(recording, c->hostUID);
      return manager->state == ContextNetManager::PLAYING && controller(c);
    }, 600);
  }
  // This program hosts the game, on the screen's own endpoint.
  bool hostHere() {
    openManager(ContextNetManager::INTERNET, true);
    return play([&] { return manager->state == ContextNetManager::PLAYING && controller(manager->client); }, 400);
  }
  Server* server() { return host ? host.get() : static_cast<Server*>(global->server); }
  static GameController* controller(NetRole* role) {
    RootObject* root = role ? RootObject::of(role) : nullptr;
    return root ? root->getGameController() : nullptr;
  }
  int32_t clientState() {
    GameController* gc = controller(manager->client);
    return gc ? gc->state : -1;
  }
  // Runs fn as the game's server, its calls sent to the clients.
  void asServer(const std::function<void()>& fn) {
    NetRole* previous = global->netRole;
    global->netRole = server();
    {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      fn();
    }
    global->netRole = previous;
  }
  void serverState(int32_t state) {
    asServer([&] { controller(server())->netSetState(state, 0.0); });
  }

  // ---- the player

  // The player clicks each scene of the opening story away; true once the
  // story has closed and the game goes on.
  bool skipStory() {
    return play([&] {
      RootObject* root = RootObject::of(manager->client);
      if (root && root->getSharedOverlay() && game.frame() % 10 == 0) clickNext();
      return root && !root->getSharedOverlay() && clientState() >= GameController::STATE_ARRIVAL_IN_SYSTEM;
    }, 600);
  }
  // Ctrl, Alt and X held together: the client's emergency exit.
  void exitKeys() {
    const int at = game.frame();
    game.keyDown(at, DIK_LCONTROL);
    game.keyDown(at, DIK_LMENU);
    game.keyPress(at + 1, DIK_X);
    game.keyUp(at + 3, DIK_LMENU);
    game.keyUp(at + 3, DIK_LCONTROL);
  }
  // Escape opens the pause; after its first moments, its Quit.
  void pauseAndQuit() {
    pressNext(DIK_ESCAPE);
    ContextOverlay* pause = nullptr;
    ASSERT_TRUE(play([&] {
      RootObject* root = RootObject::of(manager->client);
      pause = root ? dynamic_cast<OverlayPause*>(root->getSharedOverlay()) : nullptr;
      return pause && pause->timeInState > ContextOverlay::MIN_SHOWN + 0.1;
    }, 200));
    pointAt(0, -25);
    playFrames(1);
    clickNext();
  }

  // ---- the end

  // Frames until the network screen stops with `line` and "Stop." as its
  // last lines; then, after the time a transition takes to close, it must
  // show them open, with "Try again" and Cancel, whose click goes back to
  // the screen below.
  void expectTheScreenOpenAfterTheEnd(const std::string& line, const std::string& picture) {
    ASSERT_TRUE(play([&] { return manager->state == ContextNetManager::STOPPED; }, 800));
    const std::vector<std::string>& lines = manager->statusViewer->lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{line, "Stop."}));
    playFrames(AFTER_THE_STOP);
    SpiralEffect* cover = game.screens()->fadeEffect;
    EXPECT_EQ(cover->level, 0.0f);
    EXPECT_EQ(cover->target, 0.0f);
    EXPECT_EQ(game.screens()->getTop(), manager);
    const std::string shot = shotNext(picture + ".bmp");
    playFrames(1);
    Picture p(shot);
    ASSERT_TRUE(p.ok);
    // The last status lines below the top edge, Cancel at the bottom left,
    // "Try again" in the middle.
    EXPECT_GT(litAround(p, 0, 200, 200, 60), 300);
    EXPECT_GT(litAround(p, -300, -250, 50, 10), 100);
    EXPECT_GT(litAround(p, 0, -250, 60, 10), 100);
    clickAt(-300, -250);
    EXPECT_EQ(game.screens()->getTop(), screen);
    EXPECT_EQ(global->netManager, nullptr);
    manager = nullptr;
  }

  MasterStandIn master;
  std::unique_ptr<Server> host;
  bool hostAlive = false;
  ContextNetManager* manager = nullptr;
};

TEST_F(NetGameEnd, AGuestsGameOverLeavesTheNetworkScreenOpen) {
  ASSERT_TRUE(joinAsGuest());
  ASSERT_TRUE(skipStory());
  // Every player has lost the last life: the host's sequencer ends the game,
  // and its game-over transition covers the guest's screen before the end.
  serverState(GameController::STATE_GAME_LOST);
  bool covered = false;
  ASSERT_TRUE(play([&] {
    covered = covered || game.screens()->fadeEffect->target == 1.0f;
    return manager->state == ContextNetManager::STOPPED;
  }, 1200));
  EXPECT_TRUE(covered);
  expectTheScreenOpenAfterTheEnd("Game over.", "guest_game_over");
}

TEST_F(NetGameEnd, AGuestWhoseHostIsLostDuringAStorySceneSeesTheNetworkScreenOpen) {
  ASSERT_TRUE(joinAsGuest());
  // The opening story's first scene plays; the host dies so that the guest
  // notices it after the scene has covered the screen for its end.
  auto story = [&]() -> OverlayStack* {
    RootObject* root = RootObject::of(manager->client);
    return root ? dynamic_cast<OverlayStack*>(root->getSharedOverlay()) : nullptr;
  };
  ASSERT_TRUE(play([&] {
    Context* scene = story() ? story()->currentScene() : nullptr;
    return dynamic_cast<CutsceneGalaxy*>(scene) && scene->time >= CutsceneGalaxy::COVER - 4.0;
  }, 2000));
  hostAlive = false;
  bool coveredAtTheStop = false;
  ASSERT_TRUE(play([&] {
    if (manager->state == ContextNetManager::STOPPED) return true;
    coveredAtTheStop = game.screens()->fadeEffect->target == 1.0f && story() &&
                       dynamic_cast<CutsceneGalaxy*>(story()->currentScene());
    return false;
  }, 800));
  EXPECT_TRUE(coveredAtTheStop) << "the guest noticed the lost host after the scene's end";
  expectTheScreenOpenAfterTheEnd("Disconnected from server.", "guest_host_lost_in_story");
}

TEST_F(NetGameEnd, EveryOtherEndingLeavesTheNetworkScreenOpenAndCancelGoesBack) {
  enum Machine { GUEST, HOST, PLAYBACK };
  enum Moment { IN_PLAY, IN_JUMP_TRANSITION };
  enum Ending { HOST_DIES, EXIT_KEYS, PAUSE_QUIT, GAME_OVER, RECORDING_ENDS };
  struct Case {
    const char* what;
    Machine machine;
    Moment moment;
    Ending ending;
    bool recorded;  // the guest's game is recorded for the playback
    const char* line;
    const char* picture;
  };
  const Case cases[] = {
      {"a guest whose host dies in play", GUEST, IN_PLAY, HOST_DIES, false, "Disconnected from server.", "guest_host_lost_in_play"},
      {"a guest whose host dies in the jump transition", GUEST, IN_JUMP_TRANSITION, HOST_DIES, true,
       "Disconnected from server.", "guest_host_lost_in_jump"},
      {"a guest leaving by its exit keys in the jump transition", GUEST, IN_JUMP_TRANSITION, EXIT_KEYS, false,
       "Emergency exit requested.", "guest_exit_keys_in_jump"},
      {"the host's game over", HOST, IN_PLAY, GAME_OVER, false, "Game over.", "host_game_over"},
      {"the host leaving by its exit keys in the jump transition", HOST, IN_JUMP_TRANSITION, EXIT_KEYS, false,
       "Emergency exit requested.", "host_exit_keys_in_jump"},
      {"the host leaving by the pause's Quit", HOST, IN_PLAY, PAUSE_QUIT, false, "User requested exit.",
       "host_pause_quit"},
      // The recording of the guest above, which ends in the jump transition.
      {"a playback that ends in the jump transition", PLAYBACK, IN_JUMP_TRANSITION, RECORDING_ENDS, false,
       "Playback finished.", "playback_end"},
  };
  const std::string recording = ContextNetManager::getPlaybackFileName();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.reset();
    if (c.machine == PLAYBACK) {
      openManager(ContextNetManager::PLAYBACK);
      // Its last message, the jump transition, closes the transition over
      // the game in the same frame in which the playback finishes.
      expectTheScreenOpenAfterTheEnd(c.line, c.picture);
      continue;
    }
    if (c.machine == GUEST) {
      ASSERT_TRUE(joinAsGuest(c.recorded ? recording : ""));
    } else {
      ASSERT_TRUE(hostHere());
    }
    ASSERT_TRUE(skipStory());
    if (c.moment == IN_JUMP_TRANSITION) {
      serverState(GameController::STATE_JUMP_TRANSITION);
      ASSERT_TRUE(play([&] { return clientState() == GameController::STATE_JUMP_TRANSITION; }, 50));
      EXPECT_EQ(game.screens()->fadeEffect->target, 1.0f);
    }
    switch (c.ending) {
      case HOST_DIES: hostAlive = false; break;
      case EXIT_KEYS: exitKeys(); break;
      case PAUSE_QUIT: pauseAndQuit(); break;
      // The last of the game-over states, which covers the screen.
      case GAME_OVER: serverState(GameController::STATE_GAME_OVER_TRANSITION); break;
      case RECORDING_ENDS: break;
    }
    expectTheScreenOpenAfterTheEnd(c.line, c.picture);
  }
  std::remove(recording.c_str());
}

}  // namespace
