#include "support/ScreenTestKit.h"
#include "game/play/GameController.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextSoloGame.h"
#include "game/frontend/ContextStartGame.h"
#include "game/widgets/MenuButton.h"
#include "game/play/OverlayPause.h"
#include "game/net/Client.h"
#include "game/net/Server.h"

using namespace InputCodes;

namespace {

// A solo game started from the game-type menu by its keys, and its pause.
class PauseTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    loadStandInResources({"mousePointer"});
    menu = open(new ContextStartGame());
    game.runFrames(1);
    pressShifted(DIK_N);
    pressShifted(DIK_N);
    manager = dynamic_cast<ContextNetManager*>(game.screens()->getTop());
    ASSERT_TRUE(manager);
    ASSERT_TRUE(game.runUntil([&] { return manager->state == ContextNetManager::PLAYING && flying(); }, 600));
  }
  bool flying() {
    RootObject* root = RootObject::of(manager->client);
    PlayerInfo* p = root ? root->firstPlayer() : nullptr;
    return p && p->getShip() && p->getShip()->state == PlayerObject::STATE_FLYING;
  }
  Server* server() { return static_cast<Server*>(global->server); }
  // The pause as the client holds it, or null.
  OverlayPause* clientPause() {
    RootObject* root = RootObject::of(manager->client);
    return root ? dynamic_cast<OverlayPause*>(root->getSharedOverlay()) : nullptr;
  }
  OverlayPause* serverPause() {
    RootObject* root = RootObject::of(server());
    return root ? dynamic_cast<OverlayPause*>(root->getSharedOverlay()) : nullptr;
  }
  // Escape, and frames until the pause shows on the client.
  OverlayPause* pause() {
    press(DIK_ESCAPE);
    EXPECT_TRUE(game.runUntil([&] { return clientPause() != nullptr; }, 50));
    return clientPause();
  }
  // Frames until the pause has been shown for more than its shortest time.
  void waitShown(OverlayPause* p) {
    game.runUntil([&] { return p->timeInState > ContextOverlay::MIN_SHOWN + 0.1; }, 200);
  }

  ContextStartGame* menu = nullptr;
  ContextNetManager* manager = nullptr;
};

TEST_F(PauseTest, APauseWhoseButtonsAHostDeletedTicksOn) {
  OverlayPause* p = pause();
  ASSERT_TRUE(p);
  p->deleteChildren();  // as a host's message may, on every machine
  EXPECT_EQ(p->resumeButton(), nullptr);
  EXPECT_EQ(p->quitButton(), nullptr);
  game.runFrames(3);
  EXPECT_EQ(clientPause(), p);
}

