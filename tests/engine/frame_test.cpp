// The whole frame, end to end in-process through the test harness: pacing and
// the frame statistics, the screen stack's calls as screens come and go, the
// F9 screenshot, the unfocused step, the debug time keys, Escape on the last
// screen ending the program, and the harness's own input, pictures and sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/MemoryImageFile.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SpiralEffect.h"
#include "engine/TimeKeeper.h"
#include "game/core/Global.h"
#include "game/frontend/ContextConfirm.h"
#include "game/frontend/ContextMainMenu.h"
#include "platform/GLGraphicsDevice.h"
#include "platform/InputCodes.h"
#include "platform/PlatformFile.h"
#include "support/BackBuffer.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"
#include "support/LiveEngine.h"
#include "support/SoundFiles.h"

namespace fs = std::filesystem;
using namespace InputCodes;

namespace {

// A screen that writes its enter and exit calls into a shared list and can
// take time (on the harness clock) in its tick.
class Recorder : public Context {
 public:
  Recorder(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  void onEnter(bool first) override { log.push_back(name + "+enter(" + (first ? "1" : "0") + ")"); }
  void onExit(bool popped) override { log.push_back(name + "-exit(" + (popped ? "1" : "0") + ")"); }
  void tickContents(double t, double d) override {
    if (clock && work > 0) clock->advance(work);
    Context::tickContents(t, d);
  }
  std::string name;
  std::vector<std::string>& log;
  HarnessClock* clock = nullptr;
  double work = 0;
};


std::vector<std::string> filesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == extension) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

TEST(Frame, FramesArePacedToThePeriodAndCounted) {
  GameHarness::Options options;
  options.framePeriod = 0.02;
  GameHarness game(options);
  game.start();
  ASSERT_EQ(kez->timer.period, 0.02);
  double start = kez->getFrameTime();
  game.runFrames(10);
  EXPECT_EQ(kez->frameCount, 10);
  EXPECT_NEAR(kez->getFrameTime() - start, 10 * 0.02, 1e-9);
  EXPECT_NEAR(kez->fpsReal, 50.0, 1e-6);
  // No work at all on this clock: counted as 10 microseconds.
  EXPECT_NEAR(kez->fpsWork, 100000.0, 1e-3);
  EXPECT_EQ(kez->frameRing[10], int32_t(kez->fpsWork));
  EXPECT_EQ(kez->minWork, 0.0);
  // The screen's clock runs from the first frame's zero delta on.
  EXPECT_NEAR(game.screens()->getTop()->time, 9 * 0.02, 1e-9);

  // Work shorter than the period is waited out; longer work is not made up.
  std::vector<std::string> calls;
  Recorder busy("busy", calls);
  busy.clock = &game.clock;
  busy.work = 0.005;
  game.screens()->push(&busy);
  game.runFrames(3);
  EXPECT_NEAR(kez->fpsReal, 50.0, 1e-6);
  EXPECT_NEAR(kez->fpsWork, 200.0, 1e-6);
  EXPECT_NEAR(kez->maxWork, 0.005, 1e-9);
  busy.work = 0.03;
  game.runFrames(3);
  EXPECT_NEAR(kez->fpsReal, 1.0 / 0.03, 1e-6);
  EXPECT_NEAR(kez->timer.lateness, 0.01, 1e-9);
  EXPECT_NEAR(kez->getAverageFrameMs(), (3 * 5.0 + 3 * 30.0) / 16, 1e-6);
  game.close();
  EXPECT_TRUE(game.logHas("Kez::~Kez(): Rendered 16 frames, min=0.0ms, max=30.0ms, avg=6.6ms."));
}

TEST(Frame, FirstFrameRatesAreEqual) {
  GameHarness game;
  std::vector<std::string> calls;
  Recorder busy("busy", calls);
  busy.clock = &game.clock;
  busy.work = 0.004;
  game.start();
  game.screens()->push(&busy);
  game.runFrames(1);
  EXPECT_NEAR(kez->fpsReal, 250.0, 1e-6);
  EXPECT_EQ(kez->fpsReal, kez->fpsWork);
  game.close();
}

TEST(Frame, ScreensComeAndGoInOrderUntilEscapeAndYesEndTheProgram) {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n";  // no language question
  GameHarness game(options);
  std::vector<std::string> calls;
  Recorder a("A", calls), b("B", calls);
  game.start();
  Context* plain = game.screens()->getTop();
  ASSERT_NE(plain, nullptr) << "the program starts with a screen to show";
  game.runFrames(2);
  game.screens()->push(&a);
  game.screens()->push(&b);
  game.runFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"B+enter(1)"}));
  game.keyPress(game.frame(), DIK_ESCAPE);  // B finishes
  game.runFrames(2);
  a.bFinished = 1;  // A finishes by itself
  game.runFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"B+enter(1)", "B-exit(1)", "A+enter(1)", "A-exit(1)"}));
  EXPECT_EQ(game.screens()->getTop(), plain);
  EXPECT_FALSE(game.closed());

  // The loading screen ignores Escape; once it has finished, the start-up
  // screens (the logo and the story skipped) leave the main menu on top,
  // where Escape asks first and "Yes" ends the program.
  game.keyPress(game.frame(), DIK_ESCAPE);
  game.runFrames(3);
  EXPECT_EQ(game.screens()->getTop(), plain);
  ASSERT_TRUE(game.runToMainMenu());
  game.keyPress(game.frame(), DIK_ESCAPE);
  game.runFrames(3);
  EXPECT_FALSE(game.closed());
  EXPECT_EQ(game.screens()->getTop(), static_cast<Context*>(global->confirmationScreen));
  game.keyPress(game.frame(), DIK_Y);
  game.runFrames(5);
  EXPECT_TRUE(game.closed());
  EXPECT_TRUE(game.logHas("Kez::~Kez(): Initiating shutdown..."));
  EXPECT_TRUE(game.logHas("Kez::~Kez(): Done. Clean exit."));
}

