// The loading screen on the in-process harness: its steps per edition, the
// bar and the menu music of the first frames, Escape, the language question,
// the glyph archives of a single-language edition and the fatal end when they
// are missing or too large, and the picture of a half-filled bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ContextManager.h"
#include "engine/FileManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/MemoryImageFile.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SoundStream.h"
#include "engine/Texture.h"
#include "game/core/Global.h"
#include "game/startup/Loader.h"
#include "game/core/ProgressBar.h"
#include "game/startup/ResourceTable.h"
#include "game/frontend/ContextLanguage.h"
#include "language/Language.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"

namespace fs = std::filesystem;

namespace {

// The edition file of the harness's folder.
void writeEdition(const GameHarness& game, bool multilanguage, int singleLanguage) {
  std::ofstream(game.folder() + "/Qmxdemo.cfg.static", std::ios::binary)
      << "[Language]\r\nbMultilanguage=" << (multilanguage ? "Yes" : "No") << "\r\nsingleLanguage=" << singleLanguage
      << "\r\n";
}

void linkGlyphArchive(const GameHarness& game, const char* folder) {
  fs::create_symlink(std::string(QMX_TEST_DATA_DIR) + "/Qmxdemo.dat." + folder,
                     game.folder() + "/Qmxdemo.dat." + folder);
}

// The loading screen: the bottom of the screen stack.
Loader* loader(const GameHarness& game) {
  return dynamic_cast<Loader*>(static_cast<KezBase*>(game.screens()->firstChild));
}

// The key (manifest position from 1) of the first step of a kind.
int32_t keyOf(resources::Kind kind) {
  int32_t key = 0;
  for (const resources::ResourceRow& r : resources::manifest()) {
    ++key;
    if (r.kind == kind) return key;
  }
  return -1;
}

bool loaded(const std::string& name) { return kez->resourceManager->find(name, false) != nullptr; }

bool started(const GameHarness& game) {
  return game.logText().find("Global::initPostLoader(): Global initialization complete at t=") != std::string::npos;
}

}  // namespace

TEST(Loader, StepsOfEachEdition) {
  struct Case {
    bool multilanguage;
    int singleLanguage;
    int32_t steps;
    int32_t autoConfigureStep;
  } cases[] = {
      {true, 0, 242, 20},   // no glyph steps at all
      {false, 0, 246, 20},  // the four glyph steps of the fonts, finding nothing
      {false, 5, 250, 24},  // and the four glyph texture steps before the sheets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    GameHarness game;
    writeEdition(game, c.multilanguage, c.singleLanguage);
    if (c.singleLanguage == 5) linkGlyphArchive(game, "Japanese");
    game.start();
    Loader* l = loader(game);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->totalSteps, c.steps);
    EXPECT_EQ(l->loadResources(true), c.steps) << "counting performs nothing";
    EXPECT_EQ(Loader::lastStep, 0);
    game.runFrames(c.autoConfigureStep - 1);
    EXPECT_FALSE(loaded("autoConfigure"));
    game.runFrames(1);
    EXPECT_TRUE(loaded("autoConfigure"));
    EXPECT_TRUE(loaded("autoConfigure:3"));
    EXPECT_FALSE(loaded("networkPredictor"));
  }
}

TEST(Loader, FirstFramesFillTheBarAndStartTheMenuMusicWhileEscapeDoesNothing) {
  GameHarness game;
  game.start();
  Loader* l = loader(game);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(game.screens()->getTop(), l);
  EXPECT_EQ(l->progressBar->value, 0.0f);
  EXPECT_EQ(l->progressBar->parent, l);
  EXPECT_FALSE(l->bEscapable);
  EXPECT_FALSE(l->bShowMousePointer) << "the pointer shows only in debug mode";
  EXPECT_TRUE(game.logHas("Loader::Loader(): Loading resources..."));

  game.runFrames(1);
  EXPECT_FLOAT_EQ(l->progressBar->value, 1.0f / 242.0f);
  auto* menu = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicMenu", false));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->parent, global->root);
  EXPECT_EQ(kez->audio->currentMusic, nullptr);
  EXPECT_TRUE(menu->isStopped());

  game.runFrames(1);
  EXPECT_FLOAT_EQ(l->progressBar->value, 2.0f / 242.0f);
  EXPECT_EQ(kez->audio->currentMusic, menu);
  EXPECT_FALSE(menu->isStopped());

  // "musicTheme" is a second stream of the same file: stopping one leaves the other.
  game.runFrames(1);
  auto* theme = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicTheme", false));
  ASSERT_NE(theme, nullptr);
  EXPECT_NE(theme, menu);
  theme->play();
  theme->stop();
  EXPECT_TRUE(theme->isStopped());
  EXPECT_FALSE(menu->isStopped());

  game.keyPress(game.frame(), InputCodes::DIK_ESCAPE);
  game.runFrames(3);
  EXPECT_EQ(game.screens()->getTop(), l);
  EXPECT_FALSE(l->bFinished);
  EXPECT_FLOAT_EQ(l->progressBar->value, 6.0f / 242.0f);
  EXPECT_EQ(kez->audio->currentMusic, menu);
}

