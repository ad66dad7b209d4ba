// The story stack over a game of two players at one computer: built on the
// clients only under a full cover, each client skipping scenes with its own
// player's fire key or a click (never while chatting), the first client to
// run out closing it for everybody, the music fading, and what a peer may
// not set.
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/ContextManager.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "game/records/Configuration.h"
#include "game/frontend/OverlayStack.h"
#include "support/LocalGame.h"
#include "game/play/ContextChatInput.h"

using namespace InputCodes;

namespace {

// A scene that counts what the stack does to it.
struct SceneLog {
  int made = 0, entered = 0, exited = 0, deleted = 0;
};
SceneLog sceneLog;

class TestScene : public Context {
 public:
  TestScene() { ++sceneLog.made; }
  ~TestScene() override { ++sceneLog.deleted; }
  void onEnter(bool first) override {
    EXPECT_TRUE(first);
    ++sceneLog.entered;
  }
  void onExit(bool popped) override {
    EXPECT_TRUE(popped);
    ++sceneLog.exited;
  }
};

std::vector<Context*> threeScenes(int32_t type) {
  if (type == 14) return {};
  return {new TestScene(), new TestScene(), new TestScene()};
}

class StackTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    loadStandInResources({"musicMenu"});
    screen->bShowMousePointer = 0;
    sceneLog = SceneLog();
    OverlayStack::sceneMaker = &threeScenes;
    local = new LocalGame(NetRole::GAME_TWO_PLAYERS, 2);
    local->bShowMousePointer = 0;
    game.screens()->push(local);
    ASSERT_TRUE(game.runUntil([&] { return local->ship(local->clients[1], 1) != nullptr; }, 600));
  }
  void TearDown() override {
    OverlayStack::sceneMaker = &OverlayStack::scenesOfType;
    if (global && !game.closed() && local) {
      game.screens()->remove(local);
      delete local;
    }
    ScreenTest::TearDown();
  }
  // The sequencer's steps on the server.
  void open(int32_t type) {
    global->netRole = local->server;
    auto* stack = new OverlayStack();
    local->server->registerObject(stack, 0);
    stack->rpcSetType(type);
    stack->netActivate();
    RootObject::of(local->server)->setSharedOverlay(stack);
    global->netRole = nullptr;
    ASSERT_TRUE(game.runUntil([&] { return stackOf(1) != nullptr; }, 50));
  }
  // The stack as role 0 (server), 1 or 2 (the clients) holds it.
  OverlayStack* stackOf(int role) {
    NetRole* r = role == 0 ? static_cast<NetRole*>(local->server) : local->clients[size_t(role - 1)];
    return dynamic_cast<OverlayStack*>(RootObject::of(r)->getSharedOverlay());
  }
  int scenesLeft(int role) { return int(stackOf(role)->scenes.count()); }
  void press(int key) {
    game.keyPress(game.frame(), key);
    game.runFrames(2);
  }

  LocalGame* local = nullptr;
};

