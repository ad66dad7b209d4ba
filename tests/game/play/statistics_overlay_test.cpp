// The sequencer's debug layer on screen: with debug level bit 256 the circles
// of the shapes on every machine, and the statistics table only on the
// machine that hosts the server; without the bit nothing but the world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "support/BackBuffer.h"
#include "support/TempDir.h"
#include "support/WorldGame.h"

namespace {

struct Shot {
  std::vector<uint32_t> pixels;
};

// Pixels that differ between two pictures inside a screen rectangle.
int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if ((a[size_t(y * 800 + x)] & 0xFFFFFF) != (b[size_t(y * 800 + x)] & 0xFFFFFF)) ++n;
  return n;
}

}  // namespace

TEST(StatisticsOverlay, CirclesEverywhereAndTheTableOnlyWhereTheServerIsHosted) {
  EngineSandbox sandbox;
  linkGameData(sandbox.dir().path());
  HeadlessGame::Options o = WorldGame::options();
  o.video = true;
  o.onDemand = HeadlessGame::ALL_ON_DEMAND;
  WorldGame w(o);
  ASSERT_TRUE(w.started) << w.game.lastError();
  ASSERT_TRUE(w.untilFlying());
  w.game.runSeconds(1.0);
  PlayerObject* ship = w.ship(w.client());
  ASSERT_NE(ship, nullptr);
  GameController* gc = w.controller(w.server());
  gc->waveStats.shotsFired = 1234;
  gc->gameStats.score = 98765;

  const char* keep = std::getenv("QMX_KEEP_PICTURES");
  auto shoot = [&](int32_t debugLevel, bool hosted, const char* name) {
    kez->debugLevel = debugLevel;
    global->server = hosted ? w.server() : nullptr;
    const std::string path = keep ? std::string(keep) + "/" + name : sandbox.dir().file(name);
    EXPECT_TRUE(w.game.screenshot(w.client(), path)) << w.game.lastError();
    return backBufferPixels(*kez->pKezGraphics->dxDevice);
  };
  const std::vector<uint32_t> plain = shoot(0, true, "overlay_off.bmp");
  const std::vector<uint32_t> host = shoot(256, true, "overlay_host.bmp");
  const std::vector<uint32_t> remote = shoot(256, false, "overlay_remote.bmp");
  const std::vector<uint32_t> remotePlain = shoot(0, false, "overlay_remote_off.bmp");
  kez->debugLevel = 0;
  global->server = nullptr;

  // The ship's circle, around its place on the screen, on both machines.
  const int sx = int(ship->position.x + 400.5f), sy = int(300.5f - ship->position.y);
  auto clampX = [](int v) { return std::max(0, std::min(800, v)); };
  auto clampY = [](int v) { return std::max(0, std::min(600, v)); };
  const int cx0 = clampX(sx - 30), cx1 = clampX(sx + 30), cy0 = clampY(sy - 30), cy1 = clampY(sy + 30);
  EXPECT_GT(differing(plain, host, cx0, cy0, cx1, cy1), 20);
  EXPECT_GT(differing(remotePlain, remote, cx0, cy0, cx1, cy1), 20);
  // The three time lines from the screen's centre down: on the host only.
  EXPECT_GT(differing(plain, host, 400, 290, 560, 350), 50);
  EXPECT_EQ(differing(remotePlain, remote, 400, 290, 560, 350), 0);
  // Without the bit nothing is added.
  EXPECT_EQ(differing(plain, remotePlain, 0, 0, 800, 600), 0);
}
