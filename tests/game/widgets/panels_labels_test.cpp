/*
 * Tests for the collapsible panel, text labels, a fading sprite and the message viewer. Some drive
 * widgets appended to the shared screen through the MenuTest harness: they move the pointer with
 * pointAt, click with clickNext and run frames so that input is handled before each check. Every
 * shotNext is followed by runFrames(1) before its Picture is read, so the frame that writes the
 * file runs first. The timeline tests call tick directly with fixed steps and check alpha,
 * visibility and deleteMe at chosen ticks.
 */
#include "support/MenuTestKit.h"
#include "engine/FontQuad.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"
#include "game/widgets/FadingSprite.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuToggle.h"
#include "game/widgets/MenuToggle2.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/TextLabel.h"

namespace {

using PanelTest = MenuTest;

TEST_F(PanelTest, OpeningPanelIgnoresItsWidgetsUntilOneClickOpensItForGood) {
  screen->append(new MenuToggle(-200, 0, 0, "Fixed", 300, 300, false));
  auto* panel = new MenuToggle2(200, 0, 0, "More", 300, 300, true);
  auto* inside = new MenuButton(200, -20, 0, "Inside", "");
  inside->setValue(192);
  panel->append(inside);
  screen->append(panel);
  // Collapsed: a 50-unit bar at the top of its area.
  EXPECT_FLOAT_EQ(panel->getPosition()->y, 125.0f);
  EXPECT_FLOAT_EQ(panel->image->height, 50.0f);
  // The pointer sits on the inner button while the panel is collapsed, and the click must neither
  // click it nor highlight it.
  pointAt(200, -20);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_FALSE(inside->wasClicked());
  EXPECT_EQ(inside->highlight, 0.0);
  EXPECT_EQ(panel->expanded, 0);
  // The pointer moves to a corner so that no highlight or pointer image lands in the screenshot.
  pointAt(380, -280);
  game.runFrames(1);
  std::string closed = shotNext("panel-closed.bmp");
  game.runFrames(1);

  pointAt(300, 125);  // anywhere on the bar
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(panel->expanded, 1);
  EXPECT_FLOAT_EQ(panel->getPosition()->y, 0.0f);
  EXPECT_FLOAT_EQ(panel->image->height, 300.0f);
  EXPECT_FALSE(inside->wasClicked());  // the opening click is the panel's own
  EXPECT_EQ(clickSounds(), 0);
  pointAt(200, -20);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_TRUE(inside->wasClicked());
  // It never collapses again.
  pointAt(300, 125);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(panel->expanded, 1);
  EXPECT_FLOAT_EQ(panel->getPosition()->y, 0.0f);
  pointAt(380, -280);
  game.runFrames(1);
  std::string open = shotNext("panel-open.bmp");
  game.runFrames(1);

  // The widget is drawn only in the open picture; the bar's top edge stays
  // at y = 150 (the open panel's top).
  Picture a(closed), b(open);
  ASSERT_TRUE(a.ok && b.ok);
  // Counts pixels with any non-zero RGB in an 81 x 11 box around (x, y); alpha is masked off.
  auto litAround = [](const Picture& p, int x, int y) {
    int n = 0;
    for (int dy = -5; dy <= 5; ++dy)
      for (int dx = -40; dx <= 40; ++dx) n += (p.at(x + dx, y + dy) & 0xFFFFFF) != 0;
    return n;
  };
  EXPECT_EQ(litAround(a, 200, -20), 0);
  EXPECT_GT(litAround(b, 200, -20), 100);
  // Row 147 lies just below the bar's top edge at 150 and is lit in both pictures; row 156 lies
  // above it and is lit in neither.
  EXPECT_GT(litAround(a, 200, 147), 50);
  EXPECT_GT(litAround(b, 200, 147), 50);
  EXPECT_EQ(litAround(a, 200, 156), 0);
  EXPECT_EQ(litAround(b, 200, 156), 0);
}

// The timeline of a label ticked every 0.1 s: alpha and whether it draws.
struct Sample {
  int tick;
  int alpha;
  bool drawn;
};

// A label counts as drawn only when it is not hidden, its delay has run out and its elapsed time
// is still below its duration.
bool drawsNow(const TextLabel& l) { return !l.bHidden && !(l.delay > 0.0) && l.elapsed < l.duration; }

TEST(LabelTimeline, DelayFadesAndRemoval) {
  TextLabel label(0, 0, 0, "Notice", nullptr, 0xFFFFFFFF);
  label.delay = 1.0;
  label.fadeIn = 0.5;
  label.duration = 3.0;
  label.fadeOut = 0.5;
  std::vector<Sample> got;
  int removedAt = -1;
  // The loop stops at the tick that sets deleteMe, so got ends with that tick. Tick i passes time
  // 0.1 x i and a step of 0.1. The 1.0 s delay therefore runs out after tick 10, the fade-in ends
  // at tick 15, and the fade-out runs from elapsed 2.5 (tick 35) to 3.0 (tick 40).
  for (int i = 1; i <= 45 && removedAt < 0; ++i) {
    label.tick(0.1 * i, 0.1);
    if (label.deleteMe) removedAt = i;
    got.push_back({i, int(label.colour >> 24), drawsNow(label)});
  }
  auto at = [&](int tick) { return got[size_t(tick - 1)]; };
  EXPECT_FALSE(at(10).drawn);  // waiting for 1.0 s
  EXPECT_TRUE(at(11).drawn);
  EXPECT_LT(at(14).alpha, 255);
  EXPECT_EQ(at(15).alpha, 255);  // 0.5 s after the delay: fully in
  EXPECT_EQ(at(34).alpha, 255);  // holding until elapsed 2.5
  EXPECT_LT(at(37).alpha, 255);
  EXPECT_GT(at(37).alpha, 0);
  EXPECT_TRUE(at(39).drawn);
  EXPECT_FALSE(at(40).drawn);  // elapsed reached 3.0: drawn no more
  EXPECT_EQ(at(40).alpha, 0);
  EXPECT_EQ(removedAt, 41);  // removed at the following tick
}

TEST(LabelTimeline, WithoutFadesTheColoursAlphaStaysAndWithoutAutoDeleteTheLabelStays) {
  TextLabel label(0, 0, 0, "Caption", nullptr, 0x80123456);
  label.duration = 1.0;
  label.autoDelete = 0;
  // Thirty steps of 0.1 s carry the label well past its 1.0 s duration, with no fade times set.
  for (int i = 0; i < 30; ++i) label.tick(0, 0.1);
  EXPECT_EQ(label.colour, 0x80123456u);
  EXPECT_FALSE(label.deleteMe);
  EXPECT_FALSE(drawsNow(label));
}

TEST(FaderTimeline, AlphaStaysInRangeWhenALongFrameCarriesItPastTheEnd) {
  FadingSprite fader;
  fader.duration = 2.5;
  fader.fadeIn = 0.25;
  fader.fadeOut = 0.5;
  struct Step {
    double dt;
    int alpha;
    bool removed;
  };
  // The fade-in gives 0.1 / 0.25 x 255 = 102 after the first step and 0.8 x 255 = 204 after the
  // second. The 1.0 s step lands in the hold, at full alpha.
  const Step steps[] = {{0.1, 102, false}, {0.1, 204, false}, {1.0, 255, false},
                        {1.0, 152, false},  // elapsed 2.2 of 2.5, fading out
                        {5.0, 0, false},    // far past the end: 0, not below
                        {0.1, 0, true}};
  for (const Step& s : steps) {
    fader.tick(0, s.dt);
    // Streams elapsed into any failure message, so the step that failed can be read off.
    EXPECT_EQ(int(fader.colour >> 24), s.alpha) << fader.elapsed;
    EXPECT_EQ(fader.deleteMe != 0, s.removed);
  }
}

using LabelTest = MenuTest;

TEST_F(LabelTest, ShadowedLabelDrawsOnlyItsTextAtDetailZero) {
  // On grey the black shadow shows as darker pixels; the text only lightens.
  screen->clearColour = 0xFF808080;
  // Runs with detail 1 and then 0 on the same screen; each label is marked deleteMe at the end of
  // its pass so that it does not stay in the next pass's picture.
  for (int detail : {1, 0}) {
    global->configuration.detail = detail;
    auto* label = new TextLabel(0, 0, 0, "SHADOW", global->fonts[Global::FONT_MEDIUM], 0xFFFFFFFF);
    label->textFlags = FontQuad::CENTER_X | FontQuad::CENTER_Y;
    screen->append(label);
    pointAt(380, -280);
    game.runFrames(1);
    std::string path = shotNext(detail ? "label-shadow.bmp" : "label-plain.bmp");
    game.runFrames(1);
    Picture p(path);
    ASSERT_TRUE(p.ok);
    int darker = 0, lighter = 0;
    for (int y = -20; y <= 20; ++y)
      for (int x = -80; x <= 80; ++x) {
        // Only the low byte is read. Against the 0x80 grey, values below 0x78 count as shadow and
        // values above 0x88 as text; the band between them absorbs blending at glyph edges.
        uint32_t c = p.at(x, y) & 0xFF;
        darker += c < 0x78;
        lighter += c > 0x88;
      }
    EXPECT_GT(lighter, 50);
    if (detail) {
      EXPECT_GT(darker, 20);
    } else {
      EXPECT_EQ(darker, 0);
    }
    label->deleteMe = 1;
  }
}

class ViewerTest : public MenuTest {
 protected:
  MessageViewer* viewer() {
    auto* v = new MessageViewer();
    screen->append(v);
    return v;
  }
};

TEST_F(ViewerTest, TheEleventhLineDropsTheFirstAndTheLogKeepsAll) {
  MessageViewer* v = viewer();
  EXPECT_EQ(v->font, global->fonts[Global::FONT_MEDIUM]);
  EXPECT_EQ(v->lineSpacing, -float(v->font->maxHeight));
  // Thirteen messages go into a 10-line buffer, which keeps messages 4 to 13. The empty message
  // lands at index 8. The format-like string shows that % sequences are stored and logged as they
  // are.
  for (int i = 1; i <= 11; ++i) v->addMessage("line " + std::to_string(i));
  v->addMessage("");
  v->addMessage("100% %s %n");
  ASSERT_EQ(v->lines.size(), 10u);
  EXPECT_EQ(v->lines.front(), "line 4");
  EXPECT_EQ(v->lines[8], "");
  EXPECT_EQ(v->lines.back(), "100% %s %n");
  for (int i = 1; i <= 11; ++i) EXPECT_TRUE(game.logHas("MessageViewer::addMessage(): > line " + std::to_string(i)));
  EXPECT_TRUE(game.logHas("MessageViewer::addMessage(): > "));
  EXPECT_TRUE(game.logHas("MessageViewer::addMessage(): > 100% %s %n"));
}

TEST_F(ViewerTest, FadesInTheLastSecondBeforeItsDelay) {
  MessageViewer* v = viewer();
  EXPECT_EQ(v->alpha, 0.0f);  // nothing drawn before the first tick
  v->fadeDelay = 4.0;
  kez->timer.frameTime = 100.0;
  v->addMessage("hello");
  // With a message at 100 and fadeDelay 4, alpha holds at 1 until 103 and falls linearly to 0 at
  // 104, so 103.5 gives 0.5.
  for (auto [now, alpha] : {std::pair{100.0, 1.0f}, {103.0, 1.0f}, {103.5, 0.5f}, {104.0, 0.0f}, {110.0, 0.0f}}) {
    kez->timer.frameTime = now;
    v->tick(0, 0);
    EXPECT_FLOAT_EQ(v->alpha, alpha) << now;
  }
  v->addMessage("again");
  v->tick(0, 0);
  EXPECT_EQ(v->alpha, 1.0f);
  // A fadeDelay of zero keeps the viewer at full alpha however long ago the last message came.
  v->fadeDelay = 0.0;
  kez->timer.frameTime = 1e6;
  v->tick(0, 0);
  EXPECT_EQ(v->alpha, 1.0f);
}

TEST_F(ViewerTest, GrowingUpwardTheNewestLineStaysAtThePositionAndOlderOnesAreDimmed) {
  MessageViewer* v = viewer();
  v->setFont(global->fonts[Global::FONT_SMALL]);
  v->position = Vector3(380, -280, 0);
  v->textFlags = FontQuad::RIGHT | FontQuad::BOTTOM;
  v->growUpward = 1;
  v->dimOlder = 1;
  v->maxLines = 4;
  // lineSpacing is stored negative, so negating it gives the height of one line in pixels.
  const int spacing = int(-v->lineSpacing);
  for (const char* m : {"IIIIIIIIII", "IIIIIIIIII", "IIIIIIIIII", "IIIIIIIIII", "IIIIIIIIII"}) v->addMessage(m);
  pointAt(-380, 280);
  game.runFrames(1);
  std::string path = shotNext("viewer.bmp");
  game.runFrames(1);
  Picture p(path);
  ASSERT_TRUE(p.ok);
  // The brightest pixel of each line's band: white for the newest (its
  // bottom on y = -280), half white for the three above it, nothing above.
  auto brightest = [&](int line) {
    uint32_t best = 0;
    // Each band skips its edge rows so that a neighbouring line's pixels are not counted. The
    // columns 300 to 379 cover the right-aligned text ending at x = 380.
    for (int y = -280 + line * spacing + 2; y < -280 + (line + 1) * spacing - 1; ++y)
      for (int x = 300; x < 380; ++x) best = std::max(best, p.at(x, y) & 0xFF);
    return best;
  };
  const uint32_t newest = brightest(0);
  EXPECT_GT(newest, 0xC0u);
  // The dimmed lines are expected at about 127/255 of the newest line's brightness, within 2.
  for (int line = 1; line <= 3; ++line) EXPECT_NEAR(double(brightest(line)), newest * 127.0 / 255.0, 2.0) << line;
  EXPECT_EQ(brightest(4), 0u);
}

}  // namespace