TEST_F(PauseTest, EscapeOpensOnePauseOnEveryMachineAndTheWorldStandsStill) {
  OverlayPause* p = pause();
  ASSERT_TRUE(p);
  ASSERT_TRUE(serverPause());
  EXPECT_EQ(p->objectUID, serverPause()->objectUID);
  EXPECT_EQ(game.screens()->getTop(), manager);  // Escape did not close the net manager
  // A second Escape or Pause makes no second pause.
  const int32_t id = p->objectUID;
  press(DIK_PAUSE);
  game.runFrames(10);
  EXPECT_EQ(clientPause(), p);
  EXPECT_EQ(serverPause()->objectUID, id);
  EXPECT_EQ(p->resumeButton()->caption, "Resume game");
  EXPECT_EQ(p->quitButton()->helpText, "Leave current game (your progress is saved)");
  EXPECT_EQ(p->resumeButton()->hotkey, 0);

  // The game's world does not move while paused.
  GameController* gc = RootObject::of(server())->getGameController();
  ASSERT_TRUE(gc);
  const double stood = gc->timeInState;
  game.runFrames(20);
  EXPECT_EQ(gc->timeInState, stood);

  pointAt(100, -60);
  game.runFrames(1);
  std::string shot = shotNext("pause.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // The panel with its two buttons over the ship, which stays drawn below it;
  // the pointer where it stands.
  EXPECT_GT(litAround(picture, 0, 25, 100, 8), 200);
  EXPECT_GT(litAround(picture, 0, -25, 100, 8), 200);
  EXPECT_GT(litAround(picture, 0, 100, 150, 8), 100);
  EXPECT_GT(litAround(picture, 0, -150, 20, 20), 100);
  EXPECT_GT(litAround(picture, 108, -70, 8, 8), 10);
}

TEST_F(PauseTest, ResumeAndQuitWaitForTheFirstMomentsThenResumeClosesAndQuitLeavesToTheGameTypeMenu) {
  OverlayPause* p = pause();
  ASSERT_TRUE(p);
  // At once: Resume is dropped at the next network tick, Quit is not kept.
  clickAt(0, 25);
  game.runFrames(4);
  EXPECT_EQ(p->bFinished, 0);
  clickAt(0, -25);
  EXPECT_EQ(manager->client->quitReason, 0);
  waitShown(p);
  EXPECT_EQ(clientPause(), p);
  EXPECT_EQ(manager->client->quitReason, 0);
  // Later Resume closes it everywhere.
  clickAt(0, 25);
  ASSERT_TRUE(game.runUntil([&] { return !clientPause() && !serverPause(); }, 50));
  game.runFrames(10);
  EXPECT_EQ(clientPause(), nullptr);  // the Escape that opened it does not open it again

  // Again, and Quit after the first moments leaves the game.
  p = pause();
  ASSERT_TRUE(p);
  waitShown(p);
  const size_t from = logMessages().size();
  clickAt(0, -25);
  game.runFrames(3);
  EXPECT_TRUE(logHasInOrder({"MessageViewer::addMessage(): > User requested exit.",
                             "ContextNetManager::onStateChange(): State=8", "MessageViewer::addMessage(): > Stop.",
                             "ContextNetManager::reset(): Resetting...", "ContextNetManager::reset(): Reset OK."},
                            from));
  EXPECT_EQ(game.screens()->getTop(), menu);
  EXPECT_EQ(menu->entry, 0);
  EXPECT_EQ(global->netManager, nullptr);
}

// (An Escape typed into a chat line leaves the pause alone:
// ChatKeyTest.LinesTypedWhileThePauseShowsLeaveItOpen shows it in a network
// game, where a line can be typed.)
TEST_F(PauseTest, EscapeClosesThePauseOnlyAfterItsFirstMoments) {
  OverlayPause* p = pause();
  ASSERT_TRUE(p);
  press(DIK_ESCAPE);
  game.runFrames(4);
  EXPECT_EQ(p->bCloseRequested, 0);  // dropped at the next network tick
  waitShown(p);
  EXPECT_EQ(clientPause(), p);

  press(DIK_ESCAPE);
  ASSERT_TRUE(game.runUntil([&] { return !clientPause() && !serverPause(); }, 50));
  EXPECT_EQ(game.screens()->getTop(), manager);
}

// A key tapped just before Escape (a letter, or F9, which takes a picture)
// so that both go out in one input of the client, or Pause going down in the
// same frame as a letter: the pause opens all the same.
TEST_F(PauseTest, EscapeOrPauseJustAfterAnotherKeyOpensThePause) {
  const struct Case {
    const char* what;
    int first;
    int framesBefore;  // from the first key going down to the pause key's
    int pauseKey;
  } cases[] = {
      {"A one frame before Escape", DIK_A, 1, DIK_ESCAPE},
      {"F9 two frames before Escape", DIK_F9, 2, DIK_ESCAPE},
      {"F9 three frames before Escape", DIK_F9, 3, DIK_ESCAPE},
      {"A and Pause in one frame", DIK_A, 0, DIK_PAUSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Just after the client sent an input: it sends every fourth frame, so
    // both keys go out in its next one.
    game.runFrames(1);
    ASSERT_TRUE(game.runUntil([&] { return manager->client->tickedThisFrame != 0; }, 10));
    game.keyPress(game.frame(), c.first);
    game.keyPress(game.frame() + c.framesBefore, c.pauseKey);
    OverlayPause* p = game.runUntil([&] { return clientPause() != nullptr; }, 50) ? clientPause() : nullptr;
    EXPECT_TRUE(p) << "the pause opened";
    if (!p) continue;
    waitShown(p);
    press(DIK_ESCAPE);
    ASSERT_TRUE(game.runUntil([&] { return !clientPause() && !serverPause(); }, 50));
  }
}

TEST_F(PauseTest, OtherPlayersPointersShowInNetworkGamesAndEveryPlayersInPlayback) {
  OverlayPause* p = pause();
  ASSERT_TRUE(p);
  PlayerInfo* player = RootObject::of(manager->client)->firstPlayer();
  ASSERT_TRUE(player && player->hostId == manager->client->hostUID);  // this machine's
  pointAt(-200, 100);
  // The server hands the pointer back now and then.
  ASSERT_TRUE(game.runUntil([&] { return player->pointer.x == -200.0f && player->pointer.y == 100.0f; }, 100));
  // The name stands 35 units right of the pointer and 30 below it; the
  // pointer's own picture is where the local pointer is anyway.
  struct Case {
    int32_t gameType;
    bool nameShown;
  } cases[] = {{NetRole::GAME_LOCAL, false}, {NetRole::GAME_TWO_PLAYERS, false}, {NetRole::GAME_LAN, false},
               {NetRole::GAME_PLAYBACK, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameType);
    manager->client->gameType = c.gameType;
    std::string shot = shotNext("pause-pointers.bmp");
    game.runFrames(1);
    Picture picture(shot);
    ASSERT_TRUE(picture.ok);
    // The first player's colour is a strong blue, unlike the orange panel.
    int name = 0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -40; dx <= 40; ++dx) {
        uint32_t c = picture.at(-200 + 35 + 40 + dx, 100 - 30 + dy);
        name += (c & 0xFF) > 0xA0 && ((c >> 16) & 0xFF) < 0x60;
      }
    if (c.nameShown) EXPECT_GT(name, 20);
    else EXPECT_EQ(name, 0);
  }
  manager->client->gameType = NetRole::GAME_LOCAL;
}

}  // namespace
