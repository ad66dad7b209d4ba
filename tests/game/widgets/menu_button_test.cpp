/*
 * Checks the menu buttons through the running game: each test appends widgets to the MenuTest
 * screen, moves the pointer or queues a click or key for the next frame, runs frames, and then
 * reads the widget's fields, the click-sound count, the screen stack or the log. Picture checks
 * take a screenshot on the next frame, run one more frame so the file exists, then decode it and
 * count pixels of exact colours in view-unit rectangles with countPixels. The web-link and caption
 * cases build their own GameHarness, because ending the program or exiting the process would break
 * the shared fixture.
 */
#include "game/widgets/MenuButton.h"

#include "support/MenuTestKit.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonLanguage.h"
#include "game/frontend/MenuButtonOpenHelp.h"
#include "game/frontend/MenuButtonOpenNetWizard.h"
#include "game/widgets/MenuButtonSetValue.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "language/Language.h"

using namespace InputCodes;

namespace {

// Counts the pixels of a rectangle (view units, centre (x, y), half sizes)
// that a test picks.
template <class Pick>
int countPixels(const Picture& p, int x, int y, int halfW, int halfH, Pick pick) {
  // The bounds are inclusive on both sides, so a rectangle covers (2*halfW+1)*(2*halfH+1) pixels;
  // halfW 40 and halfH 10 give 81*21 = 1701.
  int n = 0;
  for (int py = y - halfH; py <= y + halfH; ++py)
    for (int px = x - halfW; px <= x + halfW; ++px) n += pick(p.at(px, py)) ? 1 : 0;
  return n;
}

using ButtonTest = MenuTest;

TEST_F(ButtonTest, HoverRaisesTheHighlightToWhiteInAQuarterSecondAndShowsTheHelpLine) {
  auto* button = new MenuButton(0, 100, 0, "Hello", "The help line");
  screen->append(button);
  pointAt(300, -250);
  game.runFrames(2);
  EXPECT_EQ(button->hovered, 0);
  EXPECT_EQ(button->currentColour, 0xFF80C0FFu);
  std::string idle = shotNext("widget-idle.bmp");
  game.runFrames(1);

  // The expected highlight levels below are counted in frames, so they hold only at this frame
  // time: 0.06 per frame at 0.015 s is a rise of 4 per second, full after a quarter second.
  ASSERT_DOUBLE_EQ(screen->dt, 0.015);
  pointAt(10, 105);
  std::vector<double> levels;
  uint32_t colourAt8 = 0;
  // levels[i] is read after i+1 frames, so levels[7] is 8*0.06 = 0.48, levels[15] is 16*0.06 =
  // 0.96, and levels[16] would be 1.02, which must be clamped to exactly 1.0.
  for (int i = 0; i < 17; ++i) {
    game.runFrames(1);
    levels.push_back(button->highlight);
    if (i == 7) colourAt8 = button->currentColour;
  }
  EXPECT_EQ(button->hovered, 1);
  EXPECT_NEAR(levels[7], 8 * 0.06, 1e-9);
  EXPECT_LT(levels[15], 1.0);  // 0.24 s
  EXPECT_EQ(levels[16], 1.0);  // 0.255 s
  uint32_t half = 0;
  // At 0.48 each byte moves that far toward 0xFF and is truncated: 0x80 gives 128+0.48*127 =
  // 188.96, so 0xBC; 0xC0 gives 192+0.48*63 = 222.24, so 0xDE; 0xFF stays.
  interpolateColor(half, 0xFF80C0FF, 0xFFFFFFFF, float(levels[7]));
  EXPECT_EQ(colourAt8, half);
  EXPECT_EQ(half, 0xFFBCDEFFu);
  EXPECT_EQ(button->currentColour, 0xFFFFFFFFu);
  std::string hover = shotNext("widget-hover.bmp");
  game.runFrames(1);

  // Off again: down at the same rate.
  pointAt(300, -250);
  // Nine frames down leave 1.0-0.54 = 0.46; nine more would give -0.08, so the test also proves
  // the fall is clamped at zero.
  game.runFrames(9);
  EXPECT_NEAR(button->highlight, 1.0 - 9 * 0.06, 1e-9);
  game.runFrames(9);
  EXPECT_EQ(button->highlight, 0.0);

  // The caption's opaque glyph pixels take the colour of the moment; the help
  // line stands at the bottom only while hovered.
  Picture a(idle), b(hover);
  ASSERT_TRUE(a.ok && b.ok);
  auto white = [](uint32_t c) { return c == 0xFFFFFFFFu; };
  auto idleBlue = [](uint32_t c) { return c == 0xFF80C0FFu; };
  // The caption box around (0, 100) must hold idle blue and no white before hovering; the box at y
  // -285 is where the help line is drawn.
  EXPECT_GT(countPixels(a, 0, 100, 40, 10, idleBlue), 10);
  EXPECT_EQ(countPixels(a, 0, 100, 40, 10, white), 0);
  EXPECT_GT(countPixels(b, 0, 100, 40, 10, white), 10);
  EXPECT_EQ(countPixels(a, 0, -285, 100, 10, white), 0);
  EXPECT_GT(countPixels(b, 0, -285, 100, 10, white), 10);
}

TEST_F(ButtonTest, DisabledIgnoresClicksAndHotkeysAndShowsItsOwnHelpText) {
  auto* button = new MenuButton(0, 0, 0, "Off", "Not shown");
  button->disabled = 1;
  button->disabledText = "Only for registered players";
  button->hotkey = 'o';
  screen->append(button);
  pointAt(0, 0);
  // Twenty hovered frames are more than the 17 a normal button needs to reach full highlight, so a
  // missing highlight below comes from the disabled state.
  game.runFrames(20);
  clickNext();
  game.runFrames(2);
  pressNext(DIK_O);
  game.runFrames(2);
  EXPECT_FALSE(button->wasClicked());
  EXPECT_EQ(clickSounds(), 0);
  EXPECT_EQ(button->hovered, 1);
  // The caption keeps the disabled colour even while hovered.
  EXPECT_EQ(button->currentColour, 0xFF406080u);
  std::string path = shotNext("widget-disabled.bmp");
  game.runFrames(1);
  Picture p(path);
  ASSERT_TRUE(p.ok);
  // The caption in the disabled colour, no highlight panel (its lighter
  // blue), the disabled text as the help line.
  EXPECT_GT(countPixels(p, 0, 0, 30, 10, [](uint32_t c) { return c == 0xFF406080u; }), 5);
  // The wider box counts the highlight panel's colour; zero shows no panel is drawn for a disabled
  // button.
  EXPECT_EQ(countPixels(p, 0, 0, 120, 18, [](uint32_t c) { return c == 0xFF3A70C8u; }), 0);
  EXPECT_GT(countPixels(p, 0, -285, 150, 10, [](uint32_t c) { return c == 0xFFFFFFFFu; }), 10);
}

TEST_F(ButtonTest, OneClickSoundPerClickAndWasClickedOnce) {
  auto* button = new MenuButton(0, 0, 0, "Go", "");
  screen->append(button);
  pointAt(0, 0);
  game.runFrames(1);
  clickNext();
  game.runFrames(3);
  EXPECT_EQ(clickSounds(), 1);
  EXPECT_TRUE(button->wasClicked());
  // A second read is false: wasClicked reports a click once and then clears it.
  EXPECT_FALSE(button->wasClicked());
  // A click beside it does nothing.
  pointAt(0, 60);
  game.runFrames(1);
  clickNext();
  game.runFrames(3);
  EXPECT_EQ(clickSounds(), 1);
  EXPECT_FALSE(button->wasClicked());
}

TEST_F(ButtonTest, HotkeyFiresOnTheKeyWithoutShiftOnly) {
  auto* button = new MenuButton(0, 0, 0, "Yes", "");
  button->hotkey = 'y';
  screen->append(button);
  pointAt(300, 250);  // the hotkey works with the pointer elsewhere
  game.runFrames(1);
  pressNext(DIK_Y);
  game.runFrames(2);
  EXPECT_TRUE(button->wasClicked());
  game.keyDown(game.frame(), DIK_LSHIFT);
  game.keyPress(game.frame() + 1, DIK_Y);
  // Shift is down from before the press until after it, so the key arrives only with Shift held;
  // four frames cover the release.
  game.keyUp(game.frame() + 3, DIK_LSHIFT);
  game.runFrames(4);
  EXPECT_FALSE(button->wasClicked());
  // The one sound is from the plain hotkey press, so a hotkey plays the click like a mouse click.
  EXPECT_EQ(clickSounds(), 1);
}

TEST_F(ButtonTest, ForcedHighlightShowsTheHelpAndFiresOnAPressAnywhere) {
  auto* button = new MenuButton(0, 0, 0, "Forced", "Help of the forced one");
  button->forceHighlight = 1;
  screen->append(button);
  pointAt(300, 250);
  // The pointer is far off the button, yet forceHighlight makes it count as hovered at full
  // highlight.
  game.runFrames(20);
  EXPECT_EQ(button->hovered, 1);
  EXPECT_EQ(button->highlight, 1.0);
  EXPECT_FALSE(button->wasClicked());
  clickNext();
  game.runFrames(2);
  EXPECT_TRUE(button->wasClicked());
}

TEST_F(ButtonTest, HelpWizardAndLanguageButtonsOpenTheirScreensWithoutTheClickSound) {
  loadStandInResources({"pop", "fontLarge"});  // the language button's message box
  auto* help = new MenuButtonOpenHelp(0, 100, 0, "Help", "");
  auto* wizard = new MenuButtonOpenNetWizard(0, 0, 0, "Wizard", "");
  auto* language = new MenuButtonLanguage(0, -100, 0, "Language", "");
  screen->append(help);
  screen->append(wizard);
  screen->append(language);
  kez->defaultLanguage = 0;
  // The y values match the help, wizard and language buttons in order.
  for (float y : {100.0f, 0.0f, -100.0f}) {
    pointAt(0, y);
    game.runFrames(1);
    clickNext();
    game.runFrames(2);
    // Each opens a new screen that Escape closes and the stack deletes.
    Context* opened = game.screens()->getTop();
    ASSERT_NE(opened, screen);
    EXPECT_TRUE(opened->bEscapable);
    EXPECT_TRUE(opened->bDeleteWhenFinished);
    pressNext(DIK_ESCAPE);
    game.runFrames(2);
    ASSERT_EQ(game.screens()->getTop(), screen);
  }
  EXPECT_EQ(clickSounds(), 0);
  EXPECT_FALSE(help->wasClicked() || wizard->wasClicked() || language->wasClicked());
  // The language is asked for at the next start; this run keeps its own.
  EXPECT_EQ(kez->defaultLanguage, -1);
  EXPECT_EQ(global->language->currentLanguage, 0);
}

TEST_F(ButtonTest, BackClosesTheTopScreenAndWithAlsoCloseBelowTheOneBelow) {
  // Both screens are deleted by the stack when finished, so each pass builds fresh ones on top of
  // the fixture screen.
  for (bool both : {false, true}) {
    SCOPED_TRACE(both ? "alsoCloseBelow" : "top only");
    auto* lower = new Context();
    lower->bDeleteWhenFinished = 1;
    auto* upper = new Context();
    upper->bDeleteWhenFinished = 1;
    auto* back = new MenuButtonBack(0, 0, 0, "Back", "");
    back->alsoCloseBelow = both ? 1 : 0;
    upper->append(back);
    game.screens()->push(lower);
    game.screens()->push(upper);
    pointAt(0, 0);
    game.runFrames(2);
    clickNext();
    game.runFrames(2);
    if (both) {
      EXPECT_EQ(game.screens()->getTop(), screen);
    } else {
      ASSERT_EQ(game.screens()->getTop(), lower);
      // With only the top closed, the lower screen must be finished by hand so the next pass
      // starts from the fixture screen.
      lower->bFinished = 1;
      game.runFrames(1);
    }
  }
  // One click sound per pass.
  EXPECT_EQ(clickSounds(), 2);
}

TEST_F(ButtonTest, ChangeContextPushesItsScreenOnceAndRefusesOneThatIsDeletedOnExit) {
  // A local object is never deleted by the stack, so it can be pushed again on each visit.
  Context page;
  auto* open = new MenuButtonChangeContext(0, 0, 0, "Open", "");
  open->newContext = &page;
  screen->append(open);
  pointAt(0, 0);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  ASSERT_EQ(game.screens()->getTop(), &page);
  // A second click (a hotkey, the page's own widgets do not cover it) while
  // the page is on the stack pushes nothing.
  open->hotkey = 'o';
  pressNext(DIK_O);
  game.runFrames(2);
  EXPECT_EQ(game.screens()->getTop(), &page);
  EXPECT_EQ(page.prev, screen);
  page.bFinished = 1;
  game.runFrames(1);
  ASSERT_EQ(game.screens()->getTop(), screen);
  // Pushed again after it left.
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(game.screens()->getTop(), &page);
  page.bFinished = 1;
  game.runFrames(1);

  // A screen that the stack deletes would dangle after its first visit.
  Context* once = new Context();
  once->bDeleteWhenFinished = 1;
  open->newContext = once;
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_TRUE(game.logText().find("opens a screen that is deleted when it finishes; not opened.") !=
              std::string::npos);
  // It was refused and never pushed, so the test still owns it and deletes it.
  delete once;
}

TEST_F(ButtonTest, RadioGroupShowsExactlyOneMarkAndAClickWritesItsValue) {
  int32_t choice = 1;
  MenuButtonSetValue* members[3];
  for (int i = 0; i < 3; ++i) {
    // The three members sit at y 100, 20 and -60 and write 0, 1 and 2 into the shared choice.
    members[i] = new MenuButtonSetValue(-100, 100 - 80 * float(i), 0, "Choice", "", &choice, i);
    screen->append(members[i]);
  }
  pointAt(300, -250);
  game.runFrames(2);
  auto marks = [&](const std::string& name) {
    std::string path = shotNext(name);
    game.runFrames(1);
    Picture p(path);
    std::vector<int> lit;
    // The mark's opaque pixels are the idle colour on the panel's dark blue.
    for (int i = 0; i < 3; ++i)
      lit.push_back(countPixels(p, -100, 100 - 80 * i, 12, 12, [](uint32_t c) { return c == 0xFF80C0FFu; }) > 5);
    return lit;
  };
  EXPECT_EQ(marks("radio-1.bmp"), (std::vector<int>{0, 1, 0}));
  // This is the third member, so the click writes 2.
  pointAt(-100, -60);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(choice, 2);
  EXPECT_TRUE(members[2]->wasClicked());
  pointAt(300, -250);
  game.runFrames(20);
  EXPECT_EQ(marks("radio-2.bmp"), (std::vector<int>{0, 0, 1}));
  // Changed elsewhere.
  choice = 0;
  game.runFrames(1);
  EXPECT_EQ(marks("radio-0.bmp"), (std::vector<int>{1, 0, 0}));
}

TEST_F(ButtonTest, WebLinkStoresThePageAndEndsTheProgram) {
  auto* link = new MenuButtonWebLink(0, 0, 0, "Web", "");
  link->url = "http://localhost/qmx/onlinehelp.php";
  screen->append(link);
  pointAt(0, 0);
  game.runFrames(1);
  clickNext();
  game.runFrames(3);
  // The click ends the program within the frames run.
  EXPECT_TRUE(game.closed());
  EXPECT_EQ(clickSounds(), 1);
}

// Keeps the page that its click chose (the program ends in the same frame).
struct RecordingWebLink : MenuButtonWebLink {
  // Holds a reference to the caller's string, which must outlive the widget's click.
  RecordingWebLink(std::string& out) : MenuButtonWebLink(0, 0, 0, "Web", ""), chosen(out) {}
  void onClick() override {
    MenuButtonWebLink::onClick();
    // Read after the base click has stored the page, before the program closes in the same frame.
    chosen = global->webPage;
  }
  std::string& chosen;
};

TEST(WebLink, EmptyAddressStillEndsAndAMissingLocalFileIsNotOpened) {
  struct Case {
    std::string url, page;
    bool logged;
  };
  // An empty address and missing local files leave the page empty, and only the missing files are
  // logged; a local path the test expects to find and an https address are stored unchanged.
  for (const Case& c : {Case{"", "", false}, Case{"./readme.htm", "", true}, Case{"file:///nowhere/at/all.htm", "", true},
                        Case{"./Qmxdemo.cfg.static", "./Qmxdemo.cfg.static", false},
                        Case{"https://localhost/x", "https://localhost/x", false}}) {
    SCOPED_TRACE(c.url);
    // A new harness per case, since each click ends its game.
    GameHarness game;
    game.start();
    loadMenuResources();
    Context* screen = new Context();
    screen->bDeleteWhenFinished = 1;
    game.screens()->push(screen);
    std::string page = "(not clicked)";
    auto* link = new RecordingWebLink(page);
    link->url = c.url;
    screen->append(link);
    game.runFrames(1);
    game.pointerAt(game.frame(), 0, 0);
    game.mouseClick(game.frame() + 1, 0);
    game.runFrames(5);
    EXPECT_TRUE(game.closed());
    EXPECT_EQ(page, c.page);
    // The log line must appear exactly for the cases marked logged.
    EXPECT_EQ(game.logText().find("does not exist; it is not opened.") != std::string::npos, c.logged);
  }
}

TEST(MenuItemDeathTest, CaptionLocationOutsideTheFourIsFatal) {
  // Each of 0, 7 and 9 must end the child process with code 255 and that message once the item is
  // appended and frames run.
  for (int location : {0, 7, 9}) {
    EXPECT_EXIT(
        {
          GameHarness game;
          game.start();
          loadMenuResources();
          Context* screen = new Context();
          game.screens()->push(screen);
          auto* item = new MenuItem(0, 0, 0, "Where", "");
          item->captionLocation = location;
          screen->append(item);
          game.runFrames(3);
        },
        ::testing::ExitedWithCode(255), "Invalid caption location.");
  }
}

}  // namespace
