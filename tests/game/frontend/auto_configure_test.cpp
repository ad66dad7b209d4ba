// The graphics self-test at start-up: its settings, what it measures on the
// offscreen GL device and stores, and what it leaves alone when it cannot
// complete.
#include "game/frontend/ContextAutoConfigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "engine/Surface.h"
#include "game/core/Global.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"
#include "support/StandInResources.h"

namespace {

const char* const TEXEL_LINE = "ContextAutoConfigure::renderContents(): Testing texel alignment...";
const char* const TFACTOR_LINE = "ContextAutoConfigure::renderContents(): Testing TFACTOR...";
const char* const ALPHA_LINE = "ContextAutoConfigure::renderContents(): Testing broken alpha...";

GameHarness::Options withSettings(const std::string& settings) {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n" + settings;
  // The self test measures the device by reading back what its frames drew.
  options.pixelsInEveryFrame = true;
  return options;
}

ContextAutoConfigure* selfTestOnTop() {
  return global && global->contextManager ? dynamic_cast<ContextAutoConfigure*>(global->contextManager->getTop())
                                          : nullptr;
}

// Runs the start-up until the self-test is the top screen.
void runToSelfTest(GameHarness& game) { ASSERT_TRUE(game.runUntil([] { return selfTestOnTop() != nullptr; }, 600)); }

// Then until it has left the stack.
void runPastSelfTest(GameHarness& game) { ASSERT_TRUE(game.runUntil([] { return !selfTestOnTop(); }, 20)); }

int countLines(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

// The settings file's lines of one section, without line ends.
std::vector<std::string> sectionLines(const std::string& text, const std::string& name) {
  std::vector<std::string> lines;
  bool in = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!line.empty() && line[0] == '[') in = line == "[" + name + "]";
    else if (in && !line.empty()) lines.push_back(line);
  }
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(AutoConfigure, AFreshStartMeasuresTheDeviceAndStoresWhatKeepsSpritesTexelExact) {
  GameHarness game(withSettings(""));
  game.start();
  runToSelfTest(game);
  ContextAutoConfigure* test = selfTestOnTop();
  EXPECT_EQ(test->bShowMousePointer, 0);
  EXPECT_EQ(test->bEscapable, 0);
  EXPECT_EQ(test->camera->position.z, -400.0f);
  runPastSelfTest(game);

  std::string log = game.logText();
  EXPECT_EQ(countLines(log, TEXEL_LINE), 1);
  EXPECT_EQ(countLines(log, TFACTOR_LINE), 1);
  EXPECT_EQ(countLines(log, ALPHA_LINE), 1);
  // One copy landed exactly: its single lit texel at full white. GL's pixel
  // centres need the stored (0.5, -0.5), which the cameras turn into no shift.
  EXPECT_TRUE(game.logHas(
      "ContextAutoConfigure::onExit(): Best intensity is 255.000000, found at texel adjustment (0.500000,-0.500000)."));
  EXPECT_TRUE(game.logHas("ContextAutoConfigure::onExit(): bBrokenAlphaOp: false"));
  EXPECT_TRUE(game.logHas("ContextAutoConfigure::onExit(): bTFACTORSupport: true"));
  KezGraphics* g = kez->pKezGraphics;
  EXPECT_EQ(g->texelAlignment[0], 0.5f);
  EXPECT_EQ(g->texelAlignment[1], -0.5f);
  EXPECT_EQ(g->texelAlignment[2], 0.0f);

  // A sprite drawn with linear filtering at a whole position shows its texels
  // unblurred: the lit texel of the test image is one full white pixel.
  Camera view;
  view.tick(0.0, 0.0);
  view.render();
  GraphicsDevice& device = *g->dxDevice;
  device.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device.setTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device.setTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  static_cast<Skin*>(kez->resourceManager->find("autoConfigure:0", true))->drawAt(0, 0, 0, 0xFFFFFFFF);
  LockedRect picture;
  ASSERT_TRUE(g->pBackSurface->lock(picture));
  EXPECT_EQ(g->pBackSurface->readPixelColor(picture, 403, 303), 0xFFFFFFFFu);
  for (auto [x, y] : {std::pair{402, 303}, {404, 303}, {403, 302}, {403, 304}})
    EXPECT_EQ(g->pBackSurface->readPixelColor(picture, x, y), 0xFF000000u) << x << "," << y;
  g->pBackSurface->unlock();

  game.close();
  std::string settings = readWholeFile(game.userFile("Qmxdemo.cfg"));
  std::vector<std::string> graphics = sectionLines(settings, "KezGraphics");
  EXPECT_TRUE(has(graphics, "texelAlignment.x=0.50000000"));
  EXPECT_TRUE(has(graphics, "texelAlignment.y=-0.50000000"));
  EXPECT_TRUE(has(graphics, "bTFACTORSupport=Yes"));
  EXPECT_TRUE(has(graphics, "bBrokenAlphaOp=No"));
  EXPECT_EQ(sectionLines(settings, "ContextAutoConfigure"),
            (std::vector<std::string>{"bAutoConfigure=Yes", "bPauseAutoConfigure=No"}));
}

TEST(AutoConfigure, SwitchedOffItMeasuresNothingAndKeepsTheStoredCalibration) {
  GameHarness game(withSettings(
      "[KezGraphics]\r\ntexelAlignment.x=0.25\r\ntexelAlignment.y=-0.75\r\nbTFACTORSupport=Yes\r\n"
      "[ContextAutoConfigure]\r\nbAutoConfigure=No\r\n"));
  game.start();
  runToSelfTest(game);
  runPastSelfTest(game);
  std::string log = game.logText();
  EXPECT_EQ(log.find("Testing"), std::string::npos);
  EXPECT_TRUE(game.logHas(
      "ContextAutoConfigure::onExit(): Best intensity is 0.000000, found at texel adjustment (0.250000,-0.750000)."));
  EXPECT_TRUE(game.logHas("ContextAutoConfigure::onExit(): bBrokenAlphaOp: false"));
  EXPECT_TRUE(game.logHas("ContextAutoConfigure::onExit(): bTFACTORSupport: true"));
  game.close();
  std::string settings = readWholeFile(game.userFile("Qmxdemo.cfg"));
  std::vector<std::string> graphics = sectionLines(settings, "KezGraphics");
  EXPECT_TRUE(has(graphics, "texelAlignment.x=0.25000000"));
  EXPECT_TRUE(has(graphics, "texelAlignment.y=-0.75000000"));
  EXPECT_TRUE(has(graphics, "bTFACTORSupport=Yes"));
  EXPECT_EQ(sectionLines(settings, "ContextAutoConfigure"),
            (std::vector<std::string>{"bAutoConfigure=No", "bPauseAutoConfigure=No"}));
}

TEST(AutoConfigure, ASettingIsOnExactlyWhenItStartsWithACapitalYAndIsAlwaysWrittenBack) {
  struct Case {
    const char* line;  // "" = the key is missing
    bool autoConfigure, pause;
  } cases[] = {
      {"bAutoConfigure=Yes", true, false}, {"bAutoConfigure=yes", false, false}, {"bAutoConfigure=Y", true, false},
      {"bAutoConfigure=", true, false},    {"", true, false},                     {"bAutoConfigure=No", false, false},
      {"bPauseAutoConfigure=Yes", true, true}, {"bPauseAutoConfigure=yes", true, false},
      {"bPauseAutoConfigure=Y", true, true},   {"bPauseAutoConfigure=", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GameHarness game(withSettings(std::string("[ContextAutoConfigure]\r\n") + c.line + "\r\n"));
    game.start();
    auto* test = new ContextAutoConfigure();
    EXPECT_EQ(test->bAutoConfigure, c.autoConfigure ? 1 : 0);
    EXPECT_EQ(test->bPauseAutoConfigure, c.pause ? 1 : 0);
    // Paused, the pattern stays with the pointer and Escape.
    EXPECT_EQ(test->bShowMousePointer, c.pause ? 1 : 0);
    EXPECT_EQ(test->bEscapable, c.pause ? 1 : 0);
    EXPECT_EQ(test->bDeleteWhenFinished, 1);
    delete test;
    // A key found keeps its place in the file; a missing one is added.
    std::vector<std::string> written = sectionLines(readWholeFile(game.userFile("Qmxdemo.cfg")), "ContextAutoConfigure");
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{std::string("bAutoConfigure=") + (c.autoConfigure ? "Yes" : "No"),
                                                 std::string("bPauseAutoConfigure=") + (c.pause ? "Yes" : "No")}));
  }
}

