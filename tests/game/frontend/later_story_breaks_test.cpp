// The later story breaks: which scenes each of them lists after its chapter
// map, the last break's two, and some of them (before planets 2, 6, 9 and
// 12) playing them in a game, one after another as each is skipped.
#include <string>
#include <vector>

#include "support/SceneTestKit.h"
#include "game/frontend/CutsceneAlmostComplete.h"
#include "game/frontend/CutsceneArrival.h"
#include "game/frontend/CutsceneAsteroidNap.h"
#include "game/frontend/CutsceneChapterMap.h"
#include "game/frontend/CutsceneComets.h"
#include "game/frontend/CutsceneConstruction.h"
#include "game/frontend/CutsceneCountdown.h"
#include "game/frontend/CutsceneFoodStop.h"
#include "game/frontend/CutsceneLostAgain.h"
#include "game/frontend/CutsceneMemories.h"
#include "game/frontend/CutscenePizza.h"
#include "game/frontend/CutsceneWarpChase.h"
#include "game/frontend/CutsceneWindshield.h"
#include "game/frontend/IntroStar.h"
#include "game/frontend/OverlayStack.h"
#include "support/LocalGame.h"

namespace {

// What a scene is, in a word.
std::string kindOf(const Context* scene) {
  // Checks run in order and the first match wins, so a map is labelled by its chapter (chapter 4
  // gives "map 4"); a null scene fails every cast and gives "none", and any other type gives
  // "other".
  if (auto* map = dynamic_cast<const CutsceneChapterMap*>(scene)) return "map " + std::to_string(map->chapter);
  if (dynamic_cast<const CutscenePizza*>(scene)) return "pizza";
  if (dynamic_cast<const CutsceneComets*>(scene)) return "comets";
  if (dynamic_cast<const CutsceneConstruction*>(scene)) return "construction";
  if (dynamic_cast<const CutsceneAlmostComplete*>(scene)) return "almost complete";
  if (dynamic_cast<const CutsceneCountdown*>(scene)) return "countdown";
  if (dynamic_cast<const CutsceneMemories*>(scene)) return "memories";
  if (dynamic_cast<const CutsceneWindshield*>(scene)) return "windshield";
  if (dynamic_cast<const CutsceneAsteroidNap*>(scene)) return "asteroid nap";
  if (dynamic_cast<const CutsceneArrival*>(scene)) return "arrival";
  if (dynamic_cast<const CutsceneFoodStop*>(scene)) return "food stop";
  if (dynamic_cast<const CutsceneWarpChase*>(scene)) return "warp chase";
  if (dynamic_cast<const CutsceneLostAgain*>(scene)) return "lost again";
  return scene ? "other" : "none";
}

class LaterBreaksTest : public SceneTest {
 protected:
  // The LocalGame pushed by the in-game test is taken off the screens and freed before the base
  // teardown, and only while the game still runs and the global state exists.
  void TearDown() override {
    if (global && !game.closed() && local) {
      game.screens()->remove(local);
      delete local;
    }
    SceneTest::TearDown();
  }
  LocalGame* local = nullptr;
};

// Types 3 to 12 give a chapter map numbered type minus 2 and then one scene (type 9 gives "map 7",
// then "warp chase"); type 13 has no map, only "arrival" then "countdown".
TEST_F(LaterBreaksTest, EachLaterBreakListsItsScenesInOrder) {
  struct Case {
    int32_t type;
    std::vector<std::string> scenes;
  } cases[] = {
      {3, {"map 1", "food stop"}},    {4, {"map 2", "pizza"}},         {5, {"map 3", "lost again"}},
      {6, {"map 4", "comets"}},       {9, {"map 7", "warp chase"}},
      {7, {"map 5", "construction"}}, {8, {"map 6", "memories"}},      {10, {"map 8", "almost complete"}},
      {11, {"map 9", "windshield"}},  {12, {"map 10", "asteroid nap"}}, {13, {"arrival", "countdown"}},
  };
  for (const Case& c : cases) {
    // The returned scenes belong to the test and are deleted below once their labels are compared;
    // streaming the type names the failing case.
    std::vector<Context*> scenes = OverlayStack::scenesOfType(c.type);
    std::vector<std::string> kinds;
    for (Context* s : scenes) kinds.push_back(kindOf(s));
    EXPECT_EQ(kinds, c.scenes) << c.type;
    for (Context* s : scenes) delete s;
  }
}

TEST_F(LaterBreaksTest, TheLaterBreaksPlayTheirScenesInAGame) {
  local = new LocalGame(NetRole::GAME_LOCAL, 1);
  game.screens()->push(local);
  // Waits up to 600 frames for the first client to have ship 0, so the client is in the game
  // before any overlay is sent.
  ASSERT_TRUE(game.runUntil([&] { return local->ship(local->clients[0], 0) != nullptr; }, 600));
  // Looked up anew on every call, because the client's shared overlay appears and goes away during
  // a case; it is null when there is none or it is not an OverlayStack.
  auto clientStack = [&] {
    return dynamic_cast<OverlayStack*>(RootObject::of(local->clients[0])->getSharedOverlay());
  };
  struct Case {
    int32_t type;
    std::vector<std::string> played;
    int32_t stage;  // of the station scene, -1 for none
  } cases[] = {
      {3, {"map 1", "food stop"}, -1},
      {6, {"map 4", "comets"}, -1},
      {7, {"map 5", "construction"}, 1},
      {10, {"map 8", "almost complete"}, 2},
      {13, {"arrival", "countdown"}, 3},
  };
  for (const Case& c : cases) {
    // The stack is created, registered, typed and activated with the server as the net role, which
    // is cleared before frames run; the client side must then show its own copy.
    global->netRole = local->server;
    auto* stack = new OverlayStack();
    local->server->registerObject(stack, 0);
    stack->rpcSetType(c.type);
    stack->netActivate();
    RootObject::of(local->server)->setSharedOverlay(stack);
    global->netRole = nullptr;
    // Up to 100 frames for the client copy to exist and to have entered its first scene.
    ASSERT_TRUE(game.runUntil([&] { return clientStack() && clientStack()->currentScene(); }, 100)) << c.type;
    std::vector<std::string> played;
    while (clientStack() && clientStack()->currentScene()) {
      Context* scene = clientStack()->currentScene();
      played.push_back(kindOf(scene));
      // Ten frames must advance the current scene's clock past 0.1 s, which shows it is playing
      // and not just queued.
      game.runFrames(10);
      EXPECT_GT(scene->time, 0.1) << played.back();  // it plays
      if (auto* station = dynamic_cast<CutsceneStationSign*>(scene)) {
        // The expected picture is named by the case's stage plus 2; stage 1 gives
        // "introVeskStar:3".
        const std::string picture = "introVeskStar:" + std::to_string(c.stage + 2);
        EXPECT_EQ(station->station->stageImage.image, kez->resourceManager->find(picture, true)) << c.type;
      }
      // A click skips it; the next one is entered at once.
      const size_t left = clientStack()->scenes.count();
      game.mouseClick(game.frame(), 0);
      ASSERT_TRUE(game.runUntil([&] { return !clientStack() || clientStack()->scenes.count() < left; }, 50));
    }
    EXPECT_EQ(played, c.played) << c.type;
    // After the last skip, the client stack must go within 200 frames and the server's shared
    // overlay must be cleared.
    ASSERT_TRUE(game.runUntil([&] { return !clientStack(); }, 200)) << c.type;
    EXPECT_EQ(RootObject::of(local->server)->getSharedOverlay(), nullptr);
  }
}

}  // namespace
