// The main menu on the program's own start-up: its rows, what each button and
// hotkey opens (and that the menu is still below, working, afterwards),
// Escape asking "Are you sure?" once, "Yes" ending the program cleanly, and
// the crash keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/Skin.h"
#include "game/core/Global.h"
#include "game/frontend/ContextConfirm.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextStartGame.h"
#include "game/widgets/Logo.h"
#include "game/widgets/TextLabel.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonChangeContext.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/frontend/MenuPlayerGreeting.h"
#include "platform/InputCodes.h"
#include "platform/PlatformFile.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"

using namespace InputCodes;

namespace {

Context* top() { return global->contextManager->getTop(); }

class MainMenuTest : public ::testing::Test {
 protected:
  // Up to the main menu, with a player unless `named` is false.
  void startUp() {
    GameHarness::Options options;
    options.extraSettings = "defaultLanguage=0\r\n";
    game.reset();  // a harness ends before the next one starts
    game = std::make_unique<GameHarness>(options);
    game->start();
    ASSERT_TRUE(game->runToMainMenu("Tester"));
    game->runFrames(20);
  }
  void SetUp() override { startUp(); }
  void TearDown() override { keepPicturesIfAsked(pictures); }
  void press(int code) {
    game->keyPress(game->frame(), code);
    game->runFrames(2);
  }
  void clickAt(float x, float y) {
    game->pointerAt(game->frame(), x, y);
    game->runFrames(1);
    game->mouseClick(game->frame(), 0);
    game->runFrames(3);
  }
  std::string shot(const std::string& name) {
    std::string path = game->userFile(name);
    game->screenshotAt(game->frame(), path);
    game->runFrames(1);
    pictures.push_back(path);
    return path;
  }
  static std::vector<KezBase*> rows() {
    std::vector<KezBase*> all;
    for (KezBase* k = global->mainMenu->firstKezChild(); k; k = k->nextKezSibling()) all.push_back(k);
    return all;
  }
  std::unique_ptr<GameHarness> game;
  std::vector<std::string> pictures;
};

TEST_F(MainMenuTest, RowsInOrderWithTheirPlacesCaptionsAndHotkeys) {
  ContextMainMenu* menu = global->mainMenu;
  ASSERT_EQ(top(), menu);
  EXPECT_EQ(menu->background, static_cast<KezBase*>(global->menuBackground));
  EXPECT_EQ(menu->foreground, static_cast<KezBase*>(global->menuForeground));
  EXPECT_TRUE(menu->bEscapeOpensConfirm);
  EXPECT_TRUE(menu->bEscapable);
  EXPECT_FALSE(menu->bDeleteWhenFinished);
  EXPECT_EQ(menu->clearColour, 0u);

  std::vector<KezBase*> r = rows();
  ASSERT_EQ(r.size(), 8u);
  auto* logo = dynamic_cast<Logo*>(r[0]);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->position, Vector3(0.0f, 200.0f, 0.0f));
  EXPECT_FLOAT_EQ(logo->scale.x, 0.75f);
  EXPECT_TRUE(logo->showSubtitle);
  EXPECT_NE(dynamic_cast<MenuPlayerGreeting*>(r[2]), nullptr);

  struct Row {
    size_t index;
    const char* caption;
    float x, y;
    char hotkey;
    float width;
  };
  const Row buttons[] = {
      {1, "Save the World", 0, -50, 'S', 256}, {3, "Hall of Fame", 0, -100, 'H', 256},
      {4, "Options...", 0, -150, 'O', 256},    {5, "Credits", 0, -200, 'C', 256},
      {6, "Website", 300, -250, 0, 128},       {7, "\x02  Quit", -300, -250, 0, 128},
  };
  for (const Row& b : buttons) {
    SCOPED_TRACE(b.caption);
    auto* button = dynamic_cast<MenuButton*>(r[b.index]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->caption, b.caption);
    EXPECT_EQ(button->position, Vector3(b.x, b.y, 0.0f));
    EXPECT_EQ(button->hotkey, b.hotkey);
    EXPECT_FLOAT_EQ(button->image->width, b.width);
  }
  EXPECT_EQ(r[1], menu->saveTheWorldButton);
  EXPECT_EQ(r[3], menu->hallOfFameButton);
  EXPECT_EQ(r[5], menu->creditsButton);
  ASSERT_NE(dynamic_cast<MenuButtonChangeContext*>(r[4]), nullptr);
  EXPECT_EQ(static_cast<MenuButtonChangeContext*>(r[4])->newContext, global->pageOptions);
  auto* website = dynamic_cast<MenuButtonWebLink*>(r[6]);
  ASSERT_NE(website, nullptr);
  EXPECT_EQ(website->url, "http://localhost/");
  EXPECT_EQ(website->helpText, "Visit official website");
  auto* quit = dynamic_cast<MenuButtonBack*>(r[7]);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->alsoCloseBelow, 0);

  std::string path = shot("mainmenu.bmp");
  MemoryImageFile::Decoded picture = decodePictureFile(path);
  ASSERT_EQ(picture.width, 800);
  // Something drawn over the stars at each button's middle (the panels are
  // far brighter than the dark sky).
  auto bright = [&](int x, int y) {
    uint32_t p = picture.pixels[size_t((300 - y) * 800 + (400 + x))];
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 150;
  };
  int lit = 0;
  for (const Row& b : buttons)
    for (int dx = -40; dx <= 40; dx += 4) lit += bright(int(b.x) + dx, int(b.y) + 8);
  EXPECT_GT(lit, 6 * 21 / 2);
}