TEST(Loader, HalfWayThePictureShowsTheFillLeftOfTheCentreOnly) {
  // The view is 800 x 600 units at every display mode: at 1024 x 768 the bar
  // is larger and still in the middle.
  struct Case {
    int width, height;
  } cases[] = {{800, 600}, {1024, 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    GameHarness::Options options;
    options.extraSettings = Kez::format("[KezGraphics]\r\nscreenWidth=%d\r\nscreenHeight=%d\r\n", c.width, c.height);
    GameHarness game(options);
    game.start();
    ASSERT_EQ(kez->pKezGraphics->screenWidth, c.width);
    game.screenshotAt(120, game.userFile("half.bmp"));
    game.runFrames(121);
    EXPECT_FLOAT_EQ(loader(game)->progressBar->value, 0.5f);
    MemoryImageFile::Decoded picture = decodePictureFile(game.userFile("half.bmp"));
    ASSERT_EQ(picture.width, c.width);
    const float unit = float(c.width) / 800.0f;
    const int cx = c.width / 2, cy = c.height / 2;
    auto at = [&](float x, float y) { return picture.pixels[size_t((cy + int(y * unit)) * c.width + cx + int(x * unit))]; };
    auto blue = [&](float x) {
      uint32_t p = at(x, 0.0f);
      return int(p & 0xFF) > int(p >> 16 & 0xFF) + 60;
    };
    // The bar is 256 units wide at the centre of the view; the fill covers its
    // left half.
    for (float x = -120.0f; x < -4.0f; x += 4.0f) EXPECT_TRUE(blue(x)) << x;
    for (float x = 4.0f; x < 120.0f; x += 4.0f) EXPECT_FALSE(blue(x)) << x;
    EXPECT_NE(at(120.0f, 0.0f) & 0xFFFFFF, 0u) << "the background frame right of the fill";
    EXPECT_EQ(at(-200.0f, 0.0f) & 0xFFFFFF, 0u) << "black beside the bar";
    EXPECT_EQ(at(0.0f, -200.0f) & 0xFFFFFF, 0u) << "black above the bar";
  }
}

TEST(Loader, WithoutALanguageTheLastStepWaitsForTheChoice) {
  GameHarness game;  // the multi-language edition, no language chosen yet
  game.start();
  ASSERT_EQ(kez->defaultLanguage, -1);
  auto asking = [&] { return dynamic_cast<ContextLanguage*>(game.screens()->getTop()) != nullptr; };
  ASSERT_TRUE(game.runUntil(asking, 300));
  Loader* l = loader(game);
  EXPECT_EQ(Loader::lastStep, keyOf(resources::Kind::LanguageQuestion));
  EXPECT_FLOAT_EQ(l->progressBar->value, 241.0f / 242.0f);
  game.runFrames(20);
  EXPECT_TRUE(asking());
  EXPECT_EQ(Loader::lastStep, keyOf(resources::Kind::LanguageQuestion));
  EXPECT_EQ(global->mainMenu, nullptr);
  EXPECT_FALSE(started(game));

  // Escape does not leave the question.
  game.keyPress(game.frame(), InputCodes::DIK_ESCAPE);
  game.runFrames(3);
  ASSERT_TRUE(asking());
  // A click on the German flag, the middle one.
  game.pointerAt(game.frame(), 0.0f, 0.0f);
  game.runFrames(1);
  game.mouseClick(game.frame(), 0);
  game.runFrames(2);
  EXPECT_TRUE(started(game));
  EXPECT_EQ(kez->defaultLanguage, 2);
  EXPECT_EQ(global->language->currentLanguage, 2);
  EXPECT_TRUE(l->bFinished);
  EXPECT_FLOAT_EQ(l->progressBar->value, 1.0f);
}

TEST(Loader, AChosenLanguageAsksNothing) {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=3\r\n";
  GameHarness game(options);
  game.start();
  ASSERT_TRUE(game.runUntil([&] { return started(game); }, 300));
  EXPECT_EQ(game.frame(), 242);
  EXPECT_EQ(global->language->currentLanguage, 3);
  // Every resource of the table and every font is there.
  for (const resources::ResourceRow& r : resources::table()) EXPECT_TRUE(loaded(r.name)) << r.name;
  for (const resources::FontRow& f : resources::fonts()) {
    EXPECT_TRUE(loaded(f.name)) << f.name;
    EXPECT_EQ(kez->resourceManager->find(f.name), static_cast<KezBase*>(global->fonts[f.slot - 1])) << f.name;
  }
  EXPECT_FLOAT_EQ(dynamic_cast<Sound*>(kez->resourceManager->find("pop"))->minInterval, 0.025);
}

TEST(Loader, JapaneseEditionReadsGlyphsFromItsArchive) {
  GameHarness game;
  writeEdition(game, false, 5);
  linkGlyphArchive(game, "Japanese");
  game.start();
  Loader* l = loader(game);
  ASSERT_EQ(l->codepageFolder, "Japanese");

  const int32_t glyphTextures = keyOf(resources::Kind::CodepageTextures);  // steps 20 to 23
  game.runFrames(glyphTextures);
  EXPECT_EQ(kez->fileManager->wadName, "./Qmxdemo.dat.Japanese");
  auto* first = dynamic_cast<Texture*>(kez->resourceManager->find("fontSmallCodepageTex1", false));
  ASSERT_NE(first, nullptr);
  const WadEntry* entry = kez->fileManager->lookupWadEntry("system/Japanese/font-small-1.tga");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->path, "./Qmxdemo.dat.Japanese");
  EXPECT_TRUE(game.logHas("Texture::Texture(): Loading texture 'system/Japanese/font-small-1.tga'..."));
  game.runFrames(3);
  EXPECT_TRUE(loaded("fontLargeCodepageTex1"));
  EXPECT_EQ(kez->fileManager->wadName, "./Qmxdemo.dat") << "the last glyph step switches back";
  EXPECT_EQ(kez->fileManager->lookupWadEntry("system/autoconfigure.tga")->path, "./Qmxdemo.dat");

  ASSERT_TRUE(game.runUntil([&] { return started(game); }, 300));
  EXPECT_EQ(global->language->currentLanguage, 5);
  FontQuad* small = global->fonts[Global::FONT_SMALL];
  EXPECT_EQ(small->symbolData[256].pBaseQuad, first->skins[0]);
  EXPECT_LE(small->nextSymbolToLoad, FontQuad::NUMSYMBOLS);
  EXPECT_NE(global->fonts[Global::FONT_LARGE]->symbolData[256].pBaseQuad, nullptr);
}

