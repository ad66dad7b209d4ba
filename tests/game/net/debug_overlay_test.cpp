// The network debug overlay of a server and a client, read back from the
// recording device: which texts the first game font drew where (each glyph is
// a skin of its own, so the buffer it is drawn from names it), and the
// corners of the traffic graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/RuntimeClassManager.h"
#include "StaticTarget.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/frontend/ContextNetManager.h"
#include "game/net/NetConnection.h"
#include "game/net/Node.h"
#include "platform/InputCodes.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/DrawnTexts.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"
#include "support/ScopedValue.h"
#include "support/ShotGame.h"

namespace {

struct OverlayDraws {
  std::vector<DrawnText> texts;
  // Untextured line strips, in drawing order.
  std::vector<std::vector<Vertex>> strips;
};

// The texts `font` drew and the line strips among the device's kept draws.
OverlayDraws readDraws(const RecordingGraphicsDevice& device, const FontQuad& font) {
  OverlayDraws out;
  out.texts = drawnTexts(device, font);
  for (const RecordingGraphicsDevice::Draw& d : device.draws)
    if (d.type == D3DPT_LINESTRIP && !d.texture) out.strips.push_back(d.vertices);
  return out;
}

// A line of the overlay: how far below the line before it stands, and its text.
struct Line {
  float step;
  std::string text;
};

// The overlay's lines as the role holds its state now, in their order.
std::vector<Line> expectedLines(NetRole* role, const std::vector<uint32_t>& playerHosts, int enemies, int dormant,
                                int playerShapes) {
  const NetStats& totals = role->connection->getTotals();
  const NetStats& second = *role->connection->currentStats();
  std::vector<Line> lines = {
      {20, Kez::format("hostUID: %08x", role->hostUID)},
      {20, Kez::format("enemyTargets: %d (%d dormant)", enemies, dormant)},
      {10, Kez::format("playerTargets: %d", playerShapes)},
      {20, "--- PLAYERINFO ---"},
  };
  float step = 20;  // the empty step after the heading
  for (uint32_t host : playerHosts) {
    lines.push_back({step, Kez::format("ownerHost=%08x ", host)});
    step = 10;
  }
  const std::vector<Line> stats = {
      {20, "STATS (in/out)"},
      {10, Kez::format("packets: %8d %8d", totals.packetsIn, totals.packetsOut)},
      {10, Kez::format("bytes:   %8d %8d", totals.bytesIn, totals.bytesOut)},
      {10, Kez::format("resendRequests: %d", totals.resendRequests)},
      {10, Kez::format("resends: %d", totals.resends)},
      {10, Kez::format("outOfOrder: %d", totals.outOfOrder)},
      {20, Kez::format("STATE: %d", role->state)},
      {20, Kez::format("--- %s objectMap (%d) ---", role->isServer ? "SERVER" : "CLIENT", int(role->objectCount()))},
      {20, "--- PACKET CONTENTS ---"},
      {10, Kez::format("SPAWNOBJ: %d ", second.commandsSent[0])},
      {10, Kez::format("SPAWNNAMED: %d ", second.commandsSent[1])},
      {10, Kez::format("COPYOBJ: %d ", second.commandsSent[2])},
      {10, Kez::format("RPC: %d ", second.commandsSent[3])},
      {20, Kez::format("--- %d NODES ---", role->getNodeCount())},
  };
  lines.insert(lines.end(), stats.begin(), stats.end());
  for (int i = 0; i < role->getNodeCount(); ++i) {
    const Node* n = role->nodeAt(i);
    lines.push_back(
        {10, Kez::format("nodeUID: %08x (%s) ping: %.3lf", n->nodeUID, n->address.toString().c_str(), n->ping)});
    lines.push_back({10, Kez::format("  -- sequenceIn %d", n->sequenceIn)});
    lines.push_back({10, Kez::format("  -- outQunacked %d", int(n->outQunacked.size()))});
    lines.push_back({10, Kez::format("  -- inQarrived %d", int(n->inQarrived.size()))});
    lines.push_back({10, Kez::format("  -- inQcontiguous %d", int(n->inQcontiguous.size()))});
  }
  lines.push_back({10, Kez::format("  -- inQready %d", int(role->inQready.size()))});
  lines.push_back({20, "OUTGOING RPCs"});
  for (int id = 0; id < NetRole::RPCCOUNT; ++id)
    if (role->rpcCountLast[id] > 0)
      lines.push_back({10, Kez::format("%d x %s", int(role->rpcCountLast[id]),
                                       RuntimeClassManager::getInstance()->getClass(id)->name.c_str())});
  return lines;
}

// The dump's lines (the texts before the graphs' labels) against the
// expected ones: same texts in the same order, each its step below the one
// before, the first its step below the dump's origin, all from its x.
void expectLines(const std::vector<DrawnText>& drawn, const std::vector<Line>& expected, const float origin[3]) {
  ASSERT_GE(drawn.size(), expected.size());
  // Every glyph of the font sits at the same height relative to its text's
  // pen, and the first symbol of every line is as wide as any other: the
  // first text gives the font's offset from the pen.
  float lineY = origin[1];
  const float glyphDy = drawn[0].y - (origin[1] - expected[0].step);
  for (size_t i = 0; i < expected.size(); ++i) {
    lineY -= expected[i].step;
    EXPECT_EQ(drawn[i].symbols, withoutSpaces(expected[i].text)) << "line " << i;
    EXPECT_FLOAT_EQ(drawn[i].y - glyphDy, lineY) << expected[i].text;
    // A glyph is drawn about its centre: a few units right of the pen.
    EXPECT_NEAR(drawn[i].firstX, origin[0] + 4.0f, 4.0f) << expected[i].text;
  }
}

// The three graphs: a frame around each rectangle (98 wide, 100 apart from
// the dump's x, from y -250 down to -298) and the line of the counter's
// history inside it, whose largest value stands at 1/1.25 of the height.
void expectGraphs(const std::vector<std::vector<Vertex>>& strips, NetRole* role, float x) {
  ASSERT_EQ(strips.size(), 6u);
  int32_t NetStats::*counters[3] = {&NetStats::bytesIn, &NetStats::bytesOut, &NetStats::resends};
  for (int g = 0; g < 3; ++g) {
    const float left = x + 100.0f * float(g), right = left + 98.0f;
    const std::vector<Vertex>& frame = strips[size_t(2 * g)];
    const float corners[5][2] = {{left, -250}, {right, -250}, {right, -298}, {left, -298}, {left, -250}};
    ASSERT_EQ(frame.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_FLOAT_EQ(frame[size_t(k)].x, corners[k][0]) << "graph " << g;
      EXPECT_FLOAT_EQ(frame[size_t(k)].y, corners[k][1]) << "graph " << g;
    }
    const std::vector<Vertex>& line = strips[size_t(2 * g + 1)];
    const NetConnection& c = *role->connection;
    ASSERT_EQ(line.size(), c.historySize()) << "graph " << g;
    EXPECT_FLOAT_EQ(line.front().x, left);
    EXPECT_FLOAT_EQ(line.back().x, right);
    int32_t largest = 0;
    for (size_t i = 0; i < c.historySize(); ++i) largest = std::max(largest, c.historyAt(i)->*counters[g]);
    float highest = -298.0f;
    for (const Vertex& v : line) highest = std::max(highest, v.y);
    // A history of zeros lies on the bottom edge.
    EXPECT_NEAR(highest, largest > 0 ? -298.0f + 48.0f / 1.25f : -298.0f, 0.01f) << "graph " << g;
  }
}

// The three graphs' labels and top values (1.25 times the largest value of
// the history, whole), without spaces.
std::string graphLabels(const NetConnection& c) {
  std::string all;
  const std::pair<int32_t NetStats::*, const char*> graphs[3] = {
      {&NetStats::bytesIn, "bytesin"}, {&NetStats::bytesOut, "bytesout"}, {&NetStats::resends, "resends"}};
  for (const auto& [counter, label] : graphs) {
    double largest = 0.001;
    for (size_t i = 0; i < c.historySize(); ++i) largest = std::max(largest, double(c.historyAt(i)->*counter));
    all += label + std::to_string(int(1.25 * largest));
  }
  return all;
}

struct OverlayGame : DataSandbox, ShotGame {
  OverlayGame() : ShotGame(EngineShotGame::engineOptions(2, NetRole::GAME_LAN)) {}
};

}  // namespace