TEST(Frame, F9SavesOneScreenshotPerPressNamedByDateAndGameTime) {
  GameHarness game;
  game.start();
  game.keyDown(2, DIK_F9);
  game.keyUp(6, DIK_F9);  // held for four frames: one picture
  double timeAtShot = 0;
  game.runFrames(2);
  game.runFrames(1);
  timeAtShot = kez->stamps.renderDone;
  game.runFrames(5);
  std::vector<std::string> shots = filesIn(game.userFile(""), ".bmp");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::regex_match(shots[0], std::regex(R"(Qmxdemo \d{8} \d+\.\d{3}\.bmp)"))) << shots[0];
  EXPECT_EQ(game.userFile("") + shots[0], Kez::screenshotPath(timeAtShot, "bmp"));
  MemoryImageFile::Decoded picture = decodePictureFile(game.userFile(shots[0]));
  EXPECT_EQ(picture.width, kez->pKezGraphics->screenWidth);
  EXPECT_EQ(picture.height, kez->pKezGraphics->screenHeight);

  // Right Shift held: a picture with alpha.
  game.keyDown(game.frame(), DIK_RSHIFT);
  game.keyPress(game.frame() + 1, DIK_F9);
  game.runFrames(3);
  std::vector<std::string> tga = filesIn(game.userFile(""), ".tga");
  ASSERT_EQ(tga.size(), 1u);
  EXPECT_TRUE(decodePictureFile(game.userFile(tga[0])).hasAlpha);
}

// A program that stalled while keys were typed: an F9 past the presses a
// frame keeps takes no picture, whether it was kept for a line of text it
// might end or dropped; the next F9 takes one.
TEST(Frame, AnF9PastTheBoundOfAStalledFramesKeysTakesNoPicture) {
  for (int before : {int(KezInput::MAX_TYPED_KEYS), int(KezInput::MAX_TYPED_KEYS + KezInput::MAX_TYPED_COMMANDS)}) {
    SCOPED_TRACE(before);
    GameHarness game;
    game.start();
    game.runFrames(2);
    // Letters up to the bound, then keys that type nothing.
    const int stalled = game.frame();
    for (int i = 0; i < before; ++i) {
      const int code = i < int(KezInput::MAX_TYPED_KEYS) ? DIK_A : DIK_LCONTROL;
      game.keyDown(stalled, code);
      game.keyUp(stalled, code);
    }
    game.keyDown(stalled, DIK_F9);
    game.runFrames(3);
    EXPECT_TRUE(filesIn(game.userFile(""), ".bmp").empty());
    game.keyUp(game.frame(), DIK_F9);
    game.keyPress(game.frame() + 1, DIK_F9);
    game.runFrames(3);
    EXPECT_EQ(filesIn(game.userFile(""), ".bmp").size(), 1u);
  }
}

