// The option pages on the harness: what each page holds, where and bound to
// what; pictures of every page (also at 1024 x 768); reaching them through
// the menus; a volume slider that applies at once; the Graphics page, which
// applies Full screen only when left by Back and ignores Escape; the Language
// button of the multi-language edition; the fixed key rows.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/MemoryImageFile.h"
#include "engine/Skin.h"
#include "game/core/Global.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonLanguage.h"
#include "game/frontend/MenuButtonOpenHelp.h"
#include "game/frontend/MenuButtonOpenNetWizard.h"
#include "game/widgets/MenuCheckbox.h"
#include "game/widgets/MenuKeyBinding.h"
#include "game/widgets/MenuSlider.h"
#include "game/widgets/MenuToggle.h"
#include "game/widgets/MenuValue.h"
#include "game/widgets/TextLabel.h"
#include "platform/InputCodes.h"
#include "platform/PlatformFile.h"
#include "support/GameHarness.h"
#include "support/PictureFiles.h"

namespace {

// The log line that tells whether applying the configuration restarted the game; the volume test
// expects it absent and the Graphics test expects it only after Back.
const char* const RESTART_LINE = "Global::applyConfiguration(): Restarting to apply configuration.";

// The harness run up to the main menu.
class OptionPagesTest : public ::testing::Test {
 protected:
  // Every test begins at the main menu with no extra settings; a test may call startUp again to
  // replace this harness.
  void SetUp() override { startUp(""); }
  // The language is fixed to 0 ahead of the caller's settings, so the start asks no language
  // question. `before` runs after the harness exists but before it starts, so it can write files
  // into the harness folder first, as the single-language test does with the edition file.
  void startUp(const std::string& settings, const std::function<void(GameHarness&)>& before = nullptr) {
    GameHarness::Options options;
    options.extraSettings = "defaultLanguage=0\r\n" + settings;
    // The old harness is destroyed before the new one is built, so two harnesses never exist at
    // once.
    game.reset();  // a harness ends before the next one starts
    game = std::make_unique<GameHarness>(options);
    if (before) before(*game);
    game->start();
    ASSERT_TRUE(game->runToMainMenu());
    game->runFrames(10);
  }
  // Hands over every picture taken through picture(), so they can be kept on request.
  void TearDown() override { keepPicturesIfAsked(pictures); }
  Context* top() const { return game->screens()->getTop(); }
  // Points at (x, y) in view units, then clicks there.
  void clickAt(float x, float y) {
    // The pointer is placed one frame before the button goes down. The three frames after the
    // click let its result, such as a page being pushed or popped, show in the next check.
    game->pointerAt(game->frame(), x, y);
    game->runFrames(1);
    game->mouseClick(game->frame(), 0);
    game->runFrames(3);
  }
  // The next frame's picture, decoded (kept for a person with QMX_KEEP_PICTURES).
  MemoryImageFile::Decoded picture(const std::string& name) {
    std::string path = game->userFile(name);
    // The screenshot is requested for the current frame and written only once that frame runs, so
    // decoding must wait until after runFrames(1).
    game->screenshotAt(game->frame(), path);
    game->runFrames(1);
    pictures.push_back(path);
    return decodePictureFile(path);
  }
  std::unique_ptr<GameHarness> game;
  std::vector<std::string> pictures;
};

// What a child of a page is, and what it is bound to.
struct Expected {
  // The name kindOf gives the child.
  const char* kind;
  float x, y;
  // Compared with boundOf, so a row with no binding expects nullptr.
  const void* bound = nullptr;
  // Checked only for children that are MenuItems; a label's value here is ignored.
  int apply = 0;
  float width = 0;  // 0: not checked
};

// The casts are tried in order and the first match names the widget. MenuItem is asked last, so a
// widget that also casts to MenuItem keeps its own name; the fixed-row test relies on this to find
// plain "item" rows.
std::string kindOf(KezBase* w) {
  if (dynamic_cast<TextLabel*>(w)) return "label";
  if (dynamic_cast<MenuButtonBack*>(w)) return "back";
  if (dynamic_cast<MenuButtonChangeContext*>(w)) return "open";
  if (dynamic_cast<MenuButtonOpenNetWizard*>(w)) return "wizard";
  if (dynamic_cast<MenuButtonLanguage*>(w)) return "language";
  if (dynamic_cast<MenuButtonOpenHelp*>(w)) return "help";
  if (dynamic_cast<MenuCheckbox*>(w)) return "checkbox";
  if (dynamic_cast<MenuSlider*>(w)) return "slider";
  if (dynamic_cast<MenuValue*>(w)) return "value";
  if (dynamic_cast<MenuNumber*>(w)) return "number";
  if (dynamic_cast<MenuKeyBinding*>(w)) return "key";
  if (dynamic_cast<MenuToggle*>(w)) return "box";
  if (dynamic_cast<MenuItem*>(w)) return "item";
  return "other";
}

// The address of the setting a widget edits, or the page a button opens. Anything else gives
// nullptr.
const void* boundOf(KezBase* w) {
  if (auto* c = dynamic_cast<MenuCheckbox*>(w)) return c->value;
  if (auto* n = dynamic_cast<MenuNumber*>(w)) return n->value;
  if (auto* k = dynamic_cast<MenuKeyBinding*>(w)) return k->keyCode;
  if (auto* o = dynamic_cast<MenuButtonChangeContext*>(w)) return o->newContext;
  return nullptr;
}

// Walks the page's children in list order and compares the nth child with the nth row. This checks
// both the order and the count, and requires the shared menu background.
void expectPage(Context* page, const std::vector<Expected>& rows) {
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->background, static_cast<KezBase*>(global->menuBackground));
  std::vector<KezBase*> children;
  for (BasicLink* l = page->firstChild; l; l = l->next) children.push_back(static_cast<KezBase*>(l));
  // Stops on a count mismatch, so the loop below never indexes past either vector.
  ASSERT_EQ(children.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // Every child is taken to be a Renderable, since position and image are read from it.
    auto* r = static_cast<Renderable*>(children[i]);
    EXPECT_EQ(kindOf(r), rows[i].kind);
    EXPECT_FLOAT_EQ(r->position.x, rows[i].x);
    EXPECT_FLOAT_EQ(r->position.y, rows[i].y);
    EXPECT_EQ(boundOf(r), rows[i].bound);
    if (auto* item = dynamic_cast<MenuItem*>(r)) {
      EXPECT_EQ(item->applyConfigOnClick, rows[i].apply);
    }
    if (rows[i].width > 0) {
      EXPECT_FLOAT_EQ(r->image->width, rows[i].width);
    }
  }
}

}  // namespace

