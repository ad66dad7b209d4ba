// The logo, the opening story and the credits with their roll: timings,
// events fired once each, the roll's rows, fades and removal, and pictures.
#include <cmath>
#include <set>

#include "support/ScreenTestKit.h"
#include "engine/Camera.h"
#include "engine/FontQuad.h"
#include "engine/GameServices.h"
#include "engine/SpiralEffect.h"
#include "game/frontend/ContextCredits.h"
#include "game/frontend/ContextCreditsRoll.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextIntroStory.h"
#include "game/widgets/FadingSprite.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/Logo.h"
#include "language/Language.h"

namespace {

class StartupScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"quarnelco", "logo"});
  }
  void TearDown() override {
    setDetailLevelOption(Configuration::DEFAULT_DETAIL);
    ScreenTest::TearDown();
  }
  // The labels of a roll, in order.
  static std::vector<TextLabel*> rollLabels(const ContextCreditsRoll* roll) {
    std::vector<TextLabel*> labels;
    for (KezBase* k = roll->lines->firstKezChild(); k; k = k->nextKezSibling())
      if (auto* l = dynamic_cast<TextLabel*>(k)) labels.push_back(l);
    return labels;
  }
  // Every label of a roll, placed where rows come into view, projected
  // through the roll's camera: no corner left or right of the screen.
  static void expectRollInsideTheView(ContextCreditsRoll& roll) {
    const float entering = roll.camera->getViewRect(0.0f).bottom + 32.0f;
    for (TextLabel* label : rollLabels(&roll)) {
      int32_t w = 0, h = 0;
      label->font->getTextSize(label->text.c_str(), nullptr, w, h);
      float left = label->getPosition()->x;
      if (label->textFlags & FontQuad::CENTER_X) left -= float(w) / 2.0f;
      const float lowest = entering - float(h) - (label->shadow ? 4.0f : 0.0f);
      for (float x : {left, left + float(w)})
        for (float y : {entering, lowest})
          EXPECT_LE(std::fabs(onScreen(*roll.camera, Vector3(x, y, label->getPosition()->z)).x), 1.0f)
              << label->text;
    }
  }
};

TEST_F(StartupScreenTest, TheLogoFadesWithinTwoAndAHalfSecondsAndTheScreenEndsAfterThreeAndAHalf) {
  auto* intro = open(new ContextIntro());
  EXPECT_EQ(intro->bShowMousePointer, 0);
  EXPECT_EQ(intro->clearColour, 0xFF000000u);
  FadingSprite* logo = intro->logo;
  // 0.015 s a frame: 0.12 s in the logo is half faded in; 1 s in it is whole.
  game.runFrames(9);
  EXPECT_GT(logo->colour >> 24, 100u);
  EXPECT_LT(logo->colour >> 24, 160u);
  std::string shot = shotNext("intro.bmp");
  game.runFrames(60);
  EXPECT_EQ(logo->colour >> 24, 255u);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, 0, 0, 100, 50), 1000);
  EXPECT_EQ(litAround(p, 300, 250, 50, 20), 0);
  // Gone after 2.5 s; the screen stays black until it passes 3.5 s.
  ASSERT_TRUE(game.runUntil([&] { return intro->time > 2.55; }, 200));
  EXPECT_EQ(intro->firstKezChild(), nullptr);
  EXPECT_EQ(game.screens()->getTop(), intro);
  ASSERT_TRUE(game.runUntil([&] { return game.screens()->getTop() == screen; }, 100));
}

