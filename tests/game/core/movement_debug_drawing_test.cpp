// Debug drawing on the screen: a movement driver's Bezier way from white at
// its start to grey at its end, a straight move from grey to white, and a
// path's own drawing in red with green handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/MotionWorld.h"
#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Renderable.h"
#include "game/core/BezierPath.h"
#include "game/play/GameController.h"
#include "game/play/RootObject.h"
#include "game/widgets/ContextBackground.h"
#include "game/net/Client.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementToTarget.h"
#include "support/BackBuffer.h"
#include "support/TempDir.h"

namespace {
// The brightest grey pixel (all three channels equal) within `r` pixels of
// (x, y), or -1 when there is none. Pixels are 800 x 600, top row first.
int greyNear(const std::vector<uint32_t>& pixels, int x, int y, int r) {
  int best = -1;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= 800 || py >= 600) continue;
      uint32_t c = pixels[size_t(py * 800 + px)];
      int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
      if (red == green && green == blue && red > 0 && red > best) best = red;
    }
  return best;
}
}  // namespace

TEST(MovementDebugDrawing, BezierWayRunsFromWhiteToGrey) {
  EngineSandbox sandbox;
  linkGameData(sandbox.dir().path());
  HeadlessGame::Options options = MotionWorld::quiet();
  options.video = true;
  options.onDemand = HeadlessGame::ALL_ON_DEMAND;
  MotionWorld w(options);
  ASSERT_TRUE(w.started);
  ASSERT_NE(kez, nullptr);
  MovementDriver* d = w.driver(-300, -150);
  MovementBezier* b = w.queue<MovementBezier>(d, [](MovementBezier* m) {
    m->setSpeed(0.05f, true);  // twenty seconds: it has barely started
    m->addPoint(-300, -150, 300, 400);
    m->addPoint(300, 150, 300, 400);
  });
  MovementDriver* other = w.driver(200, -200);
  w.queue<MovementToTarget>(other, [](MovementToTarget* m) { m->start(0.05f, true, 350, -50, 0); });
  w.game.runFrames(2);
  // Only the lines on a black view: the game's star backdrop is hidden.
  for (KezBase* f = RootObject::of(&w.game.client())->getGameController()->getBackground()->firstKezChild(); f;
       f = f->nextKezSibling())
    if (auto* r = dynamic_cast<Renderable*>(f)) r->bHidden = 1;
  MovementBezier* onClient = w.onClient(b);
  ASSERT_NE(onClient, nullptr);

  const char* keep = std::getenv("QMX_KEEP_PICTURES");
  std::string picture = keep ? std::string(keep) + "/driver_debug.bmp" : sandbox.dir().file("driver_debug.bmp");
  ASSERT_TRUE(w.game.screenshot(w.client(), picture)) << w.game.lastError();
  std::vector<uint32_t> pixels = backBufferPixels(*kez->pKezGraphics->dxDevice);

  // Along the curve: grey pixels whose brightness falls from 255 to 128.
  int first = -1, last = -1;
  for (int i = 0; i < 32; ++i) {
    float t = float(i) / 31.0f;
    Vector3 p = onClient->path.evaluateScaled(t, nullptr);
    int x = int(p.x + 400.5f), y = int(300.5f - p.y);
    int level = greyNear(pixels, x, y, 2);
    int expected = int(255.0f - 127.0f * t);
    EXPECT_NEAR(level, expected, 20) << "point " << i << " at " << x << "," << y;
    if (i == 0) first = level;
    if (i == 31) last = level;
  }
  EXPECT_GT(first, 240);
  EXPECT_LT(last, 150);
  // Off the curve the view is black.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{400, 100}, {100, 500}, {700, 500}, {50, 50}})
    EXPECT_EQ(pixels[size_t(y * 800 + x)] & 0xFFFFFF, 0u) << x << "," << y;
  // The straight move: a line from grey at its start to white at its end.
  EXPECT_NEAR(greyNear(pixels, 600, 500, 2), 128, 20);
  EXPECT_GT(greyNear(pixels, 750, 350, 2), 230);
}

TEST(MovementDebugDrawing, PathInRedWithGreenHandles) {
  EngineSandbox sandbox;
  linkGameData(sandbox.dir().path());
  HeadlessGame::Options options = MotionWorld::quiet();
  options.video = true;
  options.onDemand = HeadlessGame::ALL_ON_DEMAND;
  MotionWorld w(options);
  ASSERT_TRUE(w.started);
  BezierPath path;
  path.addPoint(-300, 0, 0, 0, 200, 0);
  path.addPoint(0, 0, 0, 0, -200, 0);
  path.addPoint(300, 0, 0, 0, 200, 0);
  GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
  Context view;
  kez->currentContext = &view;
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d.beginScene();
  view.camera->render();
  path.render();
  d.endScene();
  kez->currentContext = nullptr;
  if (const char* keep = std::getenv("QMX_KEEP_PICTURES"))
    kez->pKezGraphics->saveScreenshot(std::string(keep) + "/path_debug.bmp", std::function<void()>());
  std::vector<uint32_t> pixels = backBufferPixels(d);
  auto at = [&](float x, float y) { return pixels[size_t(int(300.5f - y) * 800 + int(x + 400.5f))] & 0xFFFFFF; };
  // Red along the curve (the first segment rises between its ends, the second dips).
  int red = 0;
  for (int i = 1; i < 31; ++i) {
    float u = float(i) / 31.0f;
    Vector3 p = static_cast<BezierSegment*>(path.segments.firstChild)->pointAt(u);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (at(p.x + float(dx), p.y + float(dy)) == 0xFF0000) {
          ++red;
          dx = dy = 2;
        }
  }
  EXPECT_GE(red, 25);
  // The start handle from (-300, 0) up to (-300, 200): dark green at the point,
  // bright at the tip; pure green (the line may fall on either pixel column
  // next to x = -300). Its first 64 units carry the path's marker (at time 0
  // it stands at the start): cyan there.
  auto lineAt = [&](float y) {
    uint32_t c = 0;
    for (float dx = -2; dx <= 2; ++dx) c = std::max(c, at(-300 + dx, y));
    return c;
  };
  uint32_t low = lineAt(80), high = lineAt(190);
  EXPECT_EQ(low & 0xFF00FF, 0u);
  EXPECT_EQ(high & 0xFF00FF, 0u);
  EXPECT_LT((low >> 8) & 0xFF, (high >> 8) & 0xFF);
  EXPECT_GT((high >> 8) & 0xFF, 200u);
  EXPECT_GT(lineAt(40) & 0xFF, 0u);
}
