// The services record: the configuration pushed into the engine (what
// restarts the display and what does not, values no option offers), the
// number text with its separators, and the shut-down that leaves nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "game/core/Global.h"
#include "game/startup/Loader.h"
#include "language/Language.h"
#include "platform/PlatformFile.h"
#include "support/GameHarness.h"

namespace {

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aa" occurs twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The log line written when a configuration change rebuilds the display; tests check for its
// presence or absence.
const char* const RESTART = "Global::applyConfiguration(): Restarting to apply configuration.";

}  // namespace

TEST(ApplyConfiguration, VolumesAndSensitivityApplyAtOnceWithoutRestart) {
  GameHarness game;
  game.start();
  Configuration& c = global->configuration;
  // Device creations logged so far, so later counts show whether this call created another 3D
  // device.
  const int devices = count(game.logText(), "Trying to create 3D device");
  c.soundVolume = 12;
  c.musicVolume = 6;
  c.sensitivity = 4;
  c.bilinearFilter = 0;
  c.vSync = 1;
  global->applyConfiguration();
  // Sound volume 12 and music volume 6 are expected to reach the mixer as 50 and 25.
  EXPECT_EQ(kez->audio->getMixer().sampleVolume(), 50);
  EXPECT_EQ(kez->audio->getMixer().streamVolume(), 25);
  // Sensitivity 4 is expected to become a mouse factor of 1.5.
  EXPECT_DOUBLE_EQ(kez->input->mouseSensitivity, 1.5);
  EXPECT_EQ(kez->pKezGraphics->bBilinearFilter, 0);
  EXPECT_EQ(kez->pKezGraphics->bUseVSync, 1);
  EXPECT_DOUBLE_EQ(kez->timer.period, 0.01);
  EXPECT_FALSE(game.logHas(RESTART));
  EXPECT_EQ(count(game.logText(), "Trying to create 3D device"), devices);

  // Full screen or the screen mode rebuild the display.
  c.fullScreen = kez->pKezGraphics->bFullScreen ? 0 : 1;
  global->applyConfiguration();
  EXPECT_TRUE(game.logHas(RESTART));
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, c.fullScreen);
  EXPECT_GT(count(game.logText(), "Trying to create 3D device"), devices);
  game.runFrames(2);  // and the frames go on
  // The count reads exactly 2, so it stands at zero before these frames.
  EXPECT_EQ(kez->frameCount, 2);
}

// Out-of-range indices are expected to land on the end entries of the tables: resolution 9 gives
// 1024x768, -2 gives 320x240, audio quality 7 gives 44100 and -1 gives 11025, while a frame cap of
// 0 or below gives a period of one second.
TEST(ApplyConfiguration, ValuesNoOptionOffersStayWithinTheTables) {
  struct Case {
    int32_t maxFps, screenResolution, audioQuality;
    double period;
    int32_t width, height, frequency;
  } cases[] = {
      {0, 9, 7, 1.0, 1024, 768, 44100},
      {-40, -2, -1, 1.0, 320, 240, 11025},
      {400, 1, 0, 1.0 / 400, 640, 480, 11025},
      {100, 2, 1, 0.01, 800, 600, 22050},
  };
  GameHarness game;
  game.start();
  Configuration& c = global->configuration;
  for (const Case& k : cases) {
    // Failures are labelled with the resolution index of the case.
    SCOPED_TRACE(k.screenResolution);
    c.maxFps = k.maxFps;
    c.screenResolution = k.screenResolution;
    c.audioQuality = k.audioQuality;
    global->applyConfiguration();
    EXPECT_DOUBLE_EQ(kez->timer.period, k.period);
    EXPECT_EQ(kez->pKezGraphics->screenWidth, k.width);
    EXPECT_EQ(kez->pKezGraphics->screenHeight, k.height);
    // The chosen frequency must also be written to the saved configuration file.
    EXPECT_NE(readWholeFile(game.userFile("Qmxdemo.cfg")).find("frequency=" + std::to_string(k.frequency)),
              std::string::npos);
  }
  game.runFrames(2);
  EXPECT_EQ(kez->frameCount, 2);
}