TEST_F(OptionPagesTest, EveryPageHoldsItsWidgetsInOrderAtTheirPlaces) {
  Configuration& c = global->configuration;
  // Half the 800 x 600 view and a quarter of its width. Positions are view units from the centre,
  // y upwards, so Back at (100 - W2, -H2 + 50) is (-300, -250).
  const float W2 = 400, H2 = 300, W4 = 200;
  const Expected title{"label", 0, H2 - 50};
  // Back is 128 units wide and applies nothing, except on Graphics below.
  const Expected back{"back", 100 - W2, -H2 + 50, nullptr, 0, 128};
  expectPage(global->pageGameplay, {title,
                                    {"checkbox", 0, -H2 + 300, &c.inGameHelp},
                                    {"checkbox", 0, -H2 + 250, &c.allowCheats},
                                    back});
  // Only Graphics has a Back with apply 1; the Full screen test shows the configuration is applied
  // when this page is left.
  expectPage(global->pageGraphics, {title,
                                    {"value", -W4, 0, &c.detail},
                                    {"box", W4, 0},
                                    {"value", W4 + 80, -H2 + 410, &c.screenResolution, 0, 160},
                                    {"number", W4 + 80, -H2 + 360, &c.maxFps, 0, 160},
                                    {"checkbox", W4 + 25, -H2 + 310, &c.fullScreen},
                                    {"checkbox", W4 + 25, -H2 + 260, &c.vSync},
                                    {"checkbox", W4 + 25, -H2 + 210, &c.bilinearFilter},
                                    {"checkbox", W4 + 25, -H2 + 160, &c.showFps},
                                    {"back", 100 - W2, -H2 + 50, nullptr, 1, 128}});
  // The six player-1 controls. Each player-2 key is stored at the next index after its player-1
  // key, hence keys[rows[i] + 1] below.
  const Configuration::Control rows[6] = {Configuration::KEY_UP,   Configuration::KEY_DOWN,
                                          Configuration::KEY_LEFT, Configuration::KEY_RIGHT,
                                          Configuration::KEY_FIRE, Configuration::KEY_MISSILE};
  std::vector<Expected> player2 = {title}, controls = {title};
  for (int i = 0; i < 6; ++i) {
    // Rows are 50 units apart, from y 150 down to 150 - 5 * 50 = -100.
    player2.push_back({"key", 32, 150.0f - 50 * i, &c.keys[rows[i] + 1], 0, 192});
    controls.push_back({"key", 146 - W2, 150.0f - 50 * i, &c.keys[rows[i]], 0, 192});
  }
  player2.push_back(back);
  // The right column: 400 - 146 = 254, mirroring the left column at -254.
  const float x = W2 - 146;
  // Child order on Controls: 7 chat key, 8 and 10 fixed rows with their labels at 9 and 11, 12
  // sensitivity, 13 swap buttons, 14 the Player 2 page, 15 Back. The index checks below use these
  // positions.
  controls.insert(controls.end(), {{"key", x, 150, &c.keys[Configuration::KEY_CHAT], 0, 192},
                                   {"item", x, 100, nullptr, 0, 192},
                                   {"label", x, 100},
                                   {"item", x, 50, nullptr, 0, 192},
                                   {"label", x, 50},
                                   {"value", x, -50, &c.sensitivity, 1, 192},
                                   {"checkbox", W2 - 217, -100, &c.swapMouseButtons},
                                   {"open", W2 - 178, -H2 + 50, global->pageControls2},
                                   back});
  expectPage(global->pageControls2, player2);
  expectPage(global->pageControls, controls);
  // Both sliders and in-game music apply on click, while audio quality does not; the volume test
  // checks both halves.
  expectPage(global->pageSound, {title,
                                 {"value", 64, 100, &c.audioQuality},
                                 {"slider", 64, 50, &c.soundVolume, 1},
                                 {"slider", 64, 0, &c.musicVolume, 1},
                                 {"checkbox", -39, -50, &c.inGameMusic, 1},
                                 back});
  // Without a bound target the language and help buttons match only by kind and place. Help sits
  // at y -250, level with Back.
  expectPage(global->pageOptions, {title,
                                   {"open", 0, 100, global->pageGameplay},
                                   {"open", 0, 50, global->pageControls},
                                   {"open", 0, 0, global->pageGraphics},
                                   {"open", 0, -50, global->pageSound},
                                   {"wizard", 0, -100},
                                   {"language", 0, -150},
                                   {"help", 0, 50 - H2, nullptr, 0, 128},
                                   back});

  // Titles, limits and names.
  auto titleOf = [](Context* page) { return static_cast<TextLabel*>(page->firstChild)->text; };
  EXPECT_EQ(titleOf(global->pageGameplay), "Gameplay");
  EXPECT_EQ(titleOf(global->pageGraphics), "Graphics");
  EXPECT_EQ(titleOf(global->pageControls2), "Player 2 Controls");
  EXPECT_EQ(titleOf(global->pageControls), "Controls");
  EXPECT_EQ(titleOf(global->pageSound), "Sound");
  EXPECT_EQ(titleOf(global->pageOptions), "Options");
  EXPECT_EQ(static_cast<TextLabel*>(global->pageOptions->firstChild)->textFlags, 5);
  EXPECT_EQ(static_cast<TextLabel*>(global->pageOptions->firstChild)->font, global->fonts[Global::FONT_LARGE]);
  // Index 0 is the title. Each step follows one next link.
  auto child = [](Context* page, int i) {
    BasicLink* l = page->firstChild;
    while (i-- > 0) l = l->next;
    return static_cast<KezBase*>(l);
  };
  // On Graphics, 3 is resolution and 4 is the frame limit.
  auto* resolution = static_cast<MenuValue*>(child(global->pageGraphics, 3));
  // Values 1 to 3. The large-mode test sets 3 for 1024 x 768, and its message shows 2 is 800 wide.
  EXPECT_EQ(resolution->minimum, 1);
  EXPECT_EQ(resolution->maximum, 3);
  EXPECT_EQ(resolution->baseTextId, 30);
  auto* fps = static_cast<MenuNumber*>(child(global->pageGraphics, 4));
  EXPECT_EQ(fps->minimum, 25);
  EXPECT_EQ(fps->maximum, 400);
  EXPECT_EQ(fps->step, 5);
  EXPECT_EQ(static_cast<MenuItem*>(child(global->pageGraphics, 1))->captionLocation, MenuItem::CAPTION_ABOVE);
  EXPECT_EQ(static_cast<MenuValue*>(child(global->pageControls, 12))->baseTextId, 96);
  EXPECT_EQ(static_cast<MenuValue*>(child(global->pageSound, 1))->baseTextId, 34);
  // The sound volume starts at this maximum, 24, in the volume test, so one left-arrow click there
  // gives 23.
  EXPECT_EQ(static_cast<MenuSlider*>(child(global->pageSound, 2))->maximum, 24);
  EXPECT_EQ(static_cast<TextLabel*>(child(global->pageControls, 9))->text, "Esc");
  EXPECT_EQ(static_cast<TextLabel*>(child(global->pageControls, 11))->text, "Ctrl-Alt-X");
  EXPECT_EQ(static_cast<TextLabel*>(child(global->pageControls, 11))->colour, 0xFF80C0FFu);
  EXPECT_EQ(static_cast<TextLabel*>(child(global->pageControls, 11))->font, global->fonts[Global::FONT_MEDIUM]);
  // Escape cannot leave Graphics, while Sound can; the Full screen test checks the Escape side.
  EXPECT_FALSE(global->pageGraphics->bEscapable);
  EXPECT_TRUE(global->pageSound->bEscapable);
}

