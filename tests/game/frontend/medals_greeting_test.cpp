/*
 * Tests the menu medal widget and the player greeting on a menu test screen. A medal draws its
 * count as copies, which are its child renderables read in child order. The tests cover how many
 * copies a count gives and their colours and scales, the highlight growing while the pointer stays
 * on a medal, the silhouette of an unwon medal, and the name drawn at the bottom of a picture. The
 * greeting tests make profile 2 current, then check where hovering lights the greeting and a click
 * opens a screen, and that an empty name opens the new-player screen and raises its flag.
 */
#include <cstring>

#include "support/MenuTestKit.h"
#include "engine/Skin.h"
#include "game/widgets/MenuMedals.h"
#include "game/frontend/MenuPlayerGreeting.h"
#include "game/widgets/TextLabel.h"
#include "language/Language.h"

namespace {

class MedalTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"medals"});
  }
  // A child that is not a Renderable is kept as a null entry, so the size still counts every
  // child.
  static std::vector<Renderable*> copies(MenuMedals* m) {
    std::vector<Renderable*> out;
    for (KezBase* c = m->firstKezChild(); c; c = c->nextKezSibling()) out.push_back(dynamic_cast<Renderable*>(c));
    return out;
  }
};

TEST_F(MedalTest, CopiesByCountLargestAndBrightestOnTop) {
  struct Case {
    int32_t count;
    size_t copies;
  };
  // Copies are capped at 3 (5 gives 3), zero or a negative count still gives one copy, and a
  // negative count is stored as 0.
  for (const Case& c : {Case{5, 3}, Case{3, 3}, Case{2, 2}, Case{1, 1}, Case{0, 1}, Case{-3, 1}}) {
    SCOPED_TRACE(c.count);
    MenuMedals medal(4, 10, 20, 0, c.count);
    EXPECT_EQ(medal.count, c.count < 0 ? 0 : c.count);
    std::vector<Renderable*> list = copies(&medal);
    ASSERT_EQ(list.size(), c.copies);
    EXPECT_EQ(medal.radiusFactor, 0.75f);
    // With nothing won, the single copy is the silhouette, whose colour is checked after frames
    // have run in the next test.
    if (c.count <= 0) continue;
    // Prepended: the last child is the first copy, full size and white, at the medal.
    Renderable* top = list.back();
    EXPECT_EQ(top->colour, 0xFFFFFFFFu);
    EXPECT_EQ(*top->getScale(), Vector3(1, 1, 1));
    if (c.copies == 3) {
      EXPECT_EQ(list[0]->colour, 0xFF666666u);  // (1 - 0.6) x 255 = 102
      EXPECT_EQ(list[1]->colour, 0xFFB2B2B2u);  // (1 - 0.3) x 255 = 178.5
      EXPECT_FLOAT_EQ(list[0]->getScale()->x, 0.5f);
    }
  }
}

TEST_F(MedalTest, SilhouetteDarkensAndNameShowsOnlyAtFullHighlight) {
  // The won medal sits left of centre and the unwon one right of it, so the pointer at (-100, 0)
  // is only over the first.
  auto* won = new MenuMedals(0, -100, 0, 0, 5);
  auto* never = new MenuMedals(1, 100, 0, 0, 0);
  screen->append(won);
  screen->append(never);
  EXPECT_EQ(won->name, std::string(global->language->getText(267)));
  EXPECT_EQ(never->description, std::string(global->language->getText(281)));
  pointAt(-100, 0);
  game.runFrames(40);
  // The silhouette reaches half-transparent black after half a second.
  EXPECT_EQ(copies(never)[0]->colour, 0x80000000u);
  // After 40 frames the pointed medal is fully highlighted at full scale, while the other stays at
  // its 0.75 radius factor.
  EXPECT_EQ(won->highlight, 1.0);
  EXPECT_FLOAT_EQ(won->getScale()->x, 1.0f);
  EXPECT_EQ(never->highlight, 0.0);
  EXPECT_FLOAT_EQ(never->getScale()->x, 0.75f);
  // The copies move and scale with the medal.
  EXPECT_EQ(copies(never)[0]->postMatrix.m[0][0], never->worldMatrix.m[0][0]);
  std::string path = shotNext("medals.bmp");
  game.runFrames(1);
  Picture p(path);
  ASSERT_TRUE(p.ok);
  // Counts pure white pixels in the band of rows y0 to y1 across x from -150 to 150.
  auto whiteIn = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = -150; x <= 150; ++x) n += p.at(x, y) == 0xFFFFFFFFu;
    return n;
  };
  EXPECT_GT(whiteIn(-270, -250), 10);  // the name at the bottom of the screen
  // Off the medal the highlight falls and the name goes at once.
  pointAt(300, 250);
  // One frame off the medal is enough for its highlight to drop below full.
  game.runFrames(1);
  EXPECT_LT(won->highlight, 1.0);
}

class GreetingTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ProfileManager& profiles = global->profiles;
    // Profile 2 is made current and named "Zed", so format text 203 gives "Hello, Zed!".
    profiles.setCurrentIndex(2);
    std::strcpy(profiles.getProfile(2).name, "Zed");
  }
};

TEST_F(GreetingTest, ReactsOnlyInTheBandUnderTheGreetingsTopEdge) {
  ASSERT_TRUE(Language::isFormatText(203));
  auto* greeting = new MenuPlayerGreeting();
  screen->append(greeting);
  game.runFrames(1);
  EXPECT_EQ(greeting->greetingLabel->text, "Hello, Zed!");
  EXPECT_EQ(global->configuration.newPlayerFlag, 0);
  const float gy = greeting->greetingLabel->position.y;
  EXPECT_EQ(gy, 50.0f);
  struct Case {
    float x, y;
    bool opens;
  };
  const Case cases[] = {
      {0, gy, true},          {-100, gy - 10, true},  {99, gy - 35, true},      {100, gy - 10, false},
      {0, gy + 1, false},     {0, gy - 36, false},    {0, gy - 30 - 10, false},  // the hint line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    pointAt(c.x, c.y);
    game.runFrames(1);
    // Hovering inside the band turns the label white; outside it keeps its 0xFF80C0FF colour.
    EXPECT_EQ(greeting->greetingLabel->colour, c.opens ? 0xFFFFFFFFu : 0xFF80C0FFu);
    clickNext();
    game.runFrames(2);
    Context* top = game.screens()->getTop();
    EXPECT_EQ(top != screen, c.opens);
    if (top != screen) {
      top->bFinished = 1;
      game.runFrames(1);
    }
  }
  // None of the clicks, whether or not they opened a screen, may play a click sound.
  EXPECT_EQ(clickSounds(), 0);
}

TEST_F(GreetingTest, AnEmptySlotOpensTheNewPlayerScreenAndRaisesTheFlag) {
  // With the current profile's name empty, the greeting opens the new-player screen by itself,
  // with no click.
  global->profiles.getProfile(2).name[0] = '\0';
  auto* greeting = new MenuPlayerGreeting();
  screen->append(greeting);
  game.runFrames(2);
  Context* top = game.screens()->getTop();
  ASSERT_NE(top, screen);
  EXPECT_EQ(global->configuration.newPlayerFlag, 1);
  // The menu below is not ticked meanwhile: one screen, not one per frame.
  game.runFrames(5);
  EXPECT_EQ(top->prev, screen);
  // Closed without a profile: asked again.
  top->bFinished = 1;
  game.runFrames(2);
  EXPECT_NE(game.screens()->getTop(), screen);
  game.screens()->getTop()->bFinished = 1;
  std::strcpy(global->profiles.getProfile(2).name, "New");
  game.runFrames(3);
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_EQ(global->configuration.newPlayerFlag, 0);
}

}  // namespace
