// The keys the roles read from the engine's keyboard: in debug mode F2 hides
// a client's world and F3 shows the server's; Ctrl+Alt+X is a client's
// emergency exit, taken in the frame X goes down.
#include <gtest/gtest.h>

#include <vector>

#include <SDL.h>

#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "platform/InputCodes.h"
#include "support/ScopedValue.h"
#include "support/ShotGame.h"

namespace {
struct KeysGame : DataSandbox, WorldGame {
  static HeadlessGame::Options engine() {
    HeadlessGame::Options o = options();
    o.engine = true;
    o.onDemand = HeadlessGame::ALL_ON_DEMAND;
    return o;
  }
  KeysGame() : WorldGame(engine()) {}
};
}  // namespace

TEST(RoleKeys, DebugKeysHideTheClientsWorldAndShowTheServers) {
  KeysGame w;
  ASSERT_TRUE(w.started) << w.game.lastError();
  using namespace InputCodes;
  struct Case {
    uint8_t debugOff;
    std::vector<int> held;
    uint8_t serverDraws, clientDraws;
  };
  const Case cases[] = {
      {1, {}, 0, 1},
      {1, {DIK_F2, DIK_F3}, 0, 1},  // not outside debug mode
      {0, {}, 0, 1},
      {0, {DIK_F2}, 0, 0},
      {0, {DIK_F3}, 1, 1},
  };
  for (const Case& c : cases) {
    ScopedValue debugOff(kez->debugOff, c.debugOff);
    w.game.holdKeys(c.held);
    w.game.frame();
    EXPECT_EQ(w.server()->bDrawWorld, c.serverDraws) << int(c.debugOff) << " " << c.held.size();
    EXPECT_EQ(w.client()->bDrawWorld, c.clientDraws) << int(c.debugOff) << " " << c.held.size();
  }
}

TEST(RoleKeys, CtrlAltXEndsTheClientsGameInTheFrameXGoesDown) {
  KeysGame w;
  ASSERT_TRUE(w.started) << w.game.lastError();
  using namespace InputCodes;
  Client* c = w.client();
  w.game.holdKeys({DIK_LCONTROL, DIK_RMENU});
  w.game.frame();
  EXPECT_EQ(c->quitReason, 0);
  w.game.holdKeys({DIK_LCONTROL, DIK_RMENU, DIK_X});
  w.game.frame();
  EXPECT_EQ(c->quitReason, 5);
  // Held on, it is not taken again.
  c->quitReason = 0;
  w.game.runFrames(3);
  EXPECT_EQ(c->quitReason, 0);
  // X alone, or without Alt, is no exit.
  w.game.holdKeys({});
  w.game.frame();
  w.game.holdKeys({DIK_RCONTROL, DIK_X});
  w.game.frame();
  EXPECT_EQ(c->quitReason, 0);
}

// An X that a stalled program could not keep, past the presses a frame
// keeps, is no one's: with Ctrl+Alt held it ends nothing. Pressed again in a
// frame of its own, it is the game's and ends the game.
TEST(RoleKeys, CtrlAltXEndsNothingByAnXAStalledProgramDropped) {
  KeysGame w;
  ASSERT_TRUE(w.started) << w.game.lastError();
  Client* c = w.client();
  KezInput* input = kez->input;
  const auto key = [&](SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    input->handleEvent(e);
  };
  const auto frame = [&] {
    input->poll();
    w.game.frame();
  };
  frame();  // the keyboard is taken
  key(SDL_SCANCODE_LCTRL, true);
  key(SDL_SCANCODE_RALT, true);
  for (size_t i = 0; i < KezInput::MAX_TYPED_KEYS; ++i) {
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_A, false);
  }
  key(SDL_SCANCODE_X, true);
  frame();
  ASSERT_TRUE(input->keys[InputCodes::DIK_X] & 0x80);
  EXPECT_EQ(c->quitReason, 0);
  frame();
  EXPECT_EQ(c->quitReason, 0);
  key(SDL_SCANCODE_X, false);
  frame();
  key(SDL_SCANCODE_X, true);
  frame();
  EXPECT_EQ(c->quitReason, 5);
}