// A screenshot that cannot be written (a full disk) leaves no file, empty or
// cut, and the log says which and why.
TEST(Frame, AScreenshotThatCannotBeWrittenLeavesNoFileAndSaysWhy) {
  GameHarness game;
  game.start();
  PlatformFile::failWholeFileWrite = [](const std::string& path) {
    return path.find(".bmp") != std::string::npos || path.find(".tga") != std::string::npos;
  };
  game.keyPress(2, DIK_F9);
  game.runFrames(4);
  game.keyDown(game.frame(), DIK_RSHIFT);
  game.keyPress(game.frame() + 1, DIK_F9);
  game.runFrames(3);
  PlatformFile::failWholeFileWrite = nullptr;
  EXPECT_TRUE(filesIn(game.userFile(""), ".bmp").empty());
  EXPECT_TRUE(filesIn(game.userFile(""), ".tga").empty());
  std::vector<std::string> failed;
  const std::regex line("MemoryImageFile::save(BMP|TGA)\\(\\): Could not write '" + game.userFile("") +
                        "Qmxdemo \\d{8} \\d+\\.\\d{3}\\.(bmp|tga)': No space left on device");
  std::smatch format;
  for (const std::string& message : game.logMessages())
    if (std::regex_match(message, format, line)) failed.push_back(format[1]);
  EXPECT_EQ(failed, (std::vector<std::string>{"BMP", "TGA"}));
}

// The harness fills only the frames it takes pictures of (and those F9
// pictures): the others leave the back buffer as the last filled frame left
// it, unless every frame is asked for.
TEST(Frame, OnlyPicturedFramesFillTheirPixelsUnlessEveryFrameIsAsked) {
  for (bool every : {false, true}) {
    SCOPED_TRACE(every ? "every frame" : "pictured frames");
    GameHarness::Options options;
    options.pixelsInEveryFrame = every;
    GameHarness game(options);
    game.start();
    auto* screen = new Context();
    screen->bDeleteWhenFinished = 1;
    screen->bShowMousePointer = 0;
    screen->clearColour = 0xFF0000C0;
    game.screens()->push(screen);
    game.screenshotAt(3, game.userFile("blue.bmp"));
    game.runFrames(4);
    GraphicsDevice& device = *kez->pKezGraphics->dxDevice;
    EXPECT_EQ(backBufferPixels(device)[0], 0xFF0000C0u);

    screen->clearColour = 0xFF00C000;
    game.runFrames(2);
    EXPECT_EQ(backBufferPixels(device)[0], every ? 0xFF00C000u : 0xFF0000C0u);
    EXPECT_TRUE(dynamic_cast<GLGraphicsDevice&>(device).fillPixels) << "drawing outside the frame fills";

    // F9 fills the frame whose picture it saves.
    screen->clearColour = 0xFFC00000;
    game.keyPress(game.frame(), DIK_F9);
    game.runFrames(1);
    EXPECT_EQ(backBufferPixels(device)[0], 0xFFC00000u);
    std::vector<std::string> shots = filesIn(game.userFile(""), ".bmp");
    ASSERT_EQ(shots.size(), 2u);
    for (const std::string& name : shots) {
      const uint32_t want = name == "blue.bmp" ? 0xFF0000C0u : 0xFFC00000u;
      MemoryImageFile::Decoded picture = decodePictureFile(game.userFile(name));
      ASSERT_FALSE(picture.pixels.empty()) << name;
      EXPECT_EQ(picture.pixels[picture.pixels.size() / 2] | 0xFF000000u, want) << name;
    }
  }
}

TEST(Frame, AFrameWithoutFocusOnlyRegainsIt) {
  GameHarness game;
  game.runFrames(2);
  kez->onFocusLost();
  ASSERT_FALSE(kez->hasFocus);
  double before = kez->getFrameTime();
  game.runFrames(1);  // the offscreen window is usable: focus comes back, nothing else happens
  EXPECT_TRUE(kez->hasFocus);
  EXPECT_EQ(kez->frameCount, 2);
  EXPECT_EQ(kez->getFrameTime(), before);
  game.runFrames(1);
  EXPECT_EQ(kez->frameCount, 3);
}