TEST_F(MainMenuTest, TheScreenshotKeyPicturesTheLogoOverTheStars) {
  // Past the logo's third second: its subtitle has unfolded.
  game->runFrames(220);
  game->keyPress(game->frame(), DIK_F9);
  game->runFrames(3);
  std::vector<std::string> shots;
  for (const auto& entry : std::filesystem::directory_iterator(game->userFile("")))
    if (entry.path().extension() == ".bmp") shots.push_back(entry.path().string());
  ASSERT_EQ(shots.size(), 1u);
  pictures.push_back(shots[0]);
  MemoryImageFile::Decoded picture = decodePictureFile(shots[0]);
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 600);
  // Pixels of the rectangle (view units, y up) whose colour passes `test`.
  auto count = [&](int x0, int y0, int x1, int y1, auto test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = picture.pixels[size_t((300 - y) * 800 + (400 + x))];
        n += test(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)) ? 1 : 0;
      }
    return n;
  };
  auto bright = [](int r, int g, int b) { return r + g + b > 300; };
  auto notBlack = [](int r, int g, int b) { return r + g + b > 24; };
  // The title's pale letters and the subtitle's white ones, drawn over the sky.
  auto paleYellow = [](int r, int g, int b) { return r > 220 && g > 200 && b > 150 && b < r - 10; };
  auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
  EXPECT_GT(count(-190, 150, 190, 250, paleYellow), 1500);
  EXPECT_GT(count(-150, 80, 150, 115, white), 500);
  // Stars in the margins beside the buttons, where nothing else is drawn.
  for (int side : {-1, 1}) {
    SCOPED_TRACE(side);
    const int x0 = side < 0 ? -395 : 200;
    EXPECT_GT(count(x0, -200, x0 + 195, 60, bright), 10);
    EXPECT_GT(count(x0, -200, x0 + 195, 60, notBlack), 200);
  }
}

