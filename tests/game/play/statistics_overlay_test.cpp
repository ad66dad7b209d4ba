// The sequencer's debug layer on screen: with debug level bit 256 the circles
// of the shapes on every machine, and the statistics table only in the
// server's own world (never a client's, not even the client of the machine
// that hosts the server); without the bit nothing but the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/GameObject.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/BackBuffer.h"
#include "support/DrawnTexts.h"
#include "support/ScopedValue.h"
#include "support/ShotGame.h"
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

TEST(StatisticsOverlay, PictureOfAClientShowsTheCirclesAndNeverTheTable) {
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
  // The three time lines from the screen's centre down: on neither client,
  // whether or not its machine hosts the server.
  EXPECT_EQ(differing(plain, host, 400, 290, 560, 350), 0);
  EXPECT_EQ(differing(remotePlain, remote, 400, 290, 560, 350), 0);
  // Without the bit nothing is added.
  EXPECT_EQ(differing(plain, remotePlain, 0, 0, 800, 600), 0);
}

namespace {
// A flying solo game with the engine up and no display: what a world draws
// goes to the recording device.
struct RecordedOverlayGame : DataSandbox, WorldGame {
  RecordedOverlayGame() : WorldGame(EngineShotGame::engineOptions()) { flying = started && untilFlying(); }
  bool flying = false;
};
}  // namespace

// The table is drawn by the server's own world alone, with its counters; a
// client draws the circles and none of the table, also the client of the
// machine that hosts the server (this process hosts it here). Read back from
// the recording device: the texts of the two fonts, and the circles' draws.
TEST(StatisticsOverlay, TheTableIsTheServersOwnAndAHostingClientDrawsOnlyTheCircles) {
  RecordedOverlayGame w;
  ASSERT_TRUE(w.flying) << w.game.lastError();
  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(global->fonts[0] && global->fonts[1]);
  Skin* circle = GameObject::findSkin("debugCircle:0");
  ASSERT_NE(circle, nullptr);
  GameController* gc = w.controller(w.server());
  gc->waveStats.flightTime = 1.25;
  gc->planetStats.flightTime = 12.5;
  gc->gameStats.flightTime = 125.0;
  gc->waveStats.shotsFired = 1234;
  gc->planetStats.shotsFired = 2345;
  gc->gameStats.shotsFired = 3456;
  gc->gameStats.wavesFlown = 77;
  ScopedValue hosting(global->server, static_cast<KezBase*>(w.server()));
  device->keepDraws = true;
  // Glyph by glyph, so that each text can be read back from its draws.
  ScopedValue direct0(global->fonts[0]->bUseCache, 0), direct1(global->fonts[1]->bUseCache, 0);

  struct Drawn {
    std::vector<DrawnText> times, rows;
    int circles = 0;
  };
  auto draw = [&](NetRole* role, int32_t debugLevel) {
    ScopedValue debug(kez->debugLevel, debugLevel);
    device->draws.clear();
    w.as(role, [&] { w.root(role)->render(); });
    Drawn d{drawnTexts(*device, *global->fonts[1]), drawnTexts(*device, *global->fonts[0])};
    for (const RecordingGraphicsDevice::Draw& k : device->draws) d.circles += k.buffer == circle->vertices.dxVBuffer;
    return d;
  };
  auto symbols = [](const std::vector<DrawnText>& texts) {
    std::vector<std::string> out;
    for (const DrawnText& t : texts) out.push_back(t.symbols);
    return out;
  };
  // The texts the bit adds to what a world draws without it, in order.
  auto added = [&](const std::vector<DrawnText>& plain, const std::vector<DrawnText>& debug) {
    const std::vector<std::string> p = symbols(plain);
    std::vector<std::string> more;
    size_t next = 0;
    for (const std::string& t : symbols(debug)) {
      if (next < p.size() && t == p[next]) ++next;
      else more.push_back(t);
    }
    EXPECT_EQ(next, p.size()) << "the bit takes nothing away";
    return more;
  };

  // The server: the circles, its three times, then the fifteen rows, each as
  // its label with the wave's count, the planet's count and the game's.
  const Drawn serverPlain = draw(w.server(), 0), serverDebug = draw(w.server(), 256);
  EXPECT_EQ(serverPlain.circles, 0);
  EXPECT_GT(serverDebug.circles, 0);
  std::vector<std::string> table = added(serverPlain.times, serverDebug.times);
  EXPECT_EQ(table, (std::vector<std::string>{"wavetime:1.250", "planettime:12.500", "gametime:125.000"}));
  const std::vector<std::string> rows = added(serverPlain.rows, serverDebug.rows);
  ASSERT_EQ(rows.size(), 45u);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 6),
            (std::vector<std::string>{"shotsFired:1234", "2345", "3456"}));
  EXPECT_EQ(rows[42], "wavesFlown:" + std::to_string(gc->waveStats.wavesFlown));
  EXPECT_EQ(rows[44], "77");
  table.insert(table.end(), rows.begin(), rows.end());

  // The client on the hosting machine: the circles, and not one text of the
  // table (the bit may bring its display's own debug lines).
  const Drawn clientPlain = draw(w.client(), 0), clientDebug = draw(w.client(), 256);
  EXPECT_EQ(clientPlain.circles, 0);
  EXPECT_GT(clientDebug.circles, 0);
  std::vector<std::string> clientAdded = added(clientPlain.times, clientDebug.times);
  const std::vector<std::string> clientRows = added(clientPlain.rows, clientDebug.rows);
  clientAdded.insert(clientAdded.end(), clientRows.begin(), clientRows.end());
  for (const std::string& t : clientAdded) EXPECT_EQ(std::count(table.begin(), table.end(), t), 0) << t;
}