TEST_F(OptionPagesTest, PicturesShowEachTitleAndItsWidgets) {
  // The bare backdrop, then each page over it: the title band and every
  // widget's place differ from the backdrop.
  Context bare;
  bare.background = global->menuBackground;
  game->screens()->push(&bare);
  game->runFrames(30);
  MemoryImageFile::Decoded backdrop = picture("options-backdrop.bmp");
  // Finishing a pushed context and running two frames takes it off the stack; each page below is
  // removed the same way.
  bare.bFinished = 1;
  game->runFrames(2);
  struct Page {
    Context* page;
    const char* file;
  } pages[] = {{global->pageGameplay, "options-gameplay.bmp"}, {global->pageGraphics, "options-graphics.bmp"},
               {global->pageControls, "options-controls.bmp"}, {global->pageControls2, "options-controls2.bmp"},
               {global->pageSound, "options-sound.bmp"},       {global->pageOptions, "options-hub.bmp"}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.file);
    game->screens()->push(p.page);
    game->runFrames(30);
    MemoryImageFile::Decoded shot = picture(p.file);
    ASSERT_EQ(shot.pixels.size(), backdrop.pixels.size());
    // Pixels that differ from the backdrop in a box around a point of the view.
    auto changed = [&](float x, float y, int halfWidth, int halfHeight) {
      int n = 0;
      for (int dy = -halfHeight; dy <= halfHeight; ++dy)
        for (int dx = -halfWidth; dx <= halfWidth; ++dx) {
          // Maps view units to the 800 x 600 picture: row 300 - y, column 400 + x. The title at
          // (0, 250) lands on row 50, column 400.
          size_t i = size_t((300 - int(y) + dy) * 800 + 400 + int(x) + dx);
          n += (shot.pixels[i] & 0xFFFFFF) != (backdrop.pixels[i] & 0xFFFFFF);
        }
      return n;
    };
    // Each widget and label: a box around its place (texts are wider than high).
    for (BasicLink* l = p.page->firstChild; l; l = l->next) {
      auto* w = static_cast<Renderable*>(static_cast<KezBase*>(l));
      // An 81 x 21 box holds 1701 pixels, and more than 100 must differ.
      EXPECT_GT(changed(w->position.x, w->position.y, 40, 10), 100)
          << kindOf(w) << " at " << w->position.x << ", " << w->position.y;
    }
    // And beside the widget the captions of the left column (on screen).
    if (p.page == global->pageControls) {
      // The left column's key rows sit at x -254, so x -110 lies right of the row, where its
      // caption is drawn.
      EXPECT_GT(changed(-110, 150, 40, 8), 40) << "caption Move up";
    }
    p.page->bFinished = 1;
    game->runFrames(2);
  }
}

