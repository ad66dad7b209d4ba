#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/Console.h"
#include "game/play/ContextChatInput.h"
#include "game/play/ContextOverlay.h"
#include "game/records/Configuration.h"
#include "game/widgets/MenuTextEntry.h"
#include "support/LocalGame.h"
#include "support/NetTestKit.h"

using namespace InputCodes;

namespace {

// The chat line on its own, handed every key of each frame as the root
// hands it the keys typed for it in a network game (the root opens it and
// sends through the local player; the tests below cover that).
class ChatInputTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
  }
  // A line on the screen stack: only its own keys close it, as in a game
  // (the stack's Escape would close and delete a screen).
  ContextChatInput* openLine() {
    auto* chat = open(new ContextChatInput());
    chat->bEscapable = 0;
    return chat;
  }
  // Runs up to `frames` frames, the line taking each frame's keys, and
  // stops once it has ended (the stack deletes an ended line at its next
  // frame).
  void typeInto(ContextChatInput* chat, int frames) {
    for (int i = 0; i < frames && !chat->bFinished; ++i) {
      game.runFrames(1);
      for (const KezInput::TypedKey& key : kez->input->typedKeys()) chat->takeKey(key);
    }
  }
};

TEST_F(ChatInputTest, TakesTwentyFiveCharactersAndReturnCloses) {
  auto* chat = openLine();
  chat->bDeleteWhenFinished = 1;  // the root owns the line in a game; here the stack does
  game.runFrames(1);
  EXPECT_EQ(chat->field->caption, "Send chat message:");
  EXPECT_EQ(chat->field->forceHighlight, 1);
  // The pointer stands far from the field: it takes the keys all the same.
  pointAt(0, 250);
  game.typeText(game.frame() + 1, "abcdefghijklmnopqrstuvwxyz0123");
  typeInto(chat, 80);
  EXPECT_STREQ(chat->text, "abcdefghijklmnopqrstuvwxy");
  std::string shot = shotNext("chat.bmp");
  typeInto(chat, 1);
  EXPECT_EQ(chat->bFinished, 0);
  // No network role: nothing can be sent, and Return still closes the line.
  pressNext(DIK_RETURN);
  typeInto(chat, 1);
  game.runFrames(1);
  EXPECT_EQ(game.screens()->getTop(), screen);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, -100, -270, 150, 10), 200);  // the prompt and the text along the bottom
  EXPECT_EQ(litAround(p, 0, 100, 200, 100), 0);       // nothing above the panel
}

// A typist faster than the frames: the line takes every key of a frame, in
// the order it went down, each with the Shift of its own moment.
TEST_F(ChatInputTest, TakesEveryKeyOfAFrameInOrder) {
  auto* chat = openLine();
  chat->bDeleteWhenFinished = 1;
  game.runFrames(1);
  typeInto(chat, game.typeFast(game.frame(), "Hi, 7Y is fsa\b\bast!", 6) - game.frame() + 1);
  EXPECT_STREQ(chat->text, "Hi, 7Y is fast!");
  EXPECT_EQ(chat->bFinished, 0);
  // Return among a frame's keys sends the line as it stood at the Return:
  // the keys typed after it in that frame are not part of it.
  auto* sent = openLine();
  game.runFrames(1);
  typeInto(sent, game.typeFast(game.frame(), "ok\rxy", 5) - game.frame() + 1);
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
    auto* chat = openLine();
    chat->bDeleteWhenFinished = 1;
    typeInto(chat, 5);
    EXPECT_EQ(chat->bFinished, 0);
    game.keyUp(game.frame(), c.key);
    typeInto(chat, 2);
    game.typeText(game.frame(), c.typed);
    typeInto(chat, 20);
    EXPECT_STREQ(chat->text, c.typed);
    EXPECT_EQ(chat->bFinished, 0);
    pressNext(c.key);
    typeInto(chat, 1);
    game.runFrames(1);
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
  ContextChatInput* line() { return RootObject::of(local->clients[0])->chatInput; }
  // The chat key down and up again within frame `at`.
  void tapChat(int at) {
    game.keyDown(at, DIK_T);
    game.keyUp(at, DIK_T);
  }

  // What the server took from the player's keys, looked at after every frame.
  struct Played {
    bool paused = false, fired = false, missile = false;
    std::set<int32_t> keys;
  };
  void look(Played& seen) {
    RootObject* root = RootObject::of(local->server);
    PlayerInfo* p = local->player(local->server, 0);
    if (root && root->getSharedOverlay()) seen.paused = true;
    if (!p) return;
    seen.fired = seen.fired || p->bFire;
    seen.missile = seen.missile || p->bMissile;
    if (p->lastKey) seen.keys.insert(p->lastKey);
  }
  // Runs `frames` frames, looking after each.
  void run(int frames, Played& seen) {
    for (int i = 0; i < frames; ++i) {
      game.runFrames(1);
      look(seen);
    }
  }
  // The texts of the "Chat message: " lines in `log`, in order.
  static std::vector<std::string> sent(const NetLogCapture& log) {
    std::vector<std::string> texts;
    const std::string mark = "Chat message: ";
    for (const std::string& l : log.lines)
      if (size_t at = l.find(mark); at != std::string::npos) texts.push_back(l.substr(at + mark.size()));
    return texts;
  }

  LocalGame* local = nullptr;
};

