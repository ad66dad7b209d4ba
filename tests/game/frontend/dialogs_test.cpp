// The message box and the confirmation: the box's size from its text, its
// rows, "pop" on the first activation only, both drawn over the unchanged
// screen below, and what OK, Yes, No, their hotkeys and Escape close.
#include <memory>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/BoxSkin.h"
#include "engine/FontQuad.h"
#include "game/frontend/ContextConfirm.h"
#include "game/frontend/ContextDialog.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/frontend/MenuScreens.h"
#include "game/widgets/MenuToggle.h"

using namespace InputCodes;

namespace {

class DialogTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"pop"});
    // The program builds its confirmation after loading, which these tests skip.
    confirmation = std::make_unique<ContextConfirm>();
    global->confirmationScreen = confirmation.get();
  }
  void TearDown() override {
    if (confirmation->parent) game.screens()->remove(confirmation.get());
    global->confirmationScreen = nullptr;
    confirmation.reset();
    ScreenTest::TearDown();
  }
  static float widthOf(const std::string& text, const char* font) {
    int32_t w = 0, h = 0;
    menuFont(font)->getTextSize(text.c_str(), nullptr, w, h);
    return float(w);
  }
  static std::vector<KezBase*> children(Context* c) {
    std::vector<KezBase*> all;
    for (KezBase* k = c->firstKezChild(); k; k = k->nextKezSibling()) all.push_back(k);
    return all;
  }
  std::unique_ptr<ContextConfirm> confirmation;
  int pops() const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == "pop";
    return n;
  }
};

