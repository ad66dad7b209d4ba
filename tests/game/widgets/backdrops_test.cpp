// The star backdrops: the menu backdrop's climb and its wrap by whole star
// heights (the picture does not jump), the game backdrop's wrap, eased
// velocity and hyperspace layer, its stillness on the server, and its
// velocity call travelling from a hosted server to a
// client, which refuses values that are no numbers.
#include <cmath>
#include <limits>
#include <string>

#include "support/ScreenTestKit.h"
#include "engine/CameraBlend.h"
#include "engine/GameServices.h"
#include "engine/Skin.h"
#include "game/widgets/ContextBackground.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/Starfield.h"
#include "game/net/Server.h"
#include "support/LocalGame.h"

namespace {

class BackdropTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"starfield", "starfieldHyperspace"});
  }
  void TearDown() override {
    setDetailLevelOption(1);
    ScreenTest::TearDown();
  }
  static float cameraY(ContextBlender& c) { return c.getCameraBlend()->origin.y; }
  static void setCameraY(ContextBlender& c, float y) { c.getCameraBlend()->origin.y = y; }
  static int alphaOf(const Renderable* r) { return int(r->colour >> 24); }
};

TEST_F(BackdropTest, MenuBackdropClimbsSixteenUnitsASecondAndWrapsByWholeStarHeights) {
  ContextMenuBackground menu;
  ASSERT_NE(menu.stars, nullptr);
  ASSERT_EQ(menu.firstKezChild(), menu.stars);
  const float tile = menu.stars->image->height;
  ASSERT_EQ(tile, 381.0f);
  struct Case {
    float from;
    double dt;
    float to;
  };
  const Case cases[] = {
      {0.0f, 0.5, 8.0f},    {100.0f, 0.015, 100.24f}, {380.0f, 0.0625, 0.0f},  // reaching one height wraps
      {380.5f, 0.0625, 0.5f}, {365.0f, 1.5, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " + " << c.dt << " s");
    setCameraY(menu, c.from);
    menu.tickContents(0.0, c.dt);
    EXPECT_NEAR(cameraY(menu), c.to, 1e-4);
  }
  // Many frames: below one star height all along, and as precise as at first.
  setCameraY(menu, 0.0f);
  double total = 0.0;
  for (int i = 0; i < 2000; ++i) {
    menu.tickContents(0.0, 0.015);
    total += 0.015 * 16.0;
  }
  EXPECT_NEAR(cameraY(menu), std::fmod(total, 381.0), 0.01);
  setCameraY(menu, 200.25f);
  for (int i = 0; i < 100; ++i) menu.tickContents(0.0, 0.5);  // 800 units, two wraps
  EXPECT_NEAR(cameraY(menu), std::fmod(200.25 + 800.0, 381.0), 1e-3);
  EXPECT_LT(cameraY(menu), tile);
}

TEST_F(BackdropTest, TheMenuBackdropsWrapDoesNotMoveThePicture) {
  // The test screen's backdrop is a menu backdrop frozen at a height; the
  // same height plus one star image shows the same picture.
  auto* menu = new ContextMenuBackground();
  menu->timeScale = 0.0;
  screen->background = menu;
  screen->clearColour = 0;
  std::string shots[2];
  for (int i = 0; i < 2; ++i) {
    menu->getCameraBlend()->origin.y = 57.0f + 381.0f * float(i);
    game.runFrames(2);
    shots[i] = shotNext(i == 0 ? "stars_low.bmp" : "stars_high.bmp");
    game.runFrames(1);
  }
  screen->background = nullptr;
  delete menu;
  Picture low(shots[0]), high(shots[1]);
  ASSERT_TRUE(low.ok && high.ok);
  ASSERT_EQ(low.image.pixels.size(), high.image.pixels.size());
  EXPECT_TRUE(low.image.pixels == high.image.pixels);
  int lit = 0;
  for (uint32_t p : low.image.pixels) lit += (p & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 1000) << "stars are drawn";
}