TEST(Frame, DebugTimeKeysScaleTheDeltaOnlyInDebugMode) {
  struct Case {
    bool debug, f10, f11;
    double factor;
  } cases[] = {
      {false, false, false, 1.0}, {false, true, false, 1.0}, {false, false, true, 1.0},
      {true, false, false, 1.0},  {true, true, false, 0.1},  {true, false, true, 5.0},
      {true, true, true, 5.0},
  };
  for (const Case& c : cases) {
    LiveEngine engine;
    if (c.debug) {
      std::ofstream(engine.settingsPath()) << "[Kez]\r\ndebugCode=48213\r\n";
    }
    engine.start();
    kez->timer.previousFrameTime = 1.0;
    kez->timer.frameTime = 1.5;
    kez->input->keys[DIK_F10] = c.f10 ? 0x80 : 0;
    kez->input->keys[DIK_F11] = c.f11 ? 0x80 : 0;
    EXPECT_DOUBLE_EQ(kez->getScaledDelta(), 0.5 * c.factor) << c.debug << c.f10 << c.f11;
    engine.stop();
  }
}

TEST(Frame, WithoutScreensTheFrameStillRunsAndIsPaced) {
  LiveEngine engine;
  engine.start();
  double start = kez->getFrameTime();
  kez->runFrame(nullptr);
  kez->runFrame(nullptr);
  EXPECT_EQ(kez->frameCount, 2);
  EXPECT_GT(kez->getFrameTime(), start);
}

TEST(Harness, InputPicturesAndSoundsReachTheTest) {
  GameHarness::Options options;
  options.joystick = true;
  GameHarness game(options);
  game.start();
  game.keyDown(2, DIK_A);
  game.mouseMove(2, 5, 0);
  game.mouseButton(3, 1, true);
  game.joystickButton(3, 4, true);
  game.screenshotAt(3, game.userFile("three.bmp"));
  game.runFrames(2);
  float x = kez->input->mousePosition.x;
  game.runFrames(1);
  EXPECT_TRUE(kez->input->keys[DIK_A] & 0x80);
  EXPECT_GT(kez->input->mousePosition.x, x);
  EXPECT_FALSE(kez->input->mouseState.rgbButtons[1] & 0x80);
  game.runFrames(1);
  EXPECT_TRUE(kez->input->mouseState.rgbButtons[1] & 0x80);
  if (kez->input->joystickDevice) {
    EXPECT_TRUE(kez->input->keys[KezInput::KEY_JOY_BUTTON0 + 4] & 0x80);
  }

  // The picture of frame 3: the loading screen's black in a corner, its bar in the middle.
  MemoryImageFile::Decoded picture = decodePictureFile(game.userFile("three.bmp"));
  ASSERT_EQ(picture.width, 800);
  EXPECT_EQ(picture.pixels[2 * 800 + 2] & 0xFFFFFF, 0x000000u);
  EXPECT_NE(picture.pixels[300 * 800 + 400] & 0xFFFFFF, 0x000000u);

  // A sound played during a frame is recorded with its name and attributes.
  {
    std::ofstream("beep.wav", std::ios::binary) << makeWav16(1, 22050, sineWave(1, 22050, 440, 0.5f, 2205));
  }
  kez->fileManager->bForceDisk = 1;  // not in the data archive
  Sound* beep = new Sound("beep.wav", 0, 2);
  kez->fileManager->bForceDisk = 0;
  kez->resourceManager->addResource("beep", beep);
  struct Player : KezBase {
    Sound* sound;
    explicit Player(Sound* s) : sound(s) {}
    void tick(double, double) override {
      sound->playAt(Vector3(200.0f, 0.0f, 0.0f), 0.5f, 0.5f);
      deleteMe = 1;
    }
  };
  game.screens()->getTop()->append(new Player(beep));
  game.runFrames(1);
  ASSERT_EQ(game.soundsStarted().size(), 1u);
  const GameHarness::SoundStart& s = game.soundsStarted()[0];
  EXPECT_EQ(s.frame, 4);
  EXPECT_EQ(s.name, "beep");
  EXPECT_FLOAT_EQ(s.volume, 1.0f);
  EXPECT_FLOAT_EQ(s.pan, 0.5f);
  EXPECT_NEAR(s.pitch, 1.5f, 1e-3);
  delete beep;
}