TEST_F(StackTest, ClientsBuildAndSkipTheirOwnScenesAndTheFirstToRunOutClosesItForAll) {
  open(2);
  ASSERT_TRUE(stackOf(0) && stackOf(1) && stackOf(2));
  EXPECT_EQ(stackOf(0)->type, 2);
  EXPECT_EQ(stackOf(1)->type, 2);
  EXPECT_EQ(scenesLeft(0), 0);  // the server builds none
  EXPECT_EQ(scenesLeft(1), 3);
  EXPECT_EQ(scenesLeft(2), 3);
  EXPECT_EQ(sceneLog.made, 6);
  // Built under a full cover, which unwinds once the first scene is entered.
  SpiralEffect* cover = global->contextManager->fadeEffect;
  EXPECT_GT(cover->level, 0.9f);
  EXPECT_EQ(cover->target, 0.0f);
  game.runFrames(2);
  EXPECT_EQ(sceneLog.entered, 2);
  // Activated again (a replication image after the activation): one list.
  global->netRole = local->clients[0];
  stackOf(1)->netPostReplicate();
  global->netRole = nullptr;
  EXPECT_EQ(scenesLeft(1), 3);

  // Player 1's fire key skips on the first client; held, it skips one only.
  const int32_t* keys = global->configuration.keys;
  ASSERT_EQ(keys[Configuration::KEY_FIRE], 57);
  ASSERT_EQ(keys[Configuration::KEY_FIRE + 1], 42);
  game.keyDown(game.frame(), 57);
  game.runFrames(10);
  game.keyUp(game.frame(), 57);
  game.runFrames(2);
  EXPECT_EQ(scenesLeft(1), 2);
  EXPECT_EQ(scenesLeft(2), 3);
  EXPECT_EQ(sceneLog.exited, 1);
  EXPECT_EQ(sceneLog.entered, 3);
  // Player 2's key on the second player's client only.
  press(42);
  EXPECT_EQ(scenesLeft(1), 2);
  EXPECT_EQ(scenesLeft(2), 2);
  // A scene that ends itself goes at the next tick without input.
  stackOf(2)->currentScene()->bFinished = 1;
  game.runFrames(1);
  EXPECT_EQ(scenesLeft(2), 1);
  // A click skips on both.
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(scenesLeft(1), 1);
  EXPECT_EQ(scenesLeft(2), 0);
  // While a chat line is open nothing skips.
  ContextChatInput chat;
  RootObject::of(local->clients[0])->chatInput = &chat;
  press(57);
  RootObject::of(local->clients[0])->chatInput = nullptr;
  EXPECT_EQ(scenesLeft(1), 1);

  // The second client ran out: once the stack is older than 0.75 s the
  // overlay closes on every machine; the first client's scene exits once,
  // and the music fades over a second.
  auto* music = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicMenu", true));
  ASSERT_NE(music, nullptr);
  kez->audio->setMusic(music);
  const int exitedBefore = sceneLog.exited;
  ASSERT_TRUE(game.runUntil([&] { return !stackOf(0) && !stackOf(1) && !stackOf(2); }, 100));
  EXPECT_EQ(sceneLog.exited, exitedBefore + 1);
  EXPECT_EQ(sceneLog.deleted, 6);
  // Fading, no longer the current music.
  EXPECT_EQ(kez->audio->currentMusic, nullptr);
  EXPECT_FALSE(music->isStopped());
}

TEST_F(StackTest, EscapeClosesTheStoryForEverybody) {
  open(1);
  game.runFrames(60);  // past the first 0.75 s
  press(DIK_ESCAPE);
  ASSERT_TRUE(game.runUntil([&] { return !stackOf(0) && !stackOf(1) && !stackOf(2); }, 50));
  EXPECT_EQ(sceneLog.deleted, 6);
  EXPECT_EQ(sceneLog.exited, 2);  // each client's current scene, once
}

TEST_F(StackTest, EmptyStacksCloseAfterTheirFirstMomentsAndHostileTypesBuildNothing) {
  // The ending stack is empty, and says nothing about it.
  open(14);
  const int opened = game.frame();
  EXPECT_EQ(scenesLeft(1), 0);
  ASSERT_TRUE(game.runUntil([&] { return !stackOf(0) && !stackOf(1) && !stackOf(2); }, 100));
  EXPECT_GE((game.frame() - opened) * 0.015, 0.75);
  EXPECT_TRUE(logLinesWith("Unknown overlay stack").empty());

  // A type outside 1..14 does not travel, and a stack that holds one builds nothing.
  for (int32_t type : {0, 15, -3, 1 << 30}) {
    OverlayStackSetTypeRPC m(nullptr, type);
    OverlayStack stack;
    m.target = &stack;
    EXPECT_FALSE(m.isValid()) << type;
  }
  global->netRole = local->clients[0];
  OverlayStack hostile;
  hostile.type = 99;
  hostile.netPostReplicate();
  global->netRole = nullptr;
  EXPECT_EQ(hostile.scenes.count(), 0u);
  EXPECT_EQ(logLinesWith("Unknown overlay stack type 99: no scenes.").size(), 1u);
  EXPECT_EQ(sceneLog.made, 0);
}

}  // namespace