TEST(NetDebugOverlay, ServerAndClientDrawTheirLinesAndGraphsInOrder) {
  OverlayGame w;
  ASSERT_TRUE(w.flying) << w.game.lastError();
  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  FontQuad* font = global->fonts[Global::FONT_TINY];
  ASSERT_NE(font, nullptr);

  // Three targets that players hit on every machine, one of them asleep;
  // on the server also a target whose shape is gone.
  StaticTarget* targets[3] = {StaticTarget::placeEverywhere(w.game, -100, 100, 10),
                              StaticTarget::placeEverywhere(w.game, 0, 100, 10),
                              StaticTarget::placeEverywhere(w.game, 100, 100, 10)};
  for (StaticTarget* t : targets) ASSERT_NE(t, nullptr);
  for (NetRole* r : w.game.roles()) StaticTarget::copyOn(r, targets[1])->bCollisionExempt = 1;
  w.controller(w.server())->enemyTargets.append(new GameObjectShapeProxy(nullptr));

  ScopedValue debug(kez->debugLevel, NetRole::DEBUG_DUMP);
  device->keepDraws = true;
  // The font is asked for while the overlay draws: the screen current then.
  static Context* currentWhileDrawn = nullptr;
  ScopedValue fontHook(NetRole::debugFont, []() -> FontQuad* {
    currentWhileDrawn = kez->currentContext;
    return global->fonts[Global::FONT_TINY];
  });

  struct Case {
    NetRole* role;
    std::vector<uint32_t> hosts;
    int enemies, dormant;
  };
  const std::vector<uint32_t> bothPlayers = {w.client(0)->hostUID, w.client(1)->hostUID};
  const Case cases[] = {{w.server(), bothPlayers, 4, 1}, {w.client(0), bothPlayers, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(w.game.label(c.role));
    // The world is left out: only the overlay draws (and the client's lines).
    c.role->bDrawWorld = 0;
    Context* before = kez->currentContext;
    device->draws.clear();
    c.role->render();
    const OverlayDraws drawn = readDraws(*device, *font);
    const int playerShapes = int(w.controller(c.role)->playerTargets.count());
    ASSERT_GT(playerShapes, 0);
    const std::vector<Line> lines = expectedLines(c.role, c.hosts, c.enemies, c.dormant, playerShapes);
    expectLines(drawn.texts, lines, c.role->debugTextPos);
    // Then the graphs' labels, each with its top value, side by side on one
    // height (so read as one text).
    ASSERT_EQ(drawn.texts.size(), lines.size() + 1);
    EXPECT_EQ(drawn.texts.back().symbols, graphLabels(*c.role->connection));
    expectGraphs(drawn.strips, c.role, c.role->debugTextPos[0]);
    // The server's overlay belongs to the game's display while it draws.
    if (c.role->isServer) {
      EXPECT_EQ(currentWhileDrawn, w.root(c.role)->getDisplay());
    }
    EXPECT_EQ(kez->currentContext, before);
  }
}

// Without the debug bit, and on the client of the second player at one
// computer, nothing of the overlay is drawn.
TEST(NetDebugOverlay, DrawsNothingWithoutItsBitOrForTheSecondLocalPlayer) {
  OverlayGame w;
  ASSERT_TRUE(w.started) << w.game.lastError();
  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  device->keepDraws = true;
  struct Case {
    NetRole* role;
    int32_t debugLevel;
    uint8_t second;
  };
  const Case cases[] = {{w.server(), 0, 0}, {w.client(), 0, 0}, {w.client(), NetRole::DEBUG_DUMP, 1}};
  for (const Case& c : cases) {
    ScopedValue debug(kez->debugLevel, c.debugLevel);
    ScopedValue second(c.role->bSecondLocalPlayer, c.second);
    c.role->bDrawWorld = 0;
    device->draws.clear();
    c.role->render();
    const OverlayDraws drawn = readDraws(*device, *global->fonts[Global::FONT_TINY]);
    EXPECT_TRUE(drawn.texts.empty()) << w.game.label(c.role);
    EXPECT_TRUE(drawn.strips.empty()) << w.game.label(c.role);
  }
}

// The real program in debug mode, a solo game hosted on this computer, the
// overlay's bit set (as the console's "debug 512" sets it) and F2 held, which
// hides the client's world: the server's overlay stands on the left half of
// the screen and the client's on the right, each with its three graphs.
TEST(NetDebugOverlay, PictureOfAHostedGameShowsTheServersAndTheClientsOverlay) {
  using namespace InputCodes;
  GameHarness::Options options;
  options.extraSettings = Kez::format("defaultLanguage=0\r\ndebugCode=%d\r\n", Kez::DEBUG_ACCESS_CODE);
  GameHarness game(options);
  ASSERT_TRUE(game.runToMainMenu("Pilot"));
  // Save the World, then Next on the game-type menu and on the solo menu.
  for (int key : {DIK_S, DIK_N, DIK_N}) {
    game.keyDown(game.frame(), DIK_LSHIFT);
    game.keyPress(game.frame() + 1, key);
    game.keyUp(game.frame() + 3, DIK_LSHIFT);
    game.runFrames(12);
  }
  auto* manager = dynamic_cast<ContextNetManager*>(game.screens()->getTop());
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(game.runUntil(
      [&] { return manager->state == ContextNetManager::PLAYING && manager->isClientConnected(); }, 600));
  game.runFrames(300);  // the opening transition is over; seconds of traffic for the graphs
  kez->debugLevel = NetRole::DEBUG_DUMP;
  game.keyDown(game.frame(), DIK_F2);
  const std::string path = game.userFile("overlay.bmp");
  game.screenshotAt(game.frame() + 2, path);
  game.runFrames(3);
  keepPicturesIfAsked({path});
  const MemoryImageFile::Decoded picture = decodePictureFile(path);
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 600);
  auto at = [&](int x, int y) { return picture.pixels[size_t(y * 800 + x)] & 0xFFFFFFu; };
  // The frame's grey left and right edges of each graph, in pixel columns
  // (the view is 800 x 600 with its origin at the centre, y up).
  auto greyInColumn = [&](int x) {
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int y = 555; y < 595; ++y) n += at(x + dx, y) == 0x808080u;
    return n;
  };
  for (int origin : {10, 400})
    for (int g = 0; g < 3; ++g) {
      EXPECT_GE(greyInColumn(origin + 100 * g), 30) << "graph " << g << " of the overlay at " << origin;
      EXPECT_GE(greyInColumn(origin + 100 * g + 98), 30) << "graph " << g << " of the overlay at " << origin;
    }
  // Light text in the top lines of both overlays, on the debug mode's red
  // (only the text brings green and blue).
  auto textIn = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += ((at(x, y) >> 8) & 0xFF) > 100 && (at(x, y) & 0xFF) > 100;
    return n;
  };
  EXPECT_GE(textIn(10, 200, 35, 70), 50);
  EXPECT_GE(textIn(400, 590, 35, 70), 50);
  EXPECT_EQ(at(300, 450), 0xFF0000u);
  game.keyUp(game.frame(), DIK_F2);
  game.runFrames(1);
}