TEST_F(OptionPagesTest, AtTheLargestScreenModeTheControlsStayOnScreen) {
  startUp("[KezGraphics]\r\nscreenWidth=1024\r\nscreenHeight=768\r\n");
  // The settings ask for 1024 x 768, but the mode stored in the record wins at start.
  ASSERT_EQ(kez->pKezGraphics->screenWidth, 800) << "the record's mode 2 is applied at start";
  global->configuration.screenResolution = 3;
  global->applyConfiguration();
  ASSERT_EQ(kez->pKezGraphics->screenWidth, 1024);
  // The stars scroll: held still, both pictures have the same backdrop.
  global->menuBackground->timeScale = 0.0;
  Context bare;
  bare.background = global->menuBackground;
  game->screens()->push(&bare);
  game->runFrames(30);
  MemoryImageFile::Decoded backdrop = picture("options-backdrop-1024.bmp");
  bare.bFinished = 1;
  game->screens()->push(global->pageControls);
  game->runFrames(30);
  MemoryImageFile::Decoded shot = picture("options-controls-1024.bmp");
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(backdrop.width, 1024);
  // Along the middle of the chat row (192 units wide at x = 254, y = 150 of the
  // view, 1.28 pixels a unit): the row is drawn to its right end, inside the
  // picture, and the backdrop shows beyond it.
  auto differs = [&](int px, int py) {
    size_t i = size_t(py * 1024 + px);
    return (shot.pixels[i] & 0xFFFFFF) != (backdrop.pixels[i] & 0xFFFFFF);
  };
  // View y 150 at 1.28 pixels a unit is 192 pixels above the middle row 384, so row 192.
  const int y = 384 - int(150 * 1.28f);
  int drawn = 0;
  // The chat row spans view x 158 to 350. Units 160 to 348 map to pixels 716 to 944, inside it,
  // and more than 200 must differ.
  for (int px = 512 + int(160 * 1.28f); px < 512 + int(348 * 1.28f); ++px) drawn += differs(px, y);
  EXPECT_GT(drawn, 200);
  int beyond = 0;
  // Pixels 967 to 1023, right of the row's end, must match the backdrop almost everywhere.
  for (int px = 512 + int(356 * 1.28f); px < 1024; ++px) beyond += differs(px, y);
  EXPECT_LT(beyond, 4);
  // The left column's first caption, right of its row, is on the picture.
  int caption = 0;
  // Units -150 to -80 map to pixels 320 to 409, where the first left-column caption must show.
  for (int px = 512 - int(150 * 1.28f); px < 512 - int(80 * 1.28f); ++px) caption += differs(px, y);
  EXPECT_GT(caption, 20);
}

