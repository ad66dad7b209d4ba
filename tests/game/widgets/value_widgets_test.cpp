#include "support/MenuTestKit.h"
#include "game/widgets/MenuCheckbox.h"
#include "game/widgets/MenuNumber.h"
#include "game/widgets/MenuSlider.h"
#include "game/widgets/MenuValue.h"

using namespace InputCodes;

namespace {

class ValueWidgetTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Applying the configuration must not restart the display here.
    global->configuration.fullScreen = kez->pKezGraphics->bFullScreen;
    global->configuration.screenResolution = 2;
  }
  // A press at (x, y) with the pointer there a frame before.
  void pressAt(float x, float y) {
    pointAt(x, y);
    game.runFrames(1);
    clickNext();
    game.runFrames(2);
  }
};

TEST_F(ValueWidgetTest, CheckboxFlipsOnAPressWithTheSoundAndNeverReportsAClick) {
  uint8_t on = 0;
  auto* box = new MenuCheckbox(0, 0, 0, "Sound", "", &on);
  screen->append(box);
  pressAt(0, 0);
  EXPECT_EQ(on, 1);
  pressAt(0, 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(clickSounds(), 2);
  EXPECT_FALSE(box->wasClicked());
  // Outside its 50 units nothing happens; disabled, neither.
  pressAt(40, 0);
  box->disabled = 1;
  pressAt(0, 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(clickSounds(), 2);
}

TEST_F(ValueWidgetTest, NumberStepsByItsArrowsAndIsHeldToItsLimits) {
  // The hot points lie 24 units inside the ends of the 256-unit panel, with
  // a radius of 26.
  struct Case {
    int32_t value, minimum, maximum, step;
    float x;
    int32_t expected;
  };
  const Case cases[] = {
      {390, 5, 400, 25, 104, 400},   // a step past the end stops at it
      {30, 5, 400, 25, -104, 5},     // and at the other end
      {200, 5, 400, 25, -104, 175},  // one step down
      {200, 5, 400, 25, 125, 225},   // within 26 units of the right point
      {200, 5, 400, 25, 0, 200},     // between the two: no change
      {5, 5, 400, 25, -104, 5},      // at the minimum the left point changes nothing
      {2147483600, 0, 2147483647, 1000, 104, 2147483647},  // no overflow past the int
      {-2147483600, -2147483647 - 1, 0, 1000, -104, -2147483647 - 1},
  };
  int sounds = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    int32_t v = c.value;
    auto* number = new MenuNumber(0, 0, 0, "Number", "", &v, c.minimum, c.maximum, c.step);
    screen->append(number);
    pressAt(c.x, 0);
    EXPECT_EQ(v, c.expected);
    // Every press on the widget clicks, also one that changes nothing.
    EXPECT_TRUE(number->wasClicked());
    EXPECT_EQ(clickSounds(), ++sounds);
    number->deleteMe = 1;
    game.runFrames(1);
  }
}

TEST_F(ValueWidgetTest, ApplyFlagAppliesTheConfigurationOnEveryPress) {
  int32_t v = 10;
  auto* number = new MenuNumber(0, 0, 0, "Number", "", &v, 0, 20, 1);
  number->applyConfigOnClick = 1;
  screen->append(number);
  global->configuration.sensitivity = 4;
  kez->input->mouseSensitivity = 1.0;
  pressAt(0, 0);  // between the arrows
  EXPECT_EQ(v, 10);
  EXPECT_DOUBLE_EQ(kez->input->mouseSensitivity, 1.5);
}

TEST_F(ValueWidgetTest, ArrowsShowOnlyWhileHighlightedAndTheValueCanMove) {
  int32_t atMinimum = 0, between = 5;
  auto* low = new MenuNumber(0, 120, 0, "Low", "", &atMinimum, 0, 10, 1);
  auto* mid = new MenuNumber(0, -120, 0, "Mid", "", &between, 0, 10, 1);
  low->forceHighlight = 1;
  mid->forceHighlight = 1;
  screen->append(low);
  screen->append(mid);
  pointAt(300, 250);
  game.runFrames(20);
  std::string path = shotNext("number-arrows.bmp");
  game.runFrames(1);
  Picture p(path);
  ASSERT_TRUE(p.ok);
  auto lit = [&](int x, int y) {
    int n = 0;
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -8; dx <= 8; ++dx) n += p.at(x + dx, y + dy) == 0xFFFFFFFFu;
    return n;
  };
  // The markers stand 15 units inside the ends: left edge at -113, right edge at 113.
  EXPECT_EQ(lit(-106, 120), 0);
  EXPECT_GT(lit(106, 120), 3);
  EXPECT_GT(lit(-106, -120), 3);
  EXPECT_GT(lit(106, -120), 3);
}

TEST_F(ValueWidgetTest, ValueShowsItsTextAndSliderOneBarPerUnit) {
  int32_t level = 3, volume = 24, quiet = 0;
  screen->append(new MenuValue(0, 150, 0, "Detail", "", &level, 0, 3, 1050));  // "UNKNOWN", "ESCAPE", ...
  screen->append(new MenuSlider(0, 50, 0, "Loud", "", &volume, 0, 24));
  screen->append(new MenuSlider(0, -50, 0, "Quiet", "", &quiet, 0, 24));
  pointAt(300, 250);
  game.runFrames(2);
  std::string path = shotNext("value-slider.bmp");
  game.runFrames(1);
  Picture p(path);
  ASSERT_TRUE(p.ok);
  // Runs of columns with a bright blue pixel near the widget's centre line.
  auto bars = [&](int y) {
    int runs = 0;
    bool inBar = false;
    for (int x = -100; x <= 100; ++x) {
      bool bright = false;
      for (int dy = -6; dy <= 6; ++dy) bright = bright || (p.at(x, y + dy) & 0xFF) > 0xA0;
      runs += bright && !inBar;
      inBar = bright;
    }
    return runs;
  };
  // 24 bars from -84 to +77, 7 apart; none for 0.
  EXPECT_EQ(bars(50), 24);
  const int quietBars = bars(-50);
  EXPECT_EQ(quietBars, 0);
}

}  // namespace