TEST(AutoConfigure, OfEquallyBrightCopiesTheFirstInScanOrderWins) {
  GameHarness game(withSettings(""));
  game.start();
  const Surface& surface = *kez->pKezGraphics->pBackSurface;
  struct Lit {
    int32_t p, q;
    uint32_t colour;
  };
  struct Case {
    std::vector<Lit> lit;
    int32_t p, q;
    float intensity;
  } cases[] = {
      // p runs outside, q inside, both from -16.
      {{{2, -7, 0xC0C0C0}, {-3, 5, 0xC0C0C0}}, -3, 5, 192.0f},
      {{{1, 4, 0x808080}, {1, -2, 0x808080}}, 1, -2, 128.0f},
      // A brighter copy later in the order wins; only the sum of the channels counts.
      {{{-16, -16, 0x0000F0}, {16, 16, 0x00F000}, {0, 0, 0x000001}}, -16, -16, 80.0f},
      {{{-16, -16, 0x000010}, {16, 16, 0xFFFFFF}}, 16, 16, 255.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << "," << c.q);
    std::vector<uint32_t> pixels(800 * 600, 0);
    for (const Lit& l : c.lit) pixels[size_t((300 + 8 * l.q + 3) * 800 + 400 + 8 * l.p + 3)] = l.colour;
    LockedRect picture;
    picture.bits = reinterpret_cast<uint8_t*>(pixels.data());
    picture.width = 800;
    picture.height = 600;
    picture.pitch = 800 * 4;
    ContextAutoConfigure test;
    test.scanTexelPattern(surface, picture);
    EXPECT_EQ(test.bestIndex[0], c.p);
    EXPECT_EQ(test.bestIndex[1], c.q);
    EXPECT_FLOAT_EQ(test.bestIntensity, c.intensity);
    EXPECT_EQ(test.bestOffset, Vector3(float(c.p) / 16.0f, float(c.q) / 16.0f, 0.0f));
  }
}

