#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "support/ScreenTestKit.h"
#include "game/play/ContextChatInput.h"
#include "game/records/Configuration.h"
#include "game/widgets/MenuTextEntry.h"
#include "support/LocalGame.h"
#include "support/NetTestKit.h"

using namespace InputCodes;

namespace {

// The chat line on its own (the root opens it in network games and sends
// through the local player; the end-to-end local-network test covers that).
class ChatInputTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
  }
};

TEST_F(ChatInputTest, TakesTwentyFiveCharactersAndReturnCloses) {
  auto* chat = open(new ContextChatInput());
  chat->bDeleteWhenFinished = 1;  // the root owns the line in a game; here the stack does
  game.runFrames(1);
  EXPECT_EQ(chat->field->caption, "Send chat message:");
  EXPECT_EQ(chat->field->forceHighlight, 1);
  // The pointer stands far from the field: it takes the keys all the same.
  pointAt(0, 250);
  game.typeText(game.frame() + 1, "abcdefghijklmnopqrstuvwxyz0123");
  game.runFrames(80);
  EXPECT_STREQ(chat->text, "abcdefghijklmnopqrstuvwxy");
  std::string shot = shotNext("chat.bmp");
  game.runFrames(1);
  EXPECT_EQ(chat->bFinished, 0);
  // No network role: nothing can be sent, and Return still closes the line.
  press(DIK_RETURN);
  EXPECT_EQ(game.screens()->getTop(), screen);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, -100, -270, 150, 10), 200);  // the prompt and the text along the bottom
  EXPECT_EQ(litAround(p, 0, 100, 200, 100), 0);       // nothing above the panel
}

// A typist faster than the frames: the line takes every key of a frame, in
// the order it went down, each with the Shift of its own moment.
TEST_F(ChatInputTest, TakesEveryKeyOfAFrameInOrder) {
  auto* chat = open(new ContextChatInput());
  chat->bDeleteWhenFinished = 1;
  game.runFrames(1);
  game.runFrames(game.typeFast(game.frame(), "Hi, 7Y is fsa\b\bast!", 6) - game.frame() + 1);
  EXPECT_STREQ(chat->text, "Hi, 7Y is fast!");
  EXPECT_EQ(chat->bFinished, 0);
  // Return among a frame's keys sends the line as it stood at the Return:
  // the keys typed after it in that frame are not part of it.
  auto* sent = open(new ContextChatInput());
  game.runFrames(1);
  game.runFrames(game.typeFast(game.frame(), "ok\rxy", 5) - game.frame() + 1);
  EXPECT_EQ(sent->bFinished, 1);
  EXPECT_STREQ(sent->text, "ok");
  delete sent;
}

TEST_F(ChatInputTest, OnlyAReturnOrEscapeThatGoesDownWhileOpenCounts) {
  struct Case {
    int key;
    const char* typed;
  } cases[] = {{DIK_RETURN, ""}, {DIK_ESCAPE, "text"}};
  // A plain screen under the line while the key is held.
  Context* under = open(new Context());
  under->bEscapable = 0;
  under->bDeleteWhenFinished = 1;
  game.runFrames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Held down before the line opens.
    game.keyDown(game.frame(), c.key);
    game.runFrames(2);
    auto* chat = open(new ContextChatInput());
    chat->bDeleteWhenFinished = 1;
    game.runFrames(5);
    EXPECT_EQ(chat->bFinished, 0);
    game.keyUp(game.frame(), c.key);
    game.runFrames(2);
    game.typeText(game.frame(), c.typed);
    game.runFrames(20);
    EXPECT_STREQ(chat->text, c.typed);
    EXPECT_EQ(chat->bFinished, 0);
    press(c.key);
    EXPECT_EQ(game.screens()->getTop(), under);
  }
}

