// The player greeting of the main menu: the band it answers in, and an
// empty slot opening the new-player screen.
#include <cstring>

#include "support/MenuTestKit.h"
#include "game/frontend/MenuPlayerGreeting.h"
#include "game/widgets/TextLabel.h"
#include "language/Language.h"

namespace {

// Puts profile slot 2, named "Zed", as current, so each greeting made in these tests reads "Hello,
// Zed!".
class GreetingTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ProfileManager& profiles = global->profiles;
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
  // The band runs from x -100 up to but not including 100, and with gy 50 from y 15 to 50
  // inclusive: (99, 15) opens, while (100, 40), (0, 51) and (0, 14) do not.
  const Case cases[] = {
      {0, gy, true},          {-100, gy - 10, true},  {99, gy - 35, true},      {100, gy - 10, false},
      {0, gy + 1, false},     {0, gy - 36, false},    {0, gy - 30 - 10, false},  // the hint line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    pointAt(c.x, c.y);
    game.runFrames(1);
    // Hovering turns the label white; outside the band it stays light blue.
    EXPECT_EQ(greeting->greetingLabel->colour, c.opens ? 0xFFFFFFFFu : 0xFF80C0FFu);
    clickNext();
    game.runFrames(2);
    Context* top = game.screens()->getTop();
    EXPECT_EQ(top != screen, c.opens);
    // Closes whatever the click opened, so the next case starts with the menu on top again.
    if (top != screen) {
      top->bFinished = 1;
      game.runFrames(1);
    }
  }
  EXPECT_EQ(clickSounds(), 0);
}

TEST_F(GreetingTest, AnEmptySlotOpensTheNewPlayerScreenAndRaisesTheFlag) {
  // A first byte of zero makes slot 2 count as empty.
  global->profiles.getProfile(2).name[0] = '\0';
  auto* greeting = new MenuPlayerGreeting();
  screen->append(greeting);
  game.runFrames(2);
  Context* top = game.screens()->getTop();
  ASSERT_NE(top, screen);
  EXPECT_EQ(global->configuration.newPlayerFlag, 1);
  // The menu below is not ticked meanwhile: one screen, not one per frame.
  game.runFrames(5);
  // After five more frames the new screen still sits directly on the menu, so no second one was
  // pushed.
  EXPECT_EQ(top->prev, screen);
  // Closed without a profile: asked again.
  top->bFinished = 1;
  game.runFrames(2);
  EXPECT_NE(game.screens()->getTop(), screen);
  game.screens()->getTop()->bFinished = 1;
  // With a name written before this close, nothing reopens and the flag drops back to 0.
  std::strcpy(global->profiles.getProfile(2).name, "New");
  game.runFrames(3);
  EXPECT_EQ(game.screens()->getTop(), screen);
  EXPECT_EQ(global->configuration.newPlayerFlag, 0);
}

}  // namespace
