// The player's road from the real main menu to a running solo game, once by
// the keyboard alone ('s', 'n', 'n') and once by the mouse alone: the
// game-type menu, the solo menu, the net manager waiting for its local
// client, and the game, each with its picture and its log lines in order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/MenuTestKit.h"
#include "engine/ContextManager.h"
#include "engine/Renderable.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/widgets/ContextBackground.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextSoloGame.h"
#include "game/frontend/ContextStartGame.h"
#include "game/net/Client.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"

using namespace InputCodes;

namespace {

int litNear(const Picture& p, int x, int y, int w, int h) {
  int n = 0;
  for (int dy = -h; dy <= h; ++dy)
    for (int dx = -w; dx <= w; ++dx) n += (p.at(x + dx, y + dy) & 0xFFFFFF) != 0;
  return n;
}

// The log's messages (after the time column), in order.
const std::vector<std::string>& logMessages(const GameHarness& game) {
  return game.logMessages();
}

struct Road {
  const char* name;
  const char* prefix;
  // Goes on from the screen that is on top: the main menu, the game-type menu,
  // the solo menu (each step runs a few frames).
  std::function<void(GameHarness&)> steps[3];
};

// A page's hotkey: the key with Shift held.
void press(GameHarness& game, int code) {
  game.keyDown(game.frame(), DIK_LSHIFT);
  game.keyPress(game.frame(), code);
  game.keyUp(game.frame() + 2, DIK_LSHIFT);
  game.runFrames(3);
}

void clickAt(GameHarness& game, float x, float y) {
  game.pointerAt(game.frame(), x, y);
  game.runFrames(2);
  game.mouseClick(game.frame(), 0);
  game.runFrames(3);
}

TEST(SoloRoad, FromTheMainMenuByKeysAndByMouseASoloGameStarts) {
  const Road roads[] = {
      {"keys", "", {[](GameHarness& g) { press(g, DIK_S); }, [](GameHarness& g) { press(g, DIK_N); },
                [](GameHarness& g) { press(g, DIK_N); }}},
      // "Save the World"; the solo entry (chosen already, clicked all the
      // same) and Next; Next of the solo menu.
      {"mouse", "mouse-", {[](GameHarness& g) { clickAt(g, 0, -50); },
                 [](GameHarness& g) {
                   clickAt(g, -200, 150);
                   clickAt(g, 300, -250);
                 },
                 [](GameHarness& g) { clickAt(g, 300, -250); }}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    GameHarness::Options options;
    options.extraSettings = "defaultLanguage=0\r\n";
    GameHarness game(options);
    std::vector<std::string> pictures;
    auto shot = [&](const std::string& name) {
      // The keyboard's pictures under their own names, the mouse's marked.
      std::string path = game.userFile(std::string(road.prefix) + name);
      game.screenshotAt(game.frame(), path);
      game.runFrames(1);
      pictures.push_back(path);
      return Picture(path);
    };
    auto top = [&] { return game.screens()->getTop(); };

    // A fresh user folder: the main menu asks for a name, and the profile
    // the player types is the current one from then on.
    ASSERT_TRUE(game.runToMainMenu("Pilot"));
    ASSERT_EQ(global->profiles.countProfiles(), 1);
    ASSERT_STREQ(global->profiles.getCurrentProfile().name, "Pilot");
    game.runFrames(10);
    ASSERT_EQ(top(), global->mainMenu);
    // Out of the way of the widgets in the pictures.
    game.pointerAt(game.frame(), 380, 280);
    game.runFrames(2);
    const size_t from = logMessages(game).size();

    road.steps[0](game);
    auto* gameType = dynamic_cast<ContextStartGame*>(top());
    ASSERT_NE(gameType, nullptr);
    EXPECT_EQ(gameType->entry, 0);
    game.pointerAt(game.frame(), 380, 280);
    game.runFrames(40);  // the transition has opened
    Picture typePicture = shot("gametype.bmp");
    ASSERT_TRUE(typePicture.ok);
    // The check mark in the solo entry, the entries' captions, the bottom row.
    int mark = 0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx) mark += ((typePicture.at(-200 + dx, 150 + dy) >> 16) & 0xFF) >= 0x78;
    EXPECT_GT(mark, 10);
    for (int k = 0; k < ContextStartGame::ENTRY_COUNT; ++k)
      EXPECT_GT(litNear(typePicture, -120, 150 - 75 * k, 40, 6), 20) << k;
    EXPECT_GT(litNear(typePicture, 300, -250, 50, 10), 100);

    road.steps[1](game);
    ASSERT_NE(dynamic_cast<ContextSoloGame*>(top()), nullptr);
    game.pointerAt(game.frame(), 380, 280);
    game.runFrames(40);
    Picture soloPicture = shot("solo.bmp");
    ASSERT_TRUE(soloPicture.ok);
    EXPECT_GT(litNear(soloPicture, -300, 75, 60, 8), 50);  // "New mission"
    EXPECT_GT(litNear(soloPicture, 300, -250, 50, 10), 100);  // Next

    road.steps[2](game);
    auto* manager = dynamic_cast<ContextNetManager*>(top());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(global->netManager, manager);
    EXPECT_EQ(manager->gameType, ContextNetManager::SOLO);
    Picture waiting = shot("netmanager.bmp");
    ASSERT_TRUE(waiting.ok);
    ASSERT_TRUE(game.runUntil([&] { return manager->state == ContextNetManager::PLAYING; }, 300));
    ASSERT_TRUE(game.runUntil([&] { return manager->isClientConnected(); }, 300));
    // The player's ship arrives and flies.
    auto flying = [&] {
      RootObject* root = RootObject::of(manager->client);
      PlayerInfo* player = root ? root->firstPlayer() : nullptr;
      return player && player->getShip() && player->getShip()->state == PlayerObject::STATE_FLYING;
    };
    // A story break before the first wave goes on clicks, scene by scene.
    for (int wait = 0; wait < 20 && !flying(); ++wait) {
      if (game.runUntil(flying, 50)) break;
      game.mouseClick(game.frame(), 0);
    }
    ASSERT_TRUE(flying());
    game.runFrames(10);
    // The game's star backdrop is hidden: the field is black but for the game.
    for (KezBase* f = RootObject::of(manager->client)->getGameController()->getBackground()->firstKezChild(); f;
         f = f->nextKezSibling())
      if (auto* r = dynamic_cast<Renderable*>(f)) r->bHidden = 1;
    Picture playing = shot("playing.bmp");
    ASSERT_TRUE(playing.ok);
    EXPECT_EQ(top(), manager);
    EXPECT_EQ(manager->state, ContextNetManager::PLAYING);

    const std::vector<std::string> expected = {
        "ContextStartGame::tickContents(): Starting net manager for gametype 0, bFriendsGame=0",
        "ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, bFriendsGame=0, bDoNotMatch=0",
        "ContextNetManager::onStateChange(): State=6",
        "ContextNetManager::onStateChange(): State=7",
        "MessageViewer::addMessage(): > Play!",
    };
    std::vector<std::string> messages = logMessages(game);
    size_t next = 0;
    for (size_t i = from; i < messages.size() && next < expected.size(); ++i)
      if (messages[i] == expected[next]) ++next;
    EXPECT_EQ(next, expected.size()) << "not in the log in order: " << expected[std::min(next, expected.size() - 1)];

    // The manager waited with its status line and Cancel; in the game its
    // widgets are gone and the ship stands near the bottom of the black field.
    EXPECT_GT(litNear(waiting, 0, 250, 150, 8), 50);
    EXPECT_GT(litNear(waiting, -300, -250, 50, 10), 100);
    EXPECT_EQ(litNear(playing, 0, 250, 150, 8), 0);
    EXPECT_EQ(litNear(playing, -300, -250, 50, 10), 0);
    EXPECT_GT(litNear(playing, 0, -150, 40, 40), 500);
    keepPicturesIfAsked(pictures);
  }
}

}  // namespace
