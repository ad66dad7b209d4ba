#include "HeadlessGame.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/Kez.h"
#include "support/LiveEngine.h"

// The engine's counts of what a frame drew start from zero in every frame,
// as in the program's own frame: a long headless run never lets them add up
// until they overflow.
TEST(HeadlessGameTest, FrameClearsTheEnginesCountsOfWhatAFrameDrew) {
  LiveEngine engine;
  ASSERT_NE(engine.start(), nullptr);
  HeadlessGame game;
  kez->frameCounters[Kez::FC_VERTICES] = INT_MAX - 3;
  kez->frameCounters[Kez::FC_TEXTURE_BYTES_USED] = 4096;
  const int32_t frameCount = kez->frameCount;
  game.frame();
  for (int32_t c : kez->frameCounters) EXPECT_EQ(c, 0);
  EXPECT_EQ(kez->frameCount, frameCount + 1);
  EXPECT_EQ(game.frameCount(), 1);
}