// The chat key in a local-network game: the line opens when the key is let
// go and begins with every key that went down after the key went down, in
// order, in the key's own frame and while it was held; a key that went down
// before it is not the line's, nor is the chat key itself.
class ChatKeyTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    screen->bShowMousePointer = 0;
    local = new LocalGame(NetRole::GAME_LAN, 1);
    local->bShowMousePointer = 0;
    game.screens()->push(local);
    ASSERT_TRUE(game.runUntil([&] { return local->player(local->clients[0], 0) != nullptr; }, 600));
  }
  void TearDown() override {
    if (global && !game.closed() && local) {
      game.screens()->remove(local);
      delete local;
    }
    ScreenTest::TearDown();
  }
  ContextChatInput* line() {
    return dynamic_cast<ContextChatInput*>(RootObject::of(local->clients[0])->chatInput);
  }

  LocalGame* local = nullptr;
};

TEST_F(ChatKeyTest, TheLineBeginsWithEveryKeyTypedAfterTheChatKey) {
  const int chat = global->configuration.keys[Configuration::KEY_CHAT];
  ASSERT_EQ(chat, DIK_T);
  // The chat key down and up again within frame `at`.
  const auto tapChat = [&](int at) {
    game.keyDown(at, chat);
    game.keyUp(at, chat);
  };
  // Each types from frame `at` on and returns the first frame after it.
  struct Case {
    const char* what;
    std::function<int(int at)> type;
    const char* line;
  } cases[] = {
      {"the chat key and the keys after it in one frame",
       [&](int at) {
         tapChat(at);
         return game.typeFast(at, "hello", 5);
       },
       "hello"},
      {"a key down before the chat key in its frame stays out",
       [&](int at) {
         game.typeFast(at, "x", 1);
         tapChat(at);
         return game.typeFast(at, "Hello, 7Y", 9);
       },
       "Hello, 7Y"},
      {"rollover: h goes down while the chat key is held",
       [&](int at) {
         game.keyDown(at, chat);
         game.keyDown(at + 1, DIK_H);
         game.keyUp(at + 2, chat);
         game.keyUp(at + 2, DIK_H);
         return game.typeFast(at + 3, "ello", 1);
       },
       "hello"},
      {"all of it typed while the chat key is held",
       [&](int at) {
         game.keyDown(at, chat);
         const int after = game.typeFast(at + 1, "hello", 1);
         game.keyUp(after, chat);
         return after + 1;
       },
       "hello"},
      {"part in the chat key's frame, the rest in its release's",
       [&](int at) {
         game.keyDown(at, chat);
         game.typeFast(at, "hel", 3);
         game.keyUp(at + 1, chat);
         return game.typeFast(at + 1, "lo", 2);
       },
       "hello"},
      {"a t typed after the chat key is the line's",
       [&](int at) {
         tapChat(at);
         return game.typeFast(at + 1, "type", 2);
       },
       "type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(line(), nullptr);
    game.runFrames(c.type(game.frame() + 1) - game.frame() + 2);
    ASSERT_NE(line(), nullptr);
    EXPECT_STREQ(line()->text, c.line);
    NetLogCapture log;
    game.keyPress(game.frame() + 1, DIK_RETURN);
    EXPECT_TRUE(game.runUntil([&] { return log.contains("Chat message: "); }, 50));
    EXPECT_TRUE(log.contains(std::string("Chat message: ") + c.line));
    EXPECT_EQ(line(), nullptr);
    game.runFrames(2);
  }
  // Return among the keys typed before the line opened sends it at once, as
  // it stood at the Return; Escape among them closes it unsent.
  NetLogCapture log;
  tapChat(game.frame() + 1);
  game.runFrames(game.typeFast(game.frame() + 1, "ok\rxy", 5) - game.frame() + 2);
  EXPECT_TRUE(game.runUntil([&] { return log.contains("Chat message: "); }, 50));
  EXPECT_TRUE(log.contains("Chat message: ok")) << (log.lines.empty() ? "" : log.lines.back());
  EXPECT_EQ(line(), nullptr);
  game.runFrames(2);
  game.keyDown(game.frame() + 1, chat);
  game.keyDown(game.frame() + 2, DIK_N);
  game.keyDown(game.frame() + 3, DIK_ESCAPE);
  game.keyUp(game.frame() + 4, chat);
  game.keyUp(game.frame() + 4, DIK_N);
  game.keyUp(game.frame() + 4, DIK_ESCAPE);
  game.runFrames(20);
  EXPECT_EQ(line(), nullptr);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("Chat message: ") != std::string::npos; }),
            1);
}

}  // namespace