TEST(FormatNumberGrouped, SeparatorsOfTheCurrentLanguage) {
  // Only the language tables are set up here; global points at this local object.
  Global application;  // the text tables only, no engine
  global = &application;
  application.language = new Language();
  struct Case {
    int language;
    int64_t value;
    // The cases include INT32_MIN and INT64_MIN, whose magnitudes cannot be negated in their own
    // types, and separators for languages 0, 1 and 3.
    const char* text;
  } cases[] = {
      {0, 1234567, "1,234,567"}, {0, 999, "999"},        {0, 1000, "1,000"},
      {0, 0, "0"},               {0, -1234, "-1,234"},   {0, -999, "-999"},
      {0, 2147483647, "2,147,483,647"}, {0, -2147483647 - 1, "-2,147,483,648"},
      {1, 1234567, "1 234 567"}, {3, 100000, "100.000"},
      {0, 2147483647LL * 1000000000LL + 999999999LL, "2,147,483,647,999,999,999"},
      {0, INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    // The separator depends on the current language, so it is set before each value is formatted.
    application.language->setCurrentLanguage(c.language);
    EXPECT_EQ(formatNumberGrouped(c.value), c.text) << c.value;
  }
}

TEST(Shutdown, LeavesEveryPointerNullAndTheEngineGone) {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n";
  GameHarness game(options);
  game.start();
  // Waits at most 300 frames for the main menu, then runs a few more before shutting down.
  ASSERT_TRUE(game.runUntil([] { return global->mainMenu != nullptr; }, 300));
  game.runFrames(3);
  global->shutdown();
  EXPECT_EQ(kez, nullptr);
  EXPECT_EQ(global->language, nullptr);
  for (FontQuad* font : global->fonts) EXPECT_EQ(font, nullptr);
  for (Context* page : {global->pageGameplay, global->pageGraphics, global->pageSound, global->pageControls,
                        global->pageControls2, global->pageOptions, global->menuForeground, global->netManager})
    EXPECT_EQ(page, nullptr);
  EXPECT_EQ(global->contextManager, nullptr);
  EXPECT_EQ(global->mainMenu, nullptr);
  EXPECT_EQ(global->confirmationScreen, nullptr);
  EXPECT_EQ(global->menuBackground, nullptr);
  EXPECT_EQ(global->root, nullptr);
  EXPECT_EQ(global->server, nullptr);
  EXPECT_EQ(global->netRole, nullptr);
  EXPECT_TRUE(game.logHas("Kez::~Kez(): Done. Clean exit."));
  // Then the profiles are saved, and the configuration record last.
  std::vector<std::string> written;
  // Records the file name of each whole-file write during close, in order.
  PlatformFile::failWholeFileWrite = [&written](const std::string& path) {
    written.push_back(std::filesystem::path(path).filename().string());
    return false;
  };
  game.close();
  // Cleared before leaving, since the hook captures the local vector by reference.
  PlatformFile::failWholeFileWrite = nullptr;
  EXPECT_EQ(global, nullptr);
  EXPECT_EQ(written, (std::vector<std::string>{"Qmxdemo.pro", "Qmxdemo.hst"}));
}

TEST(Shutdown, WhileLoadingTheStacksOwnScreensAndAnUnregisteredFontAreDeleted) {
  // Stopped between the font built and its registration a step later, with
  // the loading screen still on the stack: nothing is left behind (the
  // sanitizer build would report it; debug mode lists live objects at the end).
  GameHarness::Options options;
  // This setting puts the game in debug mode, which also shows the mouse pointer on the loader.
  options.extraSettings = "debugCode=48213\r\n";
  GameHarness game(options);
  game.start();
  EXPECT_TRUE(dynamic_cast<Loader*>(game.screens()->getTop())->bShowMousePointer) << "shown in debug mode";
  ASSERT_TRUE(game.runUntil([] { return global->fonts[Global::FONT_MEDIUM] != nullptr; }, 300));
  // A null parent means the medium font exists but is not yet registered.
  EXPECT_EQ(global->fonts[Global::FONT_MEDIUM]->parent, nullptr);
  game.close();
  EXPECT_TRUE(game.logHas("Kez::~Kez(): Objects still allocated (memory leaks?):"));
  std::string log = game.logText();
  size_t list = log.find("Objects still allocated (memory leaks?):");
  // The next destructor line after the leak header must be the clean-exit line, so no object was
  // listed between them.
  EXPECT_EQ(log.find("Kez::~Kez(): ", log.find('\n', list) + 1),
            log.find("Kez::~Kez(): Done. Clean exit.", list)) << "no object listed";
}