TEST(AutoConfigure, PausedItKeepsThePointerEscapeAndItsLastPattern) {
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "paused" : "not paused");
    GameHarness game(withSettings(std::string("[ContextAutoConfigure]\r\nbPauseAutoConfigure=") +
                                  (pause ? "Yes" : "No") + "\r\n"));
    game.start();
    runToSelfTest(game);
    // The screen draws its first frame in the frame that pushes it; the test
    // runs in its fourth (the stored alignment is zeroed in the third), and
    // the next frame pops it.
    int entered = game.frame();
    for (int f = entered; f < entered + 4; ++f) game.screenshotAt(f, game.userFile(std::to_string(f) + ".bmp"));
    runPastSelfTest(game);
    int tested = game.frame() - 2;
    ASSERT_EQ(tested, entered + 2);
    EXPECT_EQ(countLines(game.logText(), ALPHA_LINE), 1);
    MemoryImageFile::Decoded last = decodePictureFile(game.userFile(std::to_string(tested) + ".bmp"));
    ASSERT_EQ(last.pixels.size(), 800u * 600u);
    // The alpha test's white square in the middle, or black.
    uint32_t centre = last.pixels[300 * 800 + 400] & 0xFFFFFF;
    EXPECT_EQ(centre, pause ? 0xFFFFFFu : 0u);
  }

  // Escape ends a paused test before it has measured anything.
  GameHarness game(withSettings("[KezGraphics]\r\ntexelAlignment.x=0.75\r\n[ContextAutoConfigure]\r\nbPauseAutoConfigure=Yes\r\n"));
  game.start();
  runToSelfTest(game);
  game.keyPress(game.frame() + 1, InputCodes::DIK_ESCAPE);
  runPastSelfTest(game);
  EXPECT_EQ(game.logText().find("Testing"), std::string::npos);
  EXPECT_TRUE(game.logHas(
      "ContextAutoConfigure::onExit(): Best intensity is 0.000000, found at texel adjustment (0.750000,-0.500000)."));
  EXPECT_EQ(kez->pKezGraphics->texelAlignment[0], 0.75f);
}

TEST(AutoConfigure, ABackSurfaceThatCannotBeLockedLogsAWarningAndKeepsTheCalibration) {
  GameHarness game(withSettings(
      "[KezGraphics]\r\ntexelAlignment.x=0.125\r\ntexelAlignment.y=-0.375\r\nbTFACTORSupport=Yes\r\n"));
  game.start();
  runToSelfTest(game);
  // The window's surface cannot be locked: it stands in for a back surface
  // whose lock fails.
  KezGraphics* g = kez->pKezGraphics;
  std::swap(g->pBackSurface, g->pFrontSurface);
  runPastSelfTest(game);
  std::swap(g->pBackSurface, g->pFrontSurface);
  std::string log = game.logText();
  EXPECT_EQ(countLines(log, TEXEL_LINE), 1);
  EXPECT_EQ(countLines(log, TFACTOR_LINE), 0);
  EXPECT_EQ(countLines(log, "ContextAutoConfigure::renderContents(): WARNING: lock() failed with error "
                            "E_FAIL (0x80004005). Aborting..."),
            1);
  EXPECT_TRUE(game.logHas(
      "ContextAutoConfigure::onExit(): Best intensity is 0.000000, found at texel adjustment (0.125000,-0.375000)."));
  EXPECT_TRUE(game.logHas("ContextAutoConfigure::onExit(): bTFACTORSupport: true"));
  EXPECT_EQ(g->texelAlignment[0], 0.125f);
  EXPECT_EQ(g->texelAlignment[1], -0.375f);
  EXPECT_EQ(g->bTFACTORSupport, 1);
}
