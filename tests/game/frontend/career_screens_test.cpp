/*
 * Checks the career statistics and unlockables screens: the formatters that turn stored counters
 * into text, which counters feed each statistics line, the drawn layout of the statistics screen
 * and its closing on Escape, and how unlockables rows take clicks. The screen tests run on the
 * ScreenTest harness, which opens a screen, moves the pointer, advances frames and captures
 * pictures. A capture is requested with shotNext and followed by a frame before the picture is
 * read.
 */
#include <cmath>
#include <limits>

#include "support/ScreenTestKit.h"
#include "game/records/CareerStats.h"
#include "game/frontend/ContextStatistics.h"
#include "game/frontend/ContextUnlockables.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuValue.h"

namespace {

// formatBig puts the billions in front of the units shown as nine digits: {5, 2} gives
// "2,000,000,005". Units past nine digits carry into the billions, so the largest pair gives
// 2,147,483,647,000,000,000 + 2,147,483,647 = 2,147,483,649,147,483,647 instead of wrapping.
TEST(CareerFigures, ScoreTimeAndRatioFormats) {
  struct Big {
    int32_t units, billions;
    const char* text;
  } bigs[] = {
      {0, 0, "0"},
      {123456, 0, "123,456"},
      {0, 1, "1,000,000,000"},
      {5, 2, "2,000,000,005"},
      {999999999, 12, "12,999,999,999"},
      // Hostile pairs from a profiles file are grouped whole, never overflowing.
      {2147483647, 2147483647, "2,147,483,649,147,483,647"},
      {-5, 0, "-5"},
  };
  for (const Big& b : bigs) EXPECT_EQ(ContextStatistics::formatBig(b.units, b.billions), b.text) << b.units;

  // Hours do not wrap at 24 and seconds are cut, not rounded: 90061.7 s is 25 h 1 min 1.7 s, shown
  // as "25:01:01". NaN, negative and minus-infinite times all show zero, while +inf and 1e300 show
  // the same fixed ceiling of hours.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Time {
    double seconds;
    const char* text;
  } times[] = {
      {0.0, "00:00:00"},           {59.99, "00:00:59"},  {90061.7, "25:01:01"},
      {3600.0 * 123, "123:00:00"}, {nan, "00:00:00"},     {-5.0, "00:00:00"},
      {-inf, "00:00:00"},          {inf, "2500000000000000:00:00"},
      {1e300, "2500000000000000:00:00"},
  };
  for (const Time& t : times) EXPECT_EQ(ContextStatistics::formatTime(t.seconds), t.text) << t.seconds;

  // A zero or negative denominator always gives "0.00%". Results are rounded to two places (2/3
  // gives "66.67%") and are not capped at 100%, as 3/2 gives "150.00%".
  struct Ratio {
    int32_t numerator, denominator;
    const char* text;
  } ratios[] = {
      {0, 0, "0.00%"}, {7, 0, "0.00%"},  {1, 3, "33.33%"},   {2, 3, "66.67%"},
      {3, 2, "150.00%"}, {5, -1, "0.00%"}, {16777217, 16777216, "100.00%"},
  };
  for (const Ratio& r : ratios)
    EXPECT_EQ(ContextStatistics::formatPercentage(r.numerator, r.denominator), r.text) << r.numerator;
}

// Values are chosen so that each ratio line can be told apart: shots 1/4 and food 2/8 both give
// 25%, powerups 1/2, coins 10/10 and kills 2/3. Flight time 3661 s is one hour, one minute and one
// second, and wavesFlown feeds no line.
TEST(CareerFigures, EachLineTakesItsCounters) {
  CareerStats s;
  s.score = 5;
  s.scoreBillions = 2;
  s.flightTime = 3661.0;
  s.missionsFlown = 1234;
  s.missionsCompleted = 12;
  s.wavesFlown = 999;  // not shown
  s.missilesUsed = 7;
  s.livesLost = 3;
  s.shotsFired = 4;
  s.shotsImpacted = 1;
  s.powerupsSpawned = 2;
  s.powerupsCollected = 1;
  s.foodSpawned = 8;
  s.foodCollected = 2;
  s.coinsSpawned = 10;
  s.coinsCollected = 10;
  s.enemiesSpawned = 3;
  s.enemiesKilled = 2;
  const char* expected[ContextStatistics::LINE_COUNT] = {"2,000,000,005", "01:01:01", "1,234",  "12",
                                                         "7",             "3",        "25.00%", "50.00%",
                                                         "25.00%",        "100.00%",  "66.67%"};
  for (int line = 0; line < ContextStatistics::LINE_COUNT; ++line)
    EXPECT_EQ(ContextStatistics::lineValue(s, line), expected[line]) << line;
}

using CareerScreenTest = ScreenTest;