TEST_F(BackdropTest, GameBackdropWrapsAbove762Once) {
  ContextBackground backdrop;
  struct Case {
    float from, vy;
    double dt;
    float to;
  };
  const Case cases[] = {
      {761.9f, 20.0f, 0.01, 0.1f},     // 762.1: one wrap
      {761.8f, 20.0f, 0.01, 762.0f},   // reaching 762 exactly stays
      {0.0f, 20.0f, 0.01, 0.2f},       {-500.0f, -100.0f, 0.5, -550.0f},  // downwards never wraps
      {762.0f, 0.0f, 0.5, 762.0f},     // standing still
      {700.0f, 1000.0f, 0.5, 438.0f},  // 1200: one wrap only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " at " << c.vy);
    setCameraY(backdrop, c.from);
    backdrop.velocity.setValue(Vector3(0.0f, c.vy, 0.0f));
    backdrop.tickContents(0.0, c.dt);
    EXPECT_NEAR(cameraY(backdrop), c.to, 1e-4);
  }
  // x and z follow the velocity too, unwrapped.
  backdrop.getCameraBlend()->origin = Vector3(10.0f, 0.0f, -400.0f);
  backdrop.velocity.setValue(Vector3(-40.0f, 0.0f, 8.0f));
  backdrop.tickContents(0.0, 0.25);
  EXPECT_EQ(backdrop.getCameraBlend()->origin, Vector3(0.0f, 0.0f, -398.0f));
}

TEST_F(BackdropTest, VelocityAndHyperspaceLayerEaseInAQuarterSecond) {
  setDetailLevelOption(1);
  ContextBackground backdrop;
  ASSERT_NE(backdrop.hyperspaceField(), nullptr);
  EXPECT_EQ(backdrop.firstKezChild()->nextKezSibling(), backdrop.hyperspaceField());
  EXPECT_TRUE(backdrop.hyperspaceField()->hyperspace);
  EXPECT_FALSE(static_cast<Starfield*>(backdrop.firstKezChild())->hyperspace);
  EXPECT_EQ(alphaOf(backdrop.hyperspaceField()), 0);

  backdrop.local_setVelocity(0.0f, 400.0f, 0.0f, true);
  // Curve 1 (t squared) over 0.25 s: a quarter of the way at half time.
  struct Step {
    double at;
    int alpha;
    float vy;
  };
  const Step steps[] = {{0.0625, 15, 25.0f}, {0.125, 63, 100.0f}, {0.25, 255, 400.0f}, {1.0, 255, 400.0f}};
  double now = 0.0;
  for (const Step& s : steps) {
    backdrop.tickContents(s.at, s.at - now);
    now = s.at;
    EXPECT_EQ(alphaOf(backdrop.hyperspaceField()), s.alpha) << s.at;
    EXPECT_NEAR(backdrop.velocity.position.y, s.vy, 1e-3) << s.at;
  }
  // Off again: back to 0 in the same time, from full speed down to the new one.
  backdrop.local_setVelocity(0.0f, 100.0f, 0.0f, false);
  backdrop.tickContents(1.125, 0.125);
  EXPECT_EQ(alphaOf(backdrop.hyperspaceField()), 191);
  EXPECT_NEAR(backdrop.velocity.position.y, 325.0f, 1e-3);
  backdrop.tickContents(1.25, 0.125);
  EXPECT_EQ(alphaOf(backdrop.hyperspaceField()), 0);
  EXPECT_NEAR(backdrop.velocity.position.y, 100.0f, 1e-3);
}

TEST_F(BackdropTest, AHyperspaceLayerDeletedByAMessageIsForgottenAndTheTickGoesOn) {
  setDetailLevelOption(1);
  ContextBackground backdrop;
  ASSERT_NE(backdrop.hyperspaceField(), nullptr);
  backdrop.local_setVelocity(0.0f, 400.0f, 0.0f, true);
  // A host's message may delete the backdrop's children.
  backdrop.deleteChildren();
  EXPECT_EQ(backdrop.hyperspaceField(), nullptr);
  backdrop.tickContents(0.25, 0.25);
  EXPECT_NEAR(backdrop.velocity.position.y, 400.0f, 1e-3);
}

TEST_F(BackdropTest, AtDetailZeroThereIsOneLayerAndHyperspaceOnlyChangesTheVelocity) {
  setDetailLevelOption(0);
  ContextBackground backdrop;
  EXPECT_EQ(backdrop.hyperspaceField(), nullptr);
  EXPECT_EQ(backdrop.count(), 1u);
  backdrop.local_setVelocity(0.0f, 80.0f, 0.0f, true);
  backdrop.tickContents(0.5, 0.5);
  EXPECT_FLOAT_EQ(backdrop.velocity.position.y, 80.0f);
  EXPECT_EQ(backdrop.count(), 1u);
}