TEST_F(OptionPagesTest, ReachedThroughTheMenusVolumeAppliesAtOnceAudioQualityNot) {
  // Clicks the main menu's Options button at (0, -150), which opens the options hub.
  clickAt(0, -150);  // "Options..." on the main menu
  ASSERT_EQ(top(), global->pageOptions);
  clickAt(0, -50);  // "Sound"
  ASSERT_EQ(top(), global->pageSound);
  const std::string settings = readWholeFile(game->userFile("Qmxdemo.cfg"));
  Configuration& c = global->configuration;
  ASSERT_EQ(c.soundVolume, 24);
  // The slider is centred at x 64; the arrow is clicked 24 units in from its left end, taking the
  // slider to reach 128 units either side.
  clickAt(64 - 128 + 24, 50);  // the sound slider's left arrow
  EXPECT_EQ(c.soundVolume, 23);
  // The mixer's sample volume changes on the click itself, while the page is still open.
  EXPECT_EQ(kez->audio->getMixer().sampleVolume(), 95);
  clickAt(64 + 128 - 24, 0);  // the music slider's right arrow
  EXPECT_EQ(c.musicVolume, 16);
  EXPECT_EQ(kez->audio->getMixer().streamVolume(), 66);
  // Audio quality changes the record only; its output rate waits for a restart.
  clickAt(64 + 128 - 24, 100);
  EXPECT_EQ(c.audioQuality, 2);
  // The settings file shows no new output rate; the new quality waits for a restart.
  EXPECT_EQ(readWholeFile(game->userFile("Qmxdemo.cfg")).find("frequency=44100"), std::string::npos);
  EXPECT_FALSE(game->logHas(RESTART_LINE));
  clickAt(100 - 400, -300 + 50);  // Back
  EXPECT_EQ(top(), global->pageOptions);
}