// A reset profile has every counter at zero, so each ratio line takes the zero-denominator case
// and shows "0.00%".
TEST_F(CareerScreenTest, StatisticsOfANewProfileAreZerosWithoutADivisionByZero) {
  profile().reset();
  auto* stats = open(new ContextStatistics());
  pointAt(380, 280);
  game.runFrames(2);
  std::string shot = shotNext("statistics.bmp");
  game.runFrames(1);
  std::vector<std::string> expected = {"Career Statistics"};
  const char* values[] = {"0", "00:00:00", "0", "0", "0", "0", "0.00%", "0.00%", "0.00%", "0.00%", "0.00%"};
  for (int line = 0; line < ContextStatistics::LINE_COUNT; ++line) {
    expected.push_back(menuText(256 + line));
    expected.push_back(values[line]);
  }
  // The expected list is the title, then each line's label from menuText(256 + line) followed by
  // its value; index 1 is therefore the first label and index 21 the eleventh.
  EXPECT_EQ(labelTexts(stats), expected);
  EXPECT_EQ(expected[1], "Career score");
  EXPECT_EQ(expected[21], "Kill ratio");

  // Labels left of the middle line, values right of it, eleven rows from
  // y = 150 down to -150; the title near the top; the Back button at the bottom left.
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  for (int line = 0; line < ContextStatistics::LINE_COUNT; ++line) {
    const int y = 150 - 30 * line;
    EXPECT_GT(litAround(p, -40, y, 30, 6), 10) << line;
    EXPECT_GT(litAround(p, 20, y, 12, 6), 5) << line;
  }
  EXPECT_GT(litAround(p, 0, 250, 60, 10), 50);
  EXPECT_GT(litAround(p, -300, -250, 50, 10), 50);
  // The band at y = 200, between the title and the first row, must stay dark.
  EXPECT_EQ(litAround(p, 0, 200, 200, 8), 0);

  // Escape closes it.
  pressNext(InputCodes::DIK_ESCAPE);
  game.runFrames(2);
  // Escape pops this screen, leaving the harness's base screen on top.
  EXPECT_EQ(game.screens()->getTop(), screen);
}

// Only features 0 and 3 are unlocked, and only feature 3 starts enabled, so one click on each
// flips it. A row is disabled exactly when its feature is locked.
TEST_F(CareerScreenTest, LockedFeaturesCannotBeSwitchedAndSaySoUnlockedOnesWriteTheProfile) {
  ProfileData& p = profile();
  p.reset();
  p.unlocked[0] = 1;
  p.unlocked[3] = 1;
  p.enabled[3] = 1;
  auto* screenOfFeatures = open(new ContextUnlockables());
  game.runFrames(1);
  for (int i = 0; i < ContextUnlockables::ROW_COUNT; ++i) {
    MenuValue* row = screenOfFeatures->rows[i];
    ASSERT_TRUE(row);
    EXPECT_EQ(row->disabled, (i == 0 || i == 3) ? 0 : 1) << i;
    EXPECT_EQ(row->disabledText, "This feature has not been unlocked yet");
    EXPECT_EQ(row->caption, menuText(242 + 2 * i));
    EXPECT_EQ(row->helpText, menuText(243 + 2 * i));
    EXPECT_EQ(row->getPosition()->x, 64.0f);
    EXPECT_EQ(row->getPosition()->y, float(150 - 50 * i));
  }
  // The right arrow of the 128-unit row lies 40 units right of its centre.
  pointAt(104, 150);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(p.enabled[0], 1);
  // Row 3 sits at y = 0, and 64 - 40 = 24 is its left arrow, which switches the feature off.
  pointAt(24, 0);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(p.enabled[3], 0);
  // A locked row ignores the press and shows why while the pointer is over it.
  pointAt(104, 100);
  game.runFrames(1);
  clickNext();
  game.runFrames(2);
  EXPECT_EQ(p.enabled[1], 0);
  // Only the two presses on unlocked rows make a click sound; the locked row stays silent.
  EXPECT_EQ(clickSounds(), 2);
  std::string shot = shotNext("unlockables.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // The help line at the bottom holds the locked text; the rows' captions
  // stand left of them.
  EXPECT_GT(litAround(picture, 0, -285, 150, 8), 50);
  for (int i = 0; i < ContextUnlockables::ROW_COUNT; ++i)
    EXPECT_GT(litAround(picture, -60, 150 - 50 * i, 50, 6), 10) << i;

  // The lock is taken once: unlocking later changes nothing on this screen.
  p.unlocked[1] = 1;
  game.runFrames(1);
  // The row's disabled flag is read once, when the screen is built, so it stays set after the
  // profile changes.
  EXPECT_EQ(screenOfFeatures->rows[1]->disabled, 1);
}

}  // namespace