// One more small-font glyph texture than the font's symbols hold (the font's
// own 256 glyphs again): the font's assertion ends the start.
TEST(LoaderDeathTest, GlyphsPastTheLastSymbolAreFatal) {
  GameHarness game;
  writeEdition(game, false, 5);
  linkGlyphArchive(game, "Japanese");
  game.start();
  ASSERT_TRUE(game.runUntil([] { return global->fonts[Global::FONT_SMALL] != nullptr; }, 300));
  int32_t pages = 0;
  while (loaded(Kez::format("fontSmallCodepageTex%d", pages + 1))) ++pages;
  ASSERT_GT(pages, 0);
  kez->resourceManager->addResource(Kez::format("fontSmallCodepageTex%d", pages + 1),
                                    kez->resourceManager->find("fontSmallTex"));
  EXPECT_EXIT(
      {
        game.runUntil([&] { return started(game); }, 300);
        std::exit(4);
      },
      ::testing::ExitedWithCode(255),
      "Error: Assertion failed\\.\n Statement: nextSymbolToLoad<NUMSYMBOLS\n Function: FontQuad::addSourceTexture\\(\\)");
}

// A single-language edition whose glyph archive is not there cannot show its
// texts: the first glyph step stops the start with the missing file.
TEST(LoaderDeathTest, AMissingGlyphArchiveIsFatal) {
  GameHarness game;
  writeEdition(game, false, 6);  // Korean, whose archive is not there
  game.start();
  ASSERT_EQ(loader(game)->codepageFolder, "Korean");
  const int32_t glyphTextures = keyOf(resources::Kind::CodepageTextures);
  ASSERT_TRUE(game.runUntil([&] { return Loader::lastStep == glyphTextures - 1; }, 100));
  EXPECT_EXIT(
      {
        game.runFrames(1);
        std::exit(4);
      },
      ::testing::ExitedWithCode(255),
      "Error: File '\\./Qmxdemo\\.dat\\.Korean' does not exist\\.\n Function: FileManager::verifyFileDisk\\(\\)");
}
