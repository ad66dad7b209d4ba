// The star backdrop: tiles that cover any view, the hyperspace kind at the
// lowest detail, the black frame of an alpha screenshot, views it cannot tile.
#include "game/widgets/Starfield.h"

#include <cmath>
#include <limits>

#include "support/MenuTestKit.h"
#include "engine/Camera.h"
#include "engine/GameServices.h"
#include "engine/Skin.h"

namespace {

class StarfieldTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"starfield", "starfieldHyperspace"});
  }
  // Points the test screen's camera at (x, y), as a scene's camera move does.
  void lookAt(float x, float y) {
    screen->camera->position = Vector3(x, y, screen->camera->position.z);
    screen->camera->lookAt = Vector3(x, y, 0.0f);
    screen->camera->tick(0.0, 0.0);
  }
  // Draws the starfield once as the screen would, returning the tiles drawn.
  int32_t tilesDrawn(Starfield& stars) {
    int32_t& drawn = kez->frameCounters[Kez::FC_RENDERABLES_DRAWN];
    Context* outer = kez->currentContext;
    kez->currentContext = screen;
    int32_t before = drawn;
    stars.render();
    int32_t after = drawn;
    kez->currentContext = outer;
    return after - before;
  }
};

TEST_F(StarfieldTest, TilesCoverTheViewAlsoAtNegativeCoordinates) {
  // The view spans x -1400..-600 and y -1000..-400; the 512 x 381 tiles start
  // one tile further left and down than truncation gives: x -1536 and -1024,
  // y -1143 and -762.
  lookAt(-1000.0f, -700.0f);
  Starfield stars(false);
  EXPECT_EQ(tilesDrawn(stars), 4);
  EXPECT_EQ(*stars.getPosition(), Vector3(-1024.0f, -762.0f, 0.0f));
  lookAt(0.0f, 0.0f);
  EXPECT_EQ(tilesDrawn(stars), 4);  // x -512 and 0 by y -381 and 0

  // On screen: a red clear shows wherever a tile is missing.
  screen->clearColour = 0xFFFF0000;
  lookAt(-1000.3f, -700.6f);
  screen->append(new Starfield(false));
  game.runFrames(1);
  std::string shot = shotNext("negative.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  ASSERT_EQ(picture.image.width, 800);
  size_t red = 0, lit = 0;
  for (uint32_t p : picture.image.pixels) {
    red += (p & 0xFFFFFF) == 0xFF0000;
    lit += (p & 0xFF) > 0x40;
  }
  EXPECT_EQ(red, 0u);
  EXPECT_GT(lit, 200u);  // stars, not a flat fill
}

TEST_F(StarfieldTest, HyperspaceStreaksHideAtTheLowestDetailAndATransparentFieldDrawsNothing) {
  Starfield plain(false), streaks(true);
  struct Case {
    Starfield* stars;
    int32_t detail;
    uint32_t colour;
    bool drawn;
  } cases[] = {{&plain, 1, 0xFFFFFFFF, true},   {&plain, 0, 0xFFFFFFFF, true},  {&streaks, 1, 0xFFFFFFFF, true},
               {&streaks, 0, 0xFFFFFFFF, false}, {&plain, 1, 0x00FFFFFF, false}, {&plain, 1, 0x01000000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.stars->hyperspace) << " detail " << c.detail << " colour " << c.colour);
    setDetailLevelOption(c.detail);
    c.stars->colour = c.colour;
    EXPECT_EQ(tilesDrawn(*c.stars) > 0, c.drawn);
  }
  setDetailLevelOption(1);
}

TEST_F(StarfieldTest, AViewOrImageThatCannotBeTiledDrawsNothing) {
  Starfield stars(false);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (float at : {nan, inf, -inf, 1e30f}) {
    SCOPED_TRACE(at);
    lookAt(at, 0.0f);
    EXPECT_EQ(tilesDrawn(stars), 0);
  }
  // A camera pulled far back sees more tiles than any screen holds.
  lookAt(0.0f, 0.0f);
  screen->camera->position.z = -1e7f;
  EXPECT_EQ(tilesDrawn(stars), 0);
  screen->camera->position.z = -400.0f;
  Skin empty;
  stars.setImage(&empty);
  EXPECT_EQ(tilesDrawn(stars), 0);
  stars.setImage(nullptr);
}

TEST_F(StarfieldTest, TheFrameOfAnAlphaScreenshotIsBlackAndOutOfTheAlpha) {
  screen->bShowMousePointer = 0;
  screen->append(new Starfield(false));
  int at = game.frame();
  game.keyDown(at, InputCodes::DIK_RSHIFT);
  game.keyDown(at + 1, InputCodes::DIK_F9);
  game.runFrames(2);
  std::string held = shotNext("held.bmp");  // F9 still down: stars again
  game.runFrames(1);
  game.keyUp(game.frame(), InputCodes::DIK_F9);
  game.keyUp(game.frame(), InputCodes::DIK_RSHIFT);
  game.runFrames(1);

  // The engine's own picture of that frame: black, and out of the alpha.
  std::string tga;
  for (const auto& e : std::filesystem::recursive_directory_iterator(game.folder()))
    if (e.path().extension() == ".tga") tga = e.path().string();
  ASSERT_FALSE(tga.empty());
  Picture shot(tga);
  ASSERT_TRUE(shot.ok);
  for (uint32_t p : shot.image.pixels) ASSERT_EQ(p, 0x00000000u);

  Picture stars(held);
  ASSERT_TRUE(stars.ok);
  size_t lit = 0;
  for (uint32_t p : stars.image.pixels) lit += (p & 0xFF) > 0x40;
  EXPECT_GT(lit, 200u);
}

}  // namespace