TEST_F(StartupScreenTest, StoryEventsFireOnceEachInTheFrameThatReachesThem) {
  auto* story = new ContextIntroStory();
  std::set<KezBase*> seen;
  struct Added {
    int labels = 0, logos = 0, rolls = 0;
  };
  auto added = [&]() {
    Added a;
    for (KezBase* k = story->firstKezChild(); k; k = k->nextKezSibling()) {
      if (!seen.insert(k).second) continue;
      a.labels += dynamic_cast<TextLabel*>(k) != nullptr;
      a.logos += dynamic_cast<Logo*>(k) != nullptr;
      a.rolls += dynamic_cast<ContextCreditsRoll*>(k) != nullptr;
    }
    return a;
  };
  SpiralEffect* transition = game.screens()->fadeEffect;
  transition->target = 0.0f;
  struct Step {
    double time, dt;
    int labels, logos, rolls;
    float target;
    bool finished;
  } steps[] = {
      {1.99, 0.01, 0, 0, 0, 0.0f, false},
      {2.0, 0.01, 1, 0, 0, 0.0f, false},   // a frame ending exactly at 2.0 s
      {2.01, 0.01, 0, 0, 0, 0.0f, false},  // not again
      {5.9, 3.89, 0, 0, 0, 0.0f, false},
      {6.3, 0.4, 1, 1, 0, 0.0f, false},    // a frame stepping over 6.0 s
      {14.99, 8.69, 0, 0, 0, 0.0f, false},
      {15.01, 0.02, 0, 0, 1, 0.0f, false},
      {87.99, 72.98, 0, 0, 0, 0.0f, false},
      {88.0, 0.01, 0, 0, 0, 1.0f, false},
      {90.0, 2.0, 0, 0, 0, 1.0f, false},   // still running at 90.0 s
      {90.015, 0.015, 0, 0, 0, 1.0f, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    story->tickContents(s.time, s.dt);
    Added a = added();
    EXPECT_EQ(a.labels, s.labels);
    EXPECT_EQ(a.logos, s.logos);
    EXPECT_EQ(a.rolls, s.rolls);
    EXPECT_EQ(transition->target, s.target);
    EXPECT_EQ(story->bFinished != 0, s.finished);
  }
  // The episode heading and 30 rows, a blank one among them.
  ASSERT_NE(story->roll, nullptr);
  std::vector<TextLabel*> labels = rollLabels(story->roll);
  const size_t perRow = getDetailLevelOption() >= 1 ? 2 : 1;
  ASSERT_EQ(labels.size(), 3 + 30 * perRow);
  EXPECT_EQ(labels[0]->text, menuText(361));
  EXPECT_EQ(labels[3]->text, "");
  EXPECT_EQ(labels[3 + perRow]->text, std::string("      ") + menuText(362));
  EXPECT_EQ(std::string(menuText(362)), "Zorblets.");
  delete story;
}

TEST_F(StartupScreenTest, TheStoryStartsCoveredShowsItsTitlesAndEndsAfterNinetySeconds) {
  auto* story = open(new ContextIntroStory());
  game.runFrames(2);
  EXPECT_EQ(story->bShowMousePointer, 0);
  // Entered covered, then the stack opens the transition.
  EXPECT_GT(game.screens()->fadeEffect->level, 0.9f);
  EXPECT_EQ(game.screens()->fadeEffect->target, 0.0f);
  // Eight times as fast (0.12 s a frame), the roll too once it is there.
  story->timeScale = 8.0;
  ASSERT_TRUE(game.runUntil([&] { return story->time > 3.0; }, 100));
  std::string presents = shotNext("presents.bmp");
  ASSERT_TRUE(game.runUntil([&] { return story->time > 9.0; }, 100));
  std::string logo = shotNext("storylogo.bmp");
  ASSERT_TRUE(game.runUntil([&] { return story->roll != nullptr; }, 100));
  story->roll->timeScale = 8.0;
  ASSERT_TRUE(game.runUntil([&] { return story->time > 40.0; }, 300));
  std::string roll = shotNext("story.bmp");
  game.runFrames(1);
  Picture p1(presents), p2(logo), p3(roll);
  ASSERT_TRUE(p1.ok && p2.ok && p3.ok);
  EXPECT_GT(litAround(p1, 0, 0, 100, 12), 100);          // "Quarnel presents"
  EXPECT_GT(litAround(p2, 0, 0, 250, 60), 2000);         // the title logo
  EXPECT_GT(litAround(p2, 0, -280, 300, 10), 100);       // the legal line at the bottom
  EXPECT_GT(litAround(p3, 150, 0, 150, 250), 1000);      // the story rolling up, right of the centre
  double lastTime = 0.0;
  ASSERT_TRUE(game.runUntil(
      [&] {
        if (game.screens()->getTop() != story) return true;
        lastTime = story->time;
        return false;
      },
      500));
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_GT(lastTime, 90.0);
  EXPECT_LT(lastTime, 90.0 + 0.13);
}

// The roll's plane is seen from below at a slant, which magnifies a row most
// where it comes into view: 32 units above the view's bottom edge, the row
// hanging below that line by its height (and its shadow 4 more). There the
// heading and every row of the story and of the credits, in every language,
// stay inside the view: projected through the roll's own camera, no corner
// passes the left or right edge of the screen.
TEST_F(StartupScreenTest, EveryStoryRowStaysInsideTheViewInEveryLanguage) {
  for (int32_t lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    SCOPED_TRACE(lang);
    useLanguage(lang);
    ContextIntroStory story;
    story.tickContents(ContextIntroStory::STORY_TIME, ContextIntroStory::STORY_TIME);
    ASSERT_NE(story.roll, nullptr);
    ASSERT_EQ(rollLabels(story.roll).size(), 3 + 30 * size_t(getDetailLevelOption() >= 1 ? 2 : 1));
    expectRollInsideTheView(*story.roll);
  }
}

TEST_F(StartupScreenTest, EveryCreditsRowStaysInsideTheViewInEveryLanguage) {
  for (int32_t lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    SCOPED_TRACE(lang);
    useLanguage(lang);
    ContextCreditsRoll roll;
    roll.buildRoll();
    ASSERT_EQ(rollLabels(&roll).size(), 3 + 59 * size_t(getDetailLevelOption() >= 1 ? 2 : 1));
    expectRollInsideTheView(roll);
  }
}

TEST_F(StartupScreenTest, CreditsHoldAHeadingAndFiftyNineRowsWithGreyCopiesFromDetailOne) {
  for (int detail : {0, 1, 2}) {
    SCOPED_TRACE(detail);
    setDetailLevelOption(detail);
    ContextCreditsRoll roll;
    roll.buildRoll();
    std::vector<TextLabel*> labels = rollLabels(&roll);
    ASSERT_EQ(labels.size(), detail >= 1 ? 3u + 118u : 3u + 59u);
    // The heading: two grey copies behind the white one.
    const float depths[] = {10.0f, 5.0f, 0.0f};
    const uint32_t colours[] = {0xFFC0C0C0, 0xFF808080, 0xFFFFFFFF};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(labels[size_t(i)]->text, menuText(293));
      EXPECT_EQ(labels[size_t(i)]->getPosition()->z, depths[i]);
      EXPECT_EQ(labels[size_t(i)]->colour, colours[i]);
      EXPECT_EQ(labels[size_t(i)]->shadow, i < 2 ? 1 : 0);
      EXPECT_EQ(labels[size_t(i)]->getPosition()->y, -268.0f);
    }
    const size_t perRow = detail >= 1 ? 2 : 1;
    auto row = [&](size_t r) { return labels[3 + r * perRow + perRow - 1]; };  // the white label of row r
    if (detail >= 1) {
      EXPECT_EQ(labels[3]->colour, 0xFF808080u);
      EXPECT_EQ(labels[3]->getPosition()->z, 5.0f);
      EXPECT_EQ(labels[3]->text, row(0)->text);
    }
    FontQuad* medium = menuFont("fontMedium");
    FontQuad* large = menuFont("fontLarge");
    auto width = [&](const std::string& t) {
      int32_t w = 0, h = 0;
      medium->getTextSize(t.c_str(), nullptr, w, h);
      return float(w);
    };
    const float firstRowY = -268.0f - 1.15f * float(large->maxHeight);
    const float pitch = 1.15f * float(medium->maxHeight);
    // A subtitle alone, centred; a blank row; a role and a name with the gap
    // centred; a name alone right of the centre; the last name line.
    EXPECT_EQ(row(0)->text, menuText(294));
    EXPECT_EQ(row(0)->textFlags, 1);
    EXPECT_EQ(row(0)->getPosition()->y, firstRowY);
    EXPECT_EQ(row(1)->text, "");
    EXPECT_EQ(row(1)->getPosition()->y, firstRowY - pitch);
    EXPECT_EQ(row(4)->text, std::string(menuText(297)) + "       ");
    EXPECT_EQ(row(6)->text, std::string(menuText(299)) + "      " + menuText(300));
    EXPECT_EQ(row(6)->textFlags, 0);
    EXPECT_EQ(row(6)->getPosition()->x, -width(std::string(menuText(299)) + "   "));
    ASSERT_STRNE(menuText(310), "");
    EXPECT_EQ(row(11)->text, std::string("      ") + menuText(310));
    EXPECT_EQ(row(11)->getPosition()->x, -width("   "));
    EXPECT_EQ(row(58)->text, std::string("      ") + menuText(357));
    EXPECT_NEAR(row(58)->getPosition()->y, firstRowY - 58 * pitch, 0.01f);
    EXPECT_EQ(roll.nextLineY, row(58)->getPosition()->y - pitch);
  }
}

