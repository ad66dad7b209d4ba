#include "game/widgets/MousePointer.h"

#include "support/MenuTestKit.h"
#include "engine/Texture.h"
#include "engine/ResourceManager.h"

namespace {

class MousePointerTest : public MenuTest {
 protected:
  MousePointer* pointer() { return dynamic_cast<MousePointer*>(game.screens()->mousePointer); }
  int32_t frameShown() {
    MousePointer* p = pointer();
    for (size_t i = 0; i < p->sprite->skins.size(); ++i)
      if (p->sprite->skins[i] == p->image) return int32_t(i);
    return -1;
  }
};

TEST_F(MousePointerTest, TheStackGetsThePointerWhoseFramesFollowAHeldButton) {
  ASSERT_NE(pointer(), nullptr);
  ASSERT_EQ(pointer()->sprite->skins.size(), 4u);
  pointAt(-120, 45);
  game.runFrames(1);
  EXPECT_EQ(*pointer()->getPosition(), Vector3(-120, 45, 0));
  EXPECT_EQ(frameShown(), 0);

  // Held: 8 per second, so frame trunc(3 x press) at 0.015 s a frame.
  int down = game.frame();
  game.mouseButton(down, 1, true);
  std::vector<int32_t> frames;
  for (int i = 0; i < 10; ++i) {
    game.runFrames(1);
    frames.push_back(frameShown());
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3}));
  EXPECT_FLOAT_EQ(pointer()->press, 1.0f);
  std::string held = shotNext("pointer.bmp");
  game.runFrames(1);
  // The arrow's tip is the point that follows the mouse: the arrow lies below
  // and right of it, nothing lies left of or above it.
  Picture picture(held);
  ASSERT_TRUE(picture.ok);
  EXPECT_NE(picture.at(-120 + 3, 45 - 8), 0xFF000000u);
  EXPECT_EQ(picture.at(-120 - 4, 45 - 8), 0xFF000000u);
  EXPECT_EQ(picture.at(-120 + 3, 45 + 4), 0xFF000000u);
  // Released: back through the frames at the same rate.
  game.mouseButton(game.frame(), 1, false);
  game.runFrames(4);
  EXPECT_EQ(frameShown(), 1);
  game.runFrames(5);
  EXPECT_EQ(frameShown(), 0);
  EXPECT_FLOAT_EQ(pointer()->press, 0.0f);
}

}  // namespace