TEST_F(DialogTest, TheBoxIsSizedToItsTextAndNeverNarrowerThanTall) {
  const float L = float(int(float(menuFont("fontMedium")->maxHeight) * 1.25f));
  const float T = float(menuFont("fontLarge")->maxHeight) * 1.5f;
  const std::string wide = "A line far wider than the narrowest box can hold";
  const std::string wideTitle = "A title wider than the narrowest box";
  ASSERT_GT(widthOf(wide, "fontMedium"), 192.0f);
  ASSERT_GT(widthOf(wideTitle, "fontLarge"), 192.0f);
  const std::string wider = wide + ", and a good deal wider than that title, by a long way";
  ASSERT_GT(widthOf(wider, "fontMedium"), widthOf(wideTitle, "fontLarge"));
  struct Case {
    const char* name;
    std::string title, message;
    bool ok;
    float contentWidth, contentHeight;  // the box is 100 larger each way
  };
  const Case cases[] = {
      {"two short lines", "", "One|Two", false, 192.0f, 2 * L},
      {"two short lines with OK", "", "One|Two", true, std::max(192.0f, 4 * L + 40), 4 * L + 40},
      {"a wide line", "", "Short|" + wide, false, widthOf(wide, "fontMedium"), 2 * L},
      {"a short title", "Note", "One", true, std::max(192.0f, T + 3 * L + 40), T + 3 * L + 40},
      {"a wide title", wideTitle, "One", false, widthOf(wideTitle, "fontLarge"), T + L},
      {"a wide title and a narrower line", wideTitle, wide, false,
       std::max(widthOf(wideTitle, "fontLarge"), widthOf(wide, "fontMedium")), T + L},
      {"a wide title and a wider line", wideTitle, wider, false, widthOf(wider, "fontMedium"), T + L},
      {"an empty message", "", "", true, std::max(192.0f, 3 * L + 40), 3 * L + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextDialog dialog;
    dialog.position = Vector3(10.0f, -20.0f, 0.0f);
    dialog.title = c.title;
    dialog.message = c.message;
    dialog.hasOK = c.ok;
    dialog.layout();
    EXPECT_EQ(dialog.message, "");
    std::vector<KezBase*> rows = children(&dialog);
    ASSERT_FALSE(rows.empty());
    auto* box = dynamic_cast<MenuToggle*>(rows[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->position, Vector3(10.0f, -20.0f, 0.0f));
    EXPECT_FLOAT_EQ(box->image->width, c.contentWidth + 100.0f);
    EXPECT_FLOAT_EQ(box->image->height, c.contentHeight + 100.0f);
    EXPECT_GE(box->image->width, box->image->height);
    EXPECT_EQ(box->title, "");

    // Rows from half the content height above the centre down: the title,
    // the lines one pitch apart, then OK two pitches further.
    float y = -20.0f + c.contentHeight * 0.5f;
    size_t next = 1;
    std::vector<std::string> texts;
    if (!c.title.empty()) {
      auto* label = dynamic_cast<TextLabel*>(rows.at(next++));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->font, menuFont("fontLarge"));
      EXPECT_FLOAT_EQ(label->position.y, y);
      texts.push_back(label->text);
      y -= T;
    }
    for (; next < rows.size() && dynamic_cast<TextLabel*>(rows[next]); ++next) {
      auto* label = static_cast<TextLabel*>(rows[next]);
      EXPECT_EQ(label->font, menuFont("fontMedium"));
      EXPECT_FLOAT_EQ(label->position.x, 10.0f);
      EXPECT_FLOAT_EQ(label->position.y, y);
      EXPECT_EQ(label->colour, 0xFFFFFFFFu);
      EXPECT_EQ(label->shadow, 0);
      EXPECT_EQ(label->textFlags, 1);
      texts.push_back(label->text);
      y -= L;
    }
    if (c.ok) {
      ASSERT_EQ(next + 1, rows.size());
      auto* ok = dynamic_cast<MenuButtonBack*>(rows[next]);
      ASSERT_NE(ok, nullptr);
      EXPECT_EQ(ok->caption, "OK");
      EXPECT_FLOAT_EQ(ok->position.y, y - 2 * L);
      EXPECT_EQ(ok->alsoCloseBelow, 0);
    } else {
      EXPECT_EQ(next, rows.size());
    }
    std::string joined;
    for (const std::string& t : texts) joined += (joined.empty() ? "" : "|") + t;
    EXPECT_EQ(joined, c.title.empty() ? c.message : c.title + "|" + c.message);
  }
}

TEST_F(DialogTest, PopOnlyOnTheFirstActivationAndOKOrEscapeCloseAndDeleteIt) {
  game.runFrames(5);  // "pop" does not sound twice within 0.025 s, counted from the start
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "OK");
    const int popsBefore = pops();
    Context* dialog = newContextDialog("Language", "Please restart the game|and select your new language.");
    ASSERT_NE(dynamic_cast<ContextDialog*>(dialog), nullptr);
    EXPECT_TRUE(dialog->bDeleteWhenFinished);
    EXPECT_TRUE(dialog->bEscapable);
    game.screens()->push(dialog);
    game.runFrames(2);
    EXPECT_EQ(pops(), popsBefore + 1);
    // A screen over it, closed again: the box is entered again, silently.
    auto* over = new Context();
    over->bDeleteWhenFinished = 1;
    game.screens()->push(over);
    game.runFrames(2);
    over->bFinished = 1;
    game.runFrames(2);
    ASSERT_EQ(game.screens()->getTop(), dialog);
    EXPECT_EQ(pops(), popsBefore + 1);

    if (escape) {
      press(DIK_ESCAPE);
    } else {
      MenuButtonBack* ok = nullptr;
      for (KezBase* k : children(dialog))
        if (auto* b = dynamic_cast<MenuButtonBack*>(k)) ok = b;
      ASSERT_NE(ok, nullptr);
      clickAt(ok->position.x, ok->position.y);
    }
    EXPECT_EQ(game.screens()->getTop(), screen);  // closed and deleted by the stack
  }
}