// Each change on a page is in Qmxdemo.hst while the page is still open (a
// program killed then keeps it), written once per change: frames without a
// change write nothing.
TEST_F(OptionPagesTest, EachChangeIsWrittenAtOnceWhileThePageIsOpen) {
  const std::string record = game->userFile("Qmxdemo.hst");
  int writes = 0;
  // Returning false lets each write go ahead, because stored() reads the written file back. The
  // hook only counts writes to the record.
  PlatformFile::failWholeFileWrite = [&](const std::string& path) {
    writes += path == record;
    return false;
  };
  // A record of any other size gives -1, which never equals an expected value, so a missing or
  // partial file fails the check.
  auto stored = [&](size_t offset) {
    const std::string bytes = readWholeFile(record);
    return bytes.size() == Configuration::IMAGE_SIZE ? int32_t(uint8_t(bytes[offset])) : -1;
  };
  struct Case {
    const char* what;
    Context* page;
    std::function<void()> change;
    size_t offset;  // of the changed byte in the record
    int32_t value;  // it holds then
  };
  // Each case makes one change on one page. The values are the settings after the change: 24 to 23
  // for the volume, and the two checkboxes cleared.
  const Case cases[] = {
      {"sound volume", global->pageSound, [&] { clickAt(64 - 128 + 24, 50); }, 748, 23},
      {"in-game music", global->pageSound, [&] { clickAt(-39, -50); }, 756, 0},
      {"in-game help", global->pageGameplay, [&] { clickAt(0, 0); }, 765, 0},
      {"detail", global->pageGraphics, [&] { clickAt(-200 - 128 + 24, 0); }, 728, 0},
      {"player 1 up key",
       global->pageControls,
       [&] {
         // The key row is only pointed at, not clicked, before Q is pressed; Q is then what must
         // be stored.
         game->pointerAt(game->frame(), 146 - 400, 150);
         game->runFrames(2);
         game->keyPress(game->frame(), InputCodes::DIK_Q);
         game->runFrames(3);
       },
       864, InputCodes::DIK_Q},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What changed before the page opened (the main menu's greeting sets
    // its flag) is written with the page's first frame.
    game->screens()->push(c.page);
    // These two frames take the write of anything changed before the page opened, and the counter
    // is reset after them.
    game->runFrames(2);
    writes = 0;
    game->runFrames(30);
    EXPECT_EQ(writes, 0);
    // The byte must differ beforehand, so finding the value afterwards proves this change wrote
    // it.
    EXPECT_NE(stored(c.offset), c.value);
    c.change();
    ASSERT_EQ(top(), c.page);
    EXPECT_EQ(stored(c.offset), c.value);
    // One change, one write, made while the page is still on top.
    EXPECT_EQ(writes, 1);
    game->runFrames(30);
    EXPECT_EQ(writes, 1);
    c.page->bFinished = 1;
    game->runFrames(2);
  }
  // The hook is static and refers to this test's locals by reference, so it is cleared before they
  // go away.
  PlatformFile::failWholeFileWrite = nullptr;
}

TEST_F(OptionPagesTest, FullScreenRestartsOnlyAfterBackAndEscapeDoesNotLeaveGraphics) {
  clickAt(0, -150);  // "Options..." on the main menu
  clickAt(0, 0);     // "Graphics" on the hub
  ASSERT_EQ(top(), global->pageGraphics);
  Configuration& c = global->configuration;
  const uint8_t before = c.fullScreen;
  // Full screen is the first checkbox of the right column: x 200 + 25, y -300 + 310.
  clickAt(200 + 25, -300 + 310);  // Full screen
  EXPECT_NE(c.fullScreen, before);
  EXPECT_FALSE(game->logHas(RESTART_LINE));
  // The display keeps its old mode until the page is left by Back.
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, before);
  game->keyPress(game->frame(), InputCodes::DIK_ESCAPE);
  game->runFrames(3);
  EXPECT_EQ(top(), global->pageGraphics);
  EXPECT_FALSE(game->logHas(RESTART_LINE));
  clickAt(100 - 400, -300 + 50);  // Back
  EXPECT_TRUE(game->logHas(RESTART_LINE));
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, c.fullScreen);
  EXPECT_EQ(top(), global->pageOptions);
  // The restart leaves the options hub on top.
  game->runFrames(5);
  EXPECT_EQ(top(), global->pageOptions);
}