TEST_F(MainMenuTest, EachButtonAndHotkeyOpensItsScreenAndTheMenuWorksAgainAfterIt) {
  struct Case {
    const char* name;
    int key;  // with Shift (hotkeys are capitals); 0: click at (x, y)
    float x, y;
    bool startGame;     // a new game-type menu
    bool options;       // the kept options screen
  };
  const Case cases[] = {
      {"click Save the World", 0, 0, -50, true, false}, {"S", DIK_S, 0, 0, true, false},
      {"click Hall of Fame", 0, 0, -100, false, false}, {"H", DIK_H, 0, 0, false, false},
      {"click Options", 0, 0, -150, false, true},       {"O", DIK_O, 0, 0, false, true},
      {"click Credits", 0, 0, -200, false, false},      {"C", DIK_C, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(top(), global->mainMenu);
    if (c.key) {
      game->keyDown(game->frame(), DIK_LSHIFT);
      press(c.key);
      game->keyUp(game->frame(), DIK_LSHIFT);
      game->runFrames(1);
    } else {
      clickAt(c.x, c.y);
    }
    Context* opened = top();
    ASSERT_NE(opened, global->mainMenu);
    EXPECT_EQ(opened->prev, global->mainMenu);
    EXPECT_EQ(dynamic_cast<ContextStartGame*>(opened) != nullptr, c.startGame);
    EXPECT_EQ(opened == global->pageOptions, c.options);
    if (!c.options) {
      EXPECT_TRUE(opened->bDeleteWhenFinished);
    }
    // The menu below is not ticked meanwhile.
    const double menuTime = global->mainMenu->time;
    game->runFrames(3);
    EXPECT_EQ(global->mainMenu->time, menuTime);
    opened->bFinished = 1;
    game->runFrames(2);
  }
  EXPECT_EQ(top(), global->mainMenu);
}

TEST_F(MainMenuTest, EscapeAsksOnceNoKeepsTheMenuYesEndsTheProgramCleanly) {
  ContextConfirm* confirm = global->confirmationScreen;
  press(DIK_ESCAPE);
  ASSERT_EQ(top(), static_cast<Context*>(confirm));
  EXPECT_EQ(confirm->prev, global->mainMenu);
  shot("confirm.bmp");
  press(DIK_N);
  ASSERT_EQ(top(), global->mainMenu);
  // Escape on the box closes it; the menu stays.
  press(DIK_ESCAPE);
  ASSERT_EQ(top(), static_cast<Context*>(confirm));
  press(DIK_ESCAPE);
  ASSERT_EQ(top(), global->mainMenu);
  // A screen over the menu that asks too: the box is not pushed twice.
  global->contextManager->push(confirm);
  game->runFrames(2);
  auto* asking = new Context();
  asking->bDeleteWhenFinished = 1;
  asking->bEscapeOpensConfirm = 1;
  global->contextManager->push(asking);
  game->runFrames(2);
  press(DIK_ESCAPE);
  EXPECT_EQ(top(), asking);
  asking->bFinished = 1;
  game->runFrames(2);
  ASSERT_EQ(top(), static_cast<Context*>(confirm));
  press(DIK_Y);
  game->runFrames(3);
  EXPECT_TRUE(game->closed());
  EXPECT_TRUE(game->logHas("Kez::~Kez(): Done. Clean exit."));
}

// A program that stalls while keys are typed, all of them between two
// frames: past the presses a frame keeps, a dropped press reaches no screen,
// and a Return or Escape kept past them ends only the console line that was
// open before; the menu opens nothing, asks nothing and does not crash.
TEST_F(MainMenuTest, KeysTypedWhileTheProgramStallsOpenNothing) {
  Console* console = kez->console;
  using Keys = std::vector<std::pair<int, bool>>;  // a key going down or up
  const auto taps = [](int code, int times) {
    Keys keys;
    for (int i = 0; i < times; ++i) keys.insert(keys.end(), {{code, true}, {code, false}});
    return keys;
  };
  const auto shifted = [](int code) {
    return Keys{{DIK_LSHIFT, true}, {code, true}, {code, false}, {DIK_LSHIFT, false}};
  };
  const auto join = [](std::initializer_list<Keys> parts) {
    Keys all;
    for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::string xs(Console::MAX_LINE_LENGTH, 'x');
  const struct Case {
    const char* what;
    bool consoleOpen;  // before the stall
    Keys keys;
    bool openAfter;
    std::string lineAfter;
    bool answered;  // the console ran the line of x it held
  } cases[] = {
      {"the console open: 300 x, Shift+H, Return",
       true,
       join({taps(DIK_X, 300), shifted(DIK_H), taps(DIK_RETURN, 1)}),
       true,
       "",
       true},
      {"the console closed: 300 x, Escape, Shift+H", false,
       join({taps(DIK_X, 300), taps(DIK_ESCAPE, 1), shifted(DIK_H)}), false, "", false},
      {"the console closed: 300 z, Ctrl+Alt+X", false,
       join({taps(DIK_Z, 300), Keys{{DIK_LCONTROL, true}, {DIK_LMENU, true}}, taps(DIK_X, 1),
             Keys{{DIK_LMENU, false}, {DIK_LCONTROL, false}}}),
       false, "", false},
      {"the console closed in the stall: 100 x, Shift+grave, 300 x, Return, Escape, Shift+H",
       true,
       join({taps(DIK_X, 100), shifted(DIK_GRAVE), taps(DIK_X, 300), taps(DIK_RETURN, 1), taps(DIK_ESCAPE, 1),
             shifted(DIK_H)}),
       false,
       std::string(100, 'x'),
       false},
  };
  const std::string answer = "Unknown command: " + xs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console->bOpen = c.consoleOpen;
    console->line.clear();
    const size_t printed = console->lines.size();
    for (const auto& [code, down] : c.keys) down ? game->keyDown(game->frame(), code) : game->keyUp(game->frame(), code);
    game->runFrames(10);
    EXPECT_EQ(top(), global->mainMenu);
    EXPECT_EQ(console->bOpen, c.openAfter);
    EXPECT_EQ(console->line, c.lineAfter);
    ASSERT_EQ(console->lines.size(), printed + (c.answered ? 1 : 0));
    if (c.answered) {
      EXPECT_EQ(console->lines.back(), answer);
    }
    // Whatever opened goes, so that each row starts on the menu.
    while (top() != global->mainMenu) {
      top()->bFinished = 1;
      game->runFrames(2);
    }
  }
  console->bOpen = 0;
}

TEST_F(MainMenuTest, QuitAndWebsiteEndTheProgramWhichLeavesForTheWebServersRoot) {
  clickAt(-300.0f, -250.0f);
  game->runFrames(2);
  EXPECT_TRUE(game->closed());
  EXPECT_TRUE(game->logHas("Kez::~Kez(): Done. Clean exit."));

  setenv("QMXDEMO_WEB_SERVER", "127.0.0.1:8123", 1);
  startUp();
  unsetenv("QMXDEMO_WEB_SERVER");
  auto* website = dynamic_cast<MenuButtonWebLink*>(rows().at(6));
  ASSERT_NE(website, nullptr);
  EXPECT_EQ(website->url, "http://127.0.0.1:8123/");
  website->url.clear();  // the harness opens no page, but leave none behind
  clickAt(300.0f, -250.0f);
  game->runFrames(2);
  EXPECT_TRUE(game->closed());
  EXPECT_TRUE(game->logHas("Kez::~Kez(): Done. Clean exit."));
}

TEST_F(MainMenuTest, CrashKeysOnlyWhenXGoesDownWithControlAndAltHeld) {
  // X alone, Ctrl+X, Alt+X, and X held before Ctrl and Alt: no crash.
  struct Combo {
    std::vector<int> held;
  };
  const Combo harmless[] = {{{}}, {{DIK_LCONTROL}}, {{DIK_RMENU}}, {{DIK_RCONTROL}}, {{DIK_LMENU}}};
  for (const Combo& c : harmless) {
    for (int k : c.held) game->keyDown(game->frame(), k);
    game->runFrames(1);
    press(DIK_X);
    for (int k : c.held) game->keyUp(game->frame(), k);
    game->runFrames(1);
    EXPECT_FALSE(game->closed());
    EXPECT_EQ(top(), global->mainMenu);
  }
  game->keyDown(game->frame(), DIK_X);
  game->runFrames(2);
  game->keyDown(game->frame(), DIK_LCONTROL);
  game->keyDown(game->frame(), DIK_LMENU);
  game->runFrames(3);
  EXPECT_FALSE(game->closed());
  EXPECT_FALSE(game->logHas("Crash requested."));
  for (int k : {DIK_X, DIK_LCONTROL, DIK_LMENU}) game->keyUp(game->frame(), k);
  game->runFrames(2);

  // Right Control, left Alt, X pressed: the fatal path, exit code 255.
  EXPECT_EXIT(
      {
        game->keyDown(game->frame(), DIK_RCONTROL);
        game->keyDown(game->frame(), DIK_LMENU);
        game->runFrames(1);
        game->keyDown(game->frame(), DIK_X);
        game->runFrames(3);
      },
      ::testing::ExitedWithCode(255), "Crash requested.");
}

// Saves that fail (a full disk) are logged one by one; the player is told in
// one box over the menu, once per run, and the files keep what they held.
TEST_F(MainMenuTest, FailedSavesAreToldInOneBoxOverTheMenuOncePerRun) {
  auto userFiles = [this] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(game->userFile(""))) {
      const std::string name = e.path().filename();
      if (name.rfind("Qmxdemo.", 0) == 0 && name != "Qmxdemo.cfg") files[name] = readWholeFile(e.path());
    }
    return files;
  };
  const std::map<std::string, std::string> before = userFiles();
  ASSERT_EQ(before.size(), 2u) << "the record and the profiles file";
  PlatformFile::failWholeFileWrite = [](const std::string& path) { return path.find("/3.51/Qmxdemo.") != std::string::npos; };
  global->configuration.maxFps = 50;
  global->saveUserFiles();
  game->runFrames(2);
  auto* box = dynamic_cast<ContextDialog*>(top());
  ASSERT_NE(box, nullptr);
  std::vector<std::string> lines;
  for (KezBase* k = box->firstKezChild(); k; k = k->nextKezSibling())
    if (auto* label = dynamic_cast<TextLabel*>(k)) lines.push_back(label->text);
  EXPECT_EQ(lines, (std::vector<std::string>{"The player's files could not be saved:",
                                             "Qmxdemo.pro (No space left on device).", "What they held before is kept;",
                                             "the log names every save that failed."}));
  shot("save_failed.bmp");
  press(DIK_ESCAPE);
  EXPECT_EQ(top(), global->mainMenu);

  global->saveUserFiles();
  game->runFrames(3);
  EXPECT_EQ(top(), global->mainMenu) << "told once per run";
  for (const char* file : {"Qmxdemo.pro", "Qmxdemo.hst"}) {
    int lines = 0;
    for (const std::string& line : game->logMessages())
      lines += line.find("::save(): Could not save '" + game->userFile(file) + "' (No space left on device)") !=
               std::string::npos;
    EXPECT_EQ(lines, 2) << file;
  }
  game->close();
  PlatformFile::failWholeFileWrite = nullptr;
  EXPECT_TRUE(userFiles() == before) << "the record and the profiles file hold what they held, alone";
}

}  // namespace