TEST_F(DialogTest, ConfirmationYesClosesItAndTheScreenBelowNoAndEscapeOnlyItself) {
  ContextConfirm* confirm = global->confirmationScreen;
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->bDeleteWhenFinished);
  std::vector<KezBase*> rows = children(confirm);
  ASSERT_EQ(rows.size(), 3u);
  auto* box = dynamic_cast<MenuToggle*>(rows[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title, "Are you sure?");
  EXPECT_FLOAT_EQ(box->image->width, 384.0f);
  EXPECT_FLOAT_EQ(box->image->height, 256.0f);
  EXPECT_EQ(rows[1], confirm->yesButton);
  EXPECT_EQ(rows[2], confirm->noButton);
  EXPECT_EQ(confirm->yesButton->caption, "Yes");
  EXPECT_EQ(confirm->yesButton->position, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(confirm->yesButton->alsoCloseBelow, 1);
  EXPECT_EQ(confirm->yesButton->hotkey, 'y');
  EXPECT_EQ(confirm->noButton->caption, "No");
  EXPECT_EQ(confirm->noButton->position, Vector3(0.0f, -50.0f, 0.0f));
  EXPECT_EQ(confirm->noButton->alsoCloseBelow, 0);
  EXPECT_EQ(confirm->noButton->hotkey, 'n');

  // Over a screen of its own (the main menu's place), which Escape would
  // finish: each way out, and whether that screen went too.
  struct Case {
    const char* name;
    int key;  // 0: a click at (x, y)
    float x, y;
    bool belowCloses;
  };
  const Case cases[] = {
      {"Escape", DIK_ESCAPE, 0, 0, false}, {"N", DIK_N, 0, 0, false},       {"click No", 0, 0, -50, false},
      {"Y", DIK_Y, 0, 0, true},            {"click Yes", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* below = new Context();
    below->bDeleteWhenFinished = 1;
    game.screens()->push(below);
    game.screens()->push(confirm);
    game.runFrames(2);
    ASSERT_EQ(game.screens()->getTop(), confirm);
    if (c.key) press(c.key);
    else clickAt(c.x, c.y);
    EXPECT_EQ(confirm->parent, nullptr) << "the confirmation is off the stack";
    if (c.belowCloses) {
      EXPECT_EQ(game.screens()->getTop(), screen);
    } else {
      ASSERT_EQ(game.screens()->getTop(), below);
      below->bFinished = 1;
      game.runFrames(1);
    }
  }
  // Kept, not deleted: it is the same screen every time.
  EXPECT_EQ(global->confirmationScreen, confirm);
}

TEST_F(DialogTest, EscapeOnAScreenThatOpensTheConfirmationNeverPushesItTwice) {
  auto* menu = new Context();
  menu->bDeleteWhenFinished = 1;
  menu->bEscapeOpensConfirm = 1;
  game.screens()->push(menu);
  game.runFrames(2);
  press(DIK_ESCAPE);
  ASSERT_EQ(game.screens()->getTop(), global->confirmationScreen);
  EXPECT_EQ(global->confirmationScreen->prev, menu);
  // With the confirmation under another such screen, Escape there does not
  // push it a second time.
  auto* over = new Context();
  over->bDeleteWhenFinished = 1;
  over->bEscapeOpensConfirm = 1;
  game.screens()->push(over);
  game.runFrames(2);
  press(DIK_ESCAPE);
  EXPECT_EQ(game.screens()->getTop(), over);
  over->bFinished = 1;
  game.runFrames(1);
  press(DIK_ESCAPE);  // now on the confirmation: it closes
  EXPECT_EQ(game.screens()->getTop(), menu);
  menu->bFinished = 1;
  game.runFrames(1);
}

TEST_F(DialogTest, BothAreDrawnOverTheUnchangedScreenBelow) {
  // The screen below: a white square left of the box.
  loadStandInResources({"button"});
  auto* marker = new TextLabel(-330.0f, 200.0f, 0.0f, "Below", menuFont("fontLarge"), 0xFFFFFFFF);
  screen->append(marker);
  pointAt(380.0f, -280.0f);  // the pointer out of the way
  game.runFrames(2);
  std::string plain = shotNext("below.bmp");
  game.runFrames(1);
  global->contextManager->push(newContextDialog("Language", "Please restart the game|and select your new language."));
  game.runFrames(3);
  std::string boxed = shotNext("dialog.bmp");
  game.runFrames(1);
  press(DIK_ESCAPE);
  game.screens()->push(global->confirmationScreen);
  game.runFrames(3);
  std::string confirmed = shotNext("confirm.bmp");
  game.runFrames(1);
  press(DIK_ESCAPE);

  Picture below(plain), dialog(boxed), confirm(confirmed);
  ASSERT_TRUE(below.ok && dialog.ok && confirm.ok);
  // The label below is there, unchanged, in all three.
  const int belowLit = litAround(below, -330, 190, 60, 20);
  EXPECT_GT(belowLit, 50);
  EXPECT_EQ(litAround(dialog, -330, 190, 60, 20), belowLit);
  EXPECT_EQ(litAround(confirm, -330, 190, 60, 20), belowLit);
  // The boxes: panel at the centre, which is black below.
  EXPECT_EQ(litAround(below, 0, 0, 100, 40), 0);
  EXPECT_GT(litAround(dialog, 0, 0, 100, 40), 4000);
  EXPECT_GT(litAround(confirm, 0, 60, 150, 30), 4000);
  // The dialog's white text and OK; the confirmation's light title and buttons.
  EXPECT_GT(redAround(dialog, 0, 40, 200, 60, 0xE0), 100);
  EXPECT_GT(redAround(confirm, 0, 0, 60, 15, 0x70), 30);
  EXPECT_GT(redAround(confirm, 0, -50, 60, 15, 0x70), 30);
}

}  // namespace