TEST_F(ChatKeyTest, TheLineBeginsWithEveryKeyTypedAfterTheChatKey) {
  const int chat = global->configuration.keys[Configuration::KEY_CHAT];
  ASSERT_EQ(chat, DIK_T);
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

// The line is the keys' owner from the chat key's press, and shows once the
// key is let go.
TEST_F(ChatKeyTest, TheLineShowsWhenTheChatKeyIsLetGo) {
  RootObject* root = RootObject::of(local->clients[0]);
  game.keyDown(game.frame() + 1, DIK_T);
  game.runFrames(5);
  ASSERT_NE(line(), nullptr);
  EXPECT_FALSE(root->chatInputShown);
  game.keyUp(game.frame() + 1, DIK_T);
  game.runFrames(2);
  EXPECT_TRUE(root->chatInputShown);
  game.keyPress(game.frame() + 1, DIK_ESCAPE);
  game.runFrames(3);
  EXPECT_EQ(line(), nullptr);
}

// The pause stops no chat: lines are typed while it shows, and their keys
// (the Escape that drops a line, the Return that sends one) neither play nor
// touch the pause, even past the bound of a stalled frame's presses; an
// Escape of the game's closes it.
TEST_F(ChatKeyTest, LinesTypedWhileThePauseShowsLeaveItOpen) {
  const auto pauseOf = [&](NetRole* role) {
    RootObject* root = RootObject::of(role);
    return root ? dynamic_cast<ContextOverlay*>(root->getSharedOverlay()) : nullptr;
  };
  game.keyPress(game.frame() + 1, DIK_ESCAPE);
  ASSERT_TRUE(game.runUntil([&] { return pauseOf(local->clients[0]) && pauseOf(local->server); }, 50));
  ContextOverlay* pause = pauseOf(local->clients[0]);
  // Past its first moments, when an Escape of the game's would close it.
  game.runUntil([&] { return pause->timeInState > ContextOverlay::MIN_SHOWN + 0.1; }, 200);
  // Each types from frame `at` on and returns the first frame after it.
  const struct Case {
    const char* what;
    std::function<int(int at)> type;
    std::vector<std::string> sent;
  } cases[] = {
      {"a line, then Escape",
       [&](int at) {
         tapChat(at);
         at = game.typeText(at + 2, "hi");
         game.keyPress(at, DIK_ESCAPE);
         return at + 2;
       },
       {}},
      {"Escape while the chat key is held",
       [&](int at) {
         game.keyDown(at, DIK_T);
         game.keyPress(at + 2, DIK_ESCAPE);
         game.keyUp(at + 5, DIK_T);
         return at + 6;
       },
       {}},
      {"a stall: t, 300 a, Escape, t, Escape",
       [&](int at) {
         tapChat(at);
         for (int i = 0; i < 300; ++i) {
           game.keyDown(at, DIK_A);
           game.keyUp(at, DIK_A);
         }
         for (int code : {DIK_ESCAPE, DIK_T, DIK_ESCAPE}) {
           game.keyDown(at, code);
           game.keyUp(at, code);
         }
         return at + 3;
       },
       {}},
      {"a line, then Return",
       [&](int at) {
         tapChat(at);
         return game.typeText(at + 2, "paused\r");
       },
       {"paused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetLogCapture log;
    Played seen;
    run(c.type(game.frame() + 1) - game.frame() + 20, seen);
    EXPECT_EQ(sent(log), c.sent);
    EXPECT_EQ(line(), nullptr);
    EXPECT_EQ(pause->bCloseRequested, 0);
    EXPECT_EQ(pauseOf(local->clients[0]), pause);
    EXPECT_NE(pauseOf(local->server), nullptr);
    EXPECT_FALSE(seen.missile);
    EXPECT_TRUE(seen.keys.empty());
  }
  game.keyPress(game.frame() + 1, DIK_ESCAPE);
  EXPECT_TRUE(game.runUntil([&] { return !pauseOf(local->clients[0]) && !pauseOf(local->server); }, 50));
}

// Whose the keys are: from the press of the chat key that begins a line
// (one typed while no line is open and the console is closed) to the Return
// or Escape that ends it, every key is the line's and does not play; a chat
// key typed into a line or the console is a letter there; one typed right
// after the key that ended a line begins the next. When the program stalls
// (a row's keys all typed between two frames), a press dropped past the
// presses a frame keeps is nobody's, and a Return or Escape kept past them
// ends only the line begun or open before them. Each row types from frame
// `at` on and returns the first frame after its keys; the server must have
// got exactly the lines listed, no line may be left open, and the keys typed
// for a line or the console, or dropped, must give no pause, shot, missile
// or key.
TEST_F(ChatKeyTest, TheKeysOfALineAreTheLinesAlone) {
  ASSERT_EQ(global->configuration.keys[Configuration::KEY_CHAT], DIK_T);
  ASSERT_EQ(global->configuration.keys[Configuration::KEY_FIRE], DIK_SPACE);
  ASSERT_EQ(global->configuration.keys[Configuration::KEY_MISSILE], DIK_RETURN);
  // (No t: the chat key cannot go down again while it is held.)
  std::string many;
  for (int i = 0; i < 300; ++i) many += "abcdefghijklmnopqrsuvwxyz0123456789"[i % 35];
  // A key down and up again within frame `at`.
  const auto tap = [&](int at, int code) {
    game.keyDown(at, code);
    game.keyUp(at, code);
  };
  // A program that stalls: every key of `keys` typed between two frames, in
  // order; past the presses a frame keeps, text is dropped and a Return or
  // Escape is kept.
  const auto stall = [&](int at, const std::vector<int>& keys) {
    for (int code : keys) tap(at, code);
    return at + 1;
  };
  const std::vector<int> aaa(300, DIK_A);
  const auto join = [](std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::string sentAs(ContextChatInput::MAX_LENGTH, 'a');
  // Left Shift with the key left of 1 opens and closes the console.
  const auto toggleConsole = [&](int at) {
    game.keyDown(at, DIK_LSHIFT);
    game.keyPress(at + 1, DIK_GRAVE);
    game.keyUp(at + 2, DIK_LSHIFT);
    return at + 3;
  };
  struct Case {
    const char* what;
    std::function<int(int at)> type;
    std::vector<std::string> sent;
    // The keys the game may get: the Shift that opened the console.
    std::set<int32_t> played;
  } cases[] = {
      {"a chat key typed into a line, held past the Return that sends it",
       [&](int at) {
         tapChat(at);
         at = game.typeFast(at + 1, "go", 2);
         game.keyDown(at, DIK_T);
         game.keyDown(at + 1, DIK_RETURN);
         game.keyUp(at + 2, DIK_RETURN);
         game.keyUp(at + 9, DIK_T);
         return at + 10;
       },
       {"got"},
       {}},
      {"a chat key typed into the console",
       [&](int at) {
         at = game.typeText(toggleConsole(at), "status test\r");
         return toggleConsole(at);
       },
       {},
       {DIK_LSHIFT}},
      {"a chat key right after the Return that sent a line, in its frame",
       [&](int at) {
         tapChat(at);
         at = game.typeFast(at + 1, "ok", 2);
         at = game.typeFast(at, "\rtgo", 4);
         game.keyPress(at + 1, DIK_RETURN);
         return at + 3;
       },
       {"ok", "go"},
       {}},
      {"a chat key right after the Return that sent a line, in the next frame",
       [&](int at) {
         tapChat(at);
         at = game.typeFast(at + 1, "ok\r", 3);
         at = game.typeFast(at, "tgo", 3);
         game.keyPress(at + 1, DIK_RETURN);
         return at + 3;
       },
       {"ok", "go"},
       {}},
      {"Escape typed while the chat key is held",
       [&](int at) {
         game.keyDown(at, DIK_T);
         game.typeFast(at + 1, "no", 2);
         game.keyPress(at + 2, DIK_ESCAPE);
         game.keyUp(at + 6, DIK_T);
         return at + 7;
       },
       {},
       {}},
      {"Return typed while the chat key is held",
       [&](int at) {
         game.keyDown(at, DIK_T);
         game.typeFast(at + 1, "hi", 2);
         game.keyDown(at + 2, DIK_RETURN);
         game.keyUp(at + 8, DIK_RETURN);
         game.keyUp(at + 9, DIK_T);
         return at + 10;
       },
       {"hi"},
       {}},
      {"Space typed while the chat key is held, held on after the line opens",
       [&](int at) {
         game.keyDown(at, DIK_T);
         game.typeFast(at + 1, "a", 1);
         game.keyDown(at + 2, DIK_SPACE);
         game.keyUp(at + 3, DIK_T);
         game.typeFast(at + 4, "b", 1);
         game.keyUp(at + 12, DIK_SPACE);
         game.keyPress(at + 13, DIK_RETURN);
         return at + 15;
       },
       {"a b"},
       {}},
      {"300 keys and Return while the chat key is held",
       [&](int at) {
         game.keyDown(at, DIK_T);
         at = game.typeFast(at + 1, many, 10);
         game.keyPress(at, DIK_RETURN);
         game.keyUp(at + 2, DIK_T);
         return at + 3;
       },
       {many.substr(0, ContextChatInput::MAX_LENGTH)},
       {}},
      {"a stall: t, 300 a, Escape, t, g, o, Escape",
       [&](int at) {
         return stall(at, join({{DIK_T}, aaa, {DIK_ESCAPE, DIK_T, DIK_G, DIK_O, DIK_ESCAPE}})) + 6;
       },
       {},
       {}},
      {"a stall: t, 300 a, Return, t, g, o, Return",
       [&](int at) {
         return stall(at, join({{DIK_T}, aaa, {DIK_RETURN, DIK_T, DIK_G, DIK_O, DIK_RETURN}})) + 6;
       },
       {sentAs},
       {}},
      {"a line open before a stall: 300 a, Return, Space, Escape",
       [&](int at) {
         tapChat(at);
         return stall(at + 2, join({aaa, {DIK_RETURN, DIK_SPACE, DIK_ESCAPE}})) + 6;
       },
       {sentAs},
       {}},
      {"a stall with no line: z, 300 a, then t, o, Space and Return",
       [&](int at) {
         return stall(at, join({{DIK_Z}, aaa, {DIK_T, DIK_O, DIK_SPACE, DIK_RETURN}})) + 6;
       },
       {},
       {DIK_Z}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(line(), nullptr);
    NetLogCapture log;
    Played seen;
    const int end = c.type(game.frame() + 1);
    // Time for the last input and line to reach the server.
    run(end - game.frame() + 20, seen);
    EXPECT_EQ(sent(log), c.sent);
    EXPECT_EQ(line(), nullptr);
    EXPECT_FALSE(seen.paused);
    EXPECT_FALSE(seen.fired);
    EXPECT_FALSE(seen.missile);
    EXPECT_EQ(seen.keys, c.played);
  }
  EXPECT_EQ(kez->console->bOpen, 0);
  EXPECT_NE(std::find(kez->console->lines.begin(), kez->console->lines.end(), "Unknown command: status test"),
            kez->console->lines.end());
  // The game's own keys still play once no line is being typed.
  Played seen;
  game.keyPress(game.frame() + 1, DIK_SPACE);
  game.keyPress(game.frame() + 3, DIK_RETURN);
  game.keyPress(game.frame() + 5, DIK_ESCAPE);
  run(25, seen);
  EXPECT_TRUE(seen.fired);
  EXPECT_TRUE(seen.missile);
  EXPECT_TRUE(seen.paused);
}

}  // namespace