TEST_F(StartupScreenTest, RollLabelsFadeInAboveTheBottomOutUnderTheTopAndGoAboveIt) {
  // The view from -300 to 300 at depth 0, whatever the slant.
  ContextCreditsRoll probe;
  ViewRect view = probe.camera->getViewRect(0.0f);
  EXPECT_EQ(view.top, 300.0f);
  EXPECT_EQ(view.bottom, -300.0f);
  EXPECT_EQ(probe.camera->position.y, -300.0f);
  struct Case {
    float y;
    int32_t alpha;
  } cases[] = {
      {-400.0f, 0}, {-268.0f, 0}, {-267.0f, 1}, {-204.0f, 127}, {-140.0f, 255}, {-141.0f, 253},
      {0.0f, 255},  {172.0f, 255}, {173.0f, 253}, {236.0f, 127}, {300.0f, 0},    {400.0f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ContextCreditsRoll::alphaAt(c.y, 300.0f, -300.0f), c.alpha) << c.y;

  // On the stack: labels at top - 128, at bottom + 32 and past top + 64.
  auto* roll = new ContextCreditsRoll();
  roll->velocity = Vector3(0.0f, 0.0f, 0.0f);
  roll->nextLineY = 172.0f;
  roll->addNames("at the top", "");
  roll->nextLineY = -268.0f;
  roll->addNames("at the bottom", "");
  roll->nextLineY = 364.5f;
  roll->addNames("gone", "");
  auto* holder = open(new Context());
  holder->bDeleteWhenFinished = 1;
  holder->append(roll);
  game.runFrames(2);
  std::vector<TextLabel*> labels = rollLabels(roll);
  ASSERT_EQ(labels.size(), getDetailLevelOption() >= 1 ? 4u : 2u);
  for (TextLabel* l : labels) {
    if (l->text == "at the top") {
      EXPECT_EQ(l->colour >> 24, 255u);
      EXPECT_EQ(l->bHidden, 0);
    } else {
      EXPECT_EQ(l->colour >> 24, 0u);
      EXPECT_EQ(l->bHidden, 1);
    }
  }
  // Moving: 20 units a second; a frame with dt 0 moves nothing and changes no alpha.
  roll->velocity = Vector3(0.0f, 20.0f, 0.0f);
  roll->tickContents(0.0, 1.0);
  TextLabel* bottom = rollLabels(roll).back();
  EXPECT_EQ(bottom->getPosition()->y, -248.0f);
  EXPECT_EQ(bottom->colour >> 24, 39u);
  EXPECT_EQ(bottom->bHidden, 0);
  roll->tickContents(0.0, 0.0);
  EXPECT_EQ(bottom->getPosition()->y, -248.0f);
  EXPECT_EQ(bottom->colour >> 24, 39u);
  holder->bFinished = 1;
  game.runFrames(2);
}

TEST_F(StartupScreenTest, CreditsShowTheVersionAndRollForNineteenAndHalfMinutesOfTheirOwn) {
  loadStandInResources({"fontTiny"});
  auto* credits = open(new ContextCredits());
  EXPECT_EQ(credits->duration, 119.0);
  EXPECT_EQ(credits->bSkippable, 1);
  EXPECT_EQ(credits->versionLabel->text, "Qmxdemo v3.51");
  EXPECT_EQ(credits->versionLabel->textFlags, 2 | 8);
  EXPECT_EQ(*credits->versionLabel->getPosition(), Vector3(396.0f, -298.0f, 0.0f));
  credits->timeScale = credits->roll->timeScale = 8.0;
  ASSERT_TRUE(game.runUntil([&] { return credits->time > 20.0; }, 200));
  std::string shot = shotNext("credits.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  EXPECT_GT(litAround(p, 370, -292, 28, 5), 20);   // the version in the corner
  EXPECT_GT(litAround(p, 0, -60, 250, 200), 2000);  // the rows rolling up
  EXPECT_EQ(litAround(p, 0, 280, 250, 12), 0);      // nothing has reached the top yet
  credits->timeScale = 1.0;
  credits->time = 118.9;
  game.runFrames(2);
  EXPECT_EQ(game.screens()->getTop(), credits);
  ASSERT_TRUE(game.runUntil([&] { return game.screens()->getTop() == screen; }, 10));
}

}  // namespace
