// The menu backdrop in an alpha screenshot: the frame's colours, with the
// backdrop out of the alpha and what the menu draws over it in.
#include <gtest/gtest.h>

#include <string>

#include "engine/ContextManager.h"
#include "engine/MemoryImageFile.h"
#include "game/core/Global.h"
#include "game/frontend/ContextMainMenu.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"

TEST(MenuBackground, AlphaScreenshotLeavesTheBackdropOutOfTheMask) {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n[KezGraphics]\r\nbTFACTORSupport=Yes\r\n";
  GameHarness game(options);
  game.start();
  ASSERT_TRUE(game.runToMainMenu());
  game.runFrames(60);  // the fade has opened
  game.screenshotAt(game.frame(), game.userFile("menu.bmp"));
  game.screenshotAt(game.frame(), game.userFile("menu.tga"));
  game.runFrames(1);
  MemoryImageFile::Decoded bmp = decodePictureFile(game.userFile("menu.bmp"));
  MemoryImageFile::Decoded tga = decodePictureFile(game.userFile("menu.tga"));
  ASSERT_EQ(bmp.pixels.size(), tga.pixels.size());
  size_t transparent = 0, opaque = 0, covered = 0, otherColour = 0;
  for (size_t i = 0; i < tga.pixels.size(); ++i) {
    uint32_t alpha = tga.pixels[i] >> 24;
    transparent += alpha == 0;
    opaque += alpha == 0xFF;
    covered += alpha != 0;
    if (alpha == 0 || alpha == 0xFF) otherColour += (tga.pixels[i] & 0xFFFFFF) != (bmp.pixels[i] & 0xFFFFFF);
  }
  EXPECT_EQ(otherColour, 0u);
  // The starry corners are out of the mask; the soft title and the opaque
  // text are in it (about a tenth of the picture).
  EXPECT_EQ(tga.pixels[0] >> 24, 0u);
  EXPECT_EQ(tga.pixels.back() >> 24, 0u);
  EXPECT_GT(transparent, tga.pixels.size() * 8 / 10);
  EXPECT_GT(covered, tga.pixels.size() / 20);
  EXPECT_GT(opaque, 200u);
}
