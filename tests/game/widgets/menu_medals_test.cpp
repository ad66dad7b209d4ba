// A career medal on the medals screen: copies by count, the silhouette, and
// the name shown at full highlight.
#include "support/MenuTestKit.h"
#include "engine/Skin.h"
#include "game/widgets/MenuMedals.h"
#include "game/widgets/TextLabel.h"
#include "language/Language.h"

namespace {

class MedalTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"medals"});
  }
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
  for (const Case& c : {Case{5, 3}, Case{3, 3}, Case{2, 2}, Case{1, 1}, Case{0, 1}, Case{-3, 1}}) {
    SCOPED_TRACE(c.count);
    MenuMedals medal(4, 10, 20, 0, c.count);
    EXPECT_EQ(medal.count, c.count < 0 ? 0 : c.count);
    std::vector<Renderable*> list = copies(&medal);
    ASSERT_EQ(list.size(), c.copies);
    EXPECT_EQ(medal.radiusFactor, 0.75f);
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
  auto whiteIn = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = -150; x <= 150; ++x) n += p.at(x, y) == 0xFFFFFFFFu;
    return n;
  };
  EXPECT_GT(whiteIn(-270, -250), 10);  // the name at the bottom of the screen
  // Off the medal the highlight falls and the name goes at once.
  pointAt(300, 250);
  game.runFrames(1);
  EXPECT_LT(won->highlight, 1.0);
}

}  // namespace