TEST_F(BackdropTest, OnTheServerItNeitherBuildsTheSecondLayerNorMovesNorEases) {
  setDetailLevelOption(1);
  Server server(NetRole::GAME_LOCAL, 1);
  global->netRole = &server;
  ContextBackground built;
  EXPECT_EQ(built.hyperspaceField(), nullptr);
  global->netRole = nullptr;

  ContextBackground backdrop;  // a client's, with both layers
  ASSERT_NE(backdrop.hyperspaceField(), nullptr);
  backdrop.local_setVelocity(0.0f, 200.0f, 0.0f, true);
  global->netRole = &server;
  server.bExecutesOnServer = 1;
  backdrop.tickContents(0.5, 0.5);
  EXPECT_EQ(server.bExecutesOnServer, 1);
  global->netRole = nullptr;
  EXPECT_EQ(cameraY(backdrop), 0.0f);
  EXPECT_EQ(backdrop.velocity.t, 0.0f);
  EXPECT_EQ(backdrop.hyperspaceFade.t, 0.0f);
  EXPECT_EQ(alphaOf(backdrop.hyperspaceField()), 0);
  // On a client the same tick moves it.
  Client client(NetRole::GAME_LOCAL);
  global->netRole = &client;
  client.bExecutesOnServer = 1;
  backdrop.tickContents(0.75, 0.25);
  EXPECT_EQ(client.bExecutesOnServer, 1) << "the client-only section restores the flag";
  global->netRole = nullptr;
  EXPECT_EQ(alphaOf(backdrop.hyperspaceField()), 255);
  EXPECT_NEAR(cameraY(backdrop), 50.0f, 1e-3);
}

TEST_F(BackdropTest, VelocityCallValuesThatAreNoNumbersAreRefused) {
  ContextBackground target;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, y, z;
    bool valid;
  };
  const Case cases[] = {{0, 0, 0, true},      {1e30f, -1e30f, 5, true}, {nan, 0, 0, false},
                        {0, nan, 0, false},   {0, 0, nan, false},       {inf, 0, 0, false},
                        {0, -inf, 0, false}};
  for (const Case& c : cases) {
    ContextBackgroundSetVelocityRPC m(&target, c.x, c.y, c.z, true);
    EXPECT_EQ(m.isValid(), c.valid) << c.x << "," << c.y << "," << c.z;
  }
  ContextBackgroundSetVelocityRPC none(nullptr, 0, 0, 0, false);
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(none.runsOnServer, 0);
  EXPECT_EQ(none.runsOnClients, 1);
  EXPECT_EQ(none.clientMayCall, 0);
}

class BackdropOverTheNetwork : public BackdropTest {};

TEST_F(BackdropOverTheNetwork, TheServersCallReachesTheClientsCopyAndNaNIsDroppedThere) {
  loadWorldResources();
  screen->bShowMousePointer = 0;
  auto* local = new LocalGame(NetRole::GAME_LOCAL, 1);
  local->bShowMousePointer = 0;
  game.screens()->push(local);
  Client* client = local->clients[0];
  ASSERT_TRUE(game.runUntil([&] { return local->ship(client, 0) != nullptr; }, 600));

  // The server makes one; the client builds its copy from the class id.
  auto* mine = new ContextBackground();
  global->netRole = local->server;
  local->server->registerObject(mine, 0);
  global->netRole = nullptr;
  const int32_t id = mine->objectUID;
  ContextBackground* copy = nullptr;
  ASSERT_TRUE(game.runUntil([&] { return (copy = dynamic_cast<ContextBackground*>(client->lookupObject(id))); }, 100));

  global->netRole = local->server;
  mine->rpcSetVelocity(1.5f, 240.25f, -3.0f, true);
  global->netRole = nullptr;
  EXPECT_EQ(mine->velocity.end, Vector3()) << "the server does not run it";
  ASSERT_TRUE(game.runUntil([&] { return copy->velocity.end.y != 0.0f; }, 100));
  EXPECT_EQ(copy->velocity.end, Vector3(1.5f, 240.25f, -3.0f));
  EXPECT_EQ(copy->hyperspaceFade.end, 1.0f);

  // A velocity that is no number is dropped by the client; a later call
  // still arrives.
  global->netRole = local->server;
  mine->rpcSetVelocity(std::numeric_limits<float>::quiet_NaN(), 10.0f, 0.0f, false);
  global->netRole = nullptr;
  game.runFrames(10);  // two network ticks
  EXPECT_EQ(copy->velocity.end, Vector3(1.5f, 240.25f, -3.0f));
  EXPECT_EQ(copy->hyperspaceFade.end, 1.0f);
  global->netRole = local->server;
  mine->rpcSetVelocity(0.0f, 60.0f, 0.0f, false);
  global->netRole = nullptr;
  ASSERT_TRUE(game.runUntil([&] { return copy->velocity.end.y == 60.0f; }, 100));
  EXPECT_EQ(copy->hyperspaceFade.end, 0.0f);

  game.screens()->remove(local);
  delete local;
}

}  // namespace