TEST_F(OptionPagesTest, FixedKeyRowsCannotBeSelected) {
  game->screens()->push(global->pageControls);
  game->runFrames(2);
  for (float y : {100.0f, 50.0f}) {
    SCOPED_TRACE(y);
    MenuItem* row = nullptr;
    // Only a MenuItem whose kind is exactly "item" counts; the labels drawn at the same height are
    // skipped.
    for (BasicLink* l = global->pageControls->firstChild; l; l = l->next)
      if (auto* item = dynamic_cast<MenuItem*>(static_cast<KezBase*>(l)); item && kindOf(item) == "item" &&
                                                                            item->position.y == y)
        row = item;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->disabled);
    // Clicks in the right column at x 254, where the fixed row is drawn.
    clickAt(400 - 146, y);
    EXPECT_FALSE(row->wasClicked());
    EXPECT_EQ(top(), global->pageControls);
  }
}

TEST_F(OptionPagesTest, TheSingleLanguageEditionHasNoLanguageButtonAndTheOthersKeepTheirPlaces) {
  // The single-language edition file is written before the start, so it is read on the first
  // start.
  startUp("", [](GameHarness& g) {
    std::ofstream(g.folder() + "/Qmxdemo.cfg.static", std::ios::binary)
        << "[Language]\r\nbMultilanguage=No\r\nsingleLanguage=2\r\n";
  });
  std::vector<std::pair<std::string, float>> buttons;
  for (BasicLink* l = global->pageOptions->firstChild; l; l = l->next) {
    auto* w = static_cast<Renderable*>(static_cast<KezBase*>(l));
    buttons.push_back({kindOf(w), w->position.y});
  }
  // Without the language button at -150, every other child keeps its place, and Help stays at
  // -250.
  EXPECT_EQ(buttons, (std::vector<std::pair<std::string, float>>{{"label", 250},
                                                                   {"open", 100},
                                                                   {"open", 50},
                                                                   {"open", 0},
                                                                   {"open", -50},
                                                                   {"wizard", -100},
                                                                   {"help", -250},
                                                                   {"back", -250}}));
  // The title comes out in the edition's language 2, even though startUp sets defaultLanguage=0.
  EXPECT_EQ(static_cast<TextLabel*>(global->pageOptions->firstChild)->text, "Optionen");
}
