#include <cstring>
#include <string>

#include "support/ScreenTestKit.h"
#include "game/play/ContextChatInput.h"
#include "game/widgets/MenuTextEntry.h"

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

}  // namespace