TEST(Frame, ClosedSpiralCoversTheWholePictureAndHalfClosedPartOfIt) {
  GameHarness game;
  // A screen of one colour that is not black, under the fade.
  Context plain;
  plain.clearColour = 0xFF102040;
  game.start();
  game.screens()->push(&plain);
  game.runFrames(2);
  SpiralEffect* fade = game.screens()->fadeEffect;
  fade->level = fade->target = 1.0f;
  game.screenshotAt(game.frame(), game.userFile("closed.bmp"));
  game.runFrames(1);
  fade->level = fade->target = 0.5f;
  game.screenshotAt(game.frame(), game.userFile("half.bmp"));
  game.runFrames(1);
  MemoryImageFile::Decoded closed = decodePictureFile(game.userFile("closed.bmp"));
  MemoryImageFile::Decoded half = decodePictureFile(game.userFile("half.bmp"));
  ASSERT_EQ(closed.width, 800);
  ASSERT_EQ(half.width, 800);
  int black = 0, halfBlack = 0;
  for (int y = 0; y < 600; y += 10)
    for (int x = 0; x < 800; x += 10) {
      black += (closed.pixels[size_t(y * 800 + x)] & 0xFFFFFF) == 0;
      halfBlack += (half.pixels[size_t(y * 800 + x)] & 0xFFFFFF) == 0;
    }
  EXPECT_EQ(black, 80 * 60) << "every sampled pixel is covered";
  EXPECT_GT(halfBlack, 80 * 60 / 10);
  EXPECT_LT(halfBlack, 80 * 60 * 9 / 10);
}

namespace {

// A screen of one colour with a grey line across its middle, without the
// mouse pointer (which stands at the centre).
class LineScreen : public Context {
 public:
  LineScreen() {
    clearColour = BACKGROUND;
    bShowMousePointer = 0;
  }
  void renderContents() override {
    const float line[4] = {-300.0f, 2.0f, 300.0f, -2.0f};
    drawFilledRect(line, LINE);
    Context::renderContents();
  }
  static constexpr uint32_t BACKGROUND = 0xFF3060A0;
  static constexpr uint32_t LINE = 0xFF808080;
};

}  // namespace

// The frame's colours in both pictures; the alpha is the coverage of what the
// frame drew, without the background. The coverage takes the white texture
// factor with bTFACTORSupport, else the vertex colour, whose red (0x80 for the
// grey line) is then the line's alpha.
TEST(Frame, AlphaScreenshotKeepsTheFramesColoursAndMasksWhatWasDrawn) {
  for (bool tfactor : {true, false}) {
    SCOPED_TRACE(tfactor ? "bTFACTORSupport=Yes" : "bTFACTORSupport=No");
    GameHarness::Options options;
    options.extraSettings = std::string("[KezGraphics]\r\nbTFACTORSupport=") + (tfactor ? "Yes" : "No") + "\r\n";
    GameHarness game(options);
    game.runFrames(2);
    std::unique_ptr<LineScreen> screen(new LineScreen());
    game.screens()->push(screen.get());
    game.runFrames(3);
    game.screenshotAt(game.frame(), game.userFile("frame.tga"));
    game.screenshotAt(game.frame(), game.userFile("frame.bmp"));
    game.runFrames(1);
    MemoryImageFile::Decoded bmp = decodePictureFile(game.userFile("frame.bmp"));
    MemoryImageFile::Decoded tga = decodePictureFile(game.userFile("frame.tga"));
    ASSERT_EQ(tga.width, 800);
    ASSERT_EQ(bmp.pixels.size(), tga.pixels.size());
    auto bmpAt = [&](int x, int y) { return bmp.pixels[size_t(y * 800 + x)]; };
    auto tgaAt = [&](int x, int y) { return tga.pixels[size_t(y * 800 + x)]; };
    EXPECT_EQ(bmpAt(10, 10) & 0xFFFFFF, LineScreen::BACKGROUND & 0xFFFFFF);
    EXPECT_EQ(bmpAt(400, 300) & 0xFFFFFF, LineScreen::LINE & 0xFFFFFF);
    const uint32_t lineAlpha = tfactor ? 0xFF : 0x80;
    size_t otherColour = 0, otherAlpha = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        uint32_t c = tgaAt(x, y), alpha = c >> 24;
        bool onLine = (bmpAt(x, y) & 0xFFFFFF) == (LineScreen::LINE & 0xFFFFFF);
        otherAlpha += alpha != (onLine ? lineAlpha : 0u);
        // A half-covered pixel is brightened by its coverage, as the alpha
        // will darken it again; everything else keeps the frame's colour.
        if (alpha == 0 || alpha == 0xFF) otherColour += (c & 0xFFFFFF) != (bmpAt(x, y) & 0xFFFFFF);
      }
    EXPECT_EQ(otherAlpha, 0u);
    EXPECT_EQ(otherColour, 0u);
    if (!tfactor) {
      EXPECT_EQ(tgaAt(400, 300), 0x80FEFEFEu);
    }
  }
}
