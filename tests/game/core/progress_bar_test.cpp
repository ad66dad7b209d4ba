// The progress bar on the loading screen's sheet: the fill's width for values
// in and out of range, a bar without background, and the fill following the
// bar's moves, scale and colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Kez.h"
#include "engine/KezMath.h"
#include "engine/Quad.h"
#include "engine/ResourceManager.h"
#include "engine/Texture.h"
#include "game/core/ProgressBar.h"
#include "support/GameHarness.h"

namespace {

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.start();
    sheet = dynamic_cast<Texture*>(kez->resourceManager->find("progressBar"));
    ASSERT_NE(sheet, nullptr);
    // SetUp treats skin 1 of the sheet as the full fill frame and skin 0 as the background; the
    // tests check fill widths against this full width.
    fillWidth = sheet->skins[1]->width;
  }
  // The world x of the fill's left and right edges.
  static std::pair<float, float> fillEdges(ProgressBar& bar) {
    // The fill quad is centred on its own origin, so its edges lie half its current width either
    // side once mapped through the fill's world matrix.
    const Skin* q = bar.fill.image;
    Vector3 left, right;
    transformCoord(left, Vector3(-q->width / 2.0f, 0.0f, 0.0f), bar.fill.worldMatrix);
    transformCoord(right, Vector3(q->width / 2.0f, 0.0f, 0.0f), bar.fill.worldMatrix);
    return {left.x, right.x};
  }
  GameHarness game;
  Texture* sheet = nullptr;
  float fillWidth = 0.0f;
};

}  // namespace

TEST_F(ProgressBarTest, FillWidthFollowsTheValueClampedAndTheValueIsKept) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value, fraction;
  } cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
  ProgressBar bar(sheet, 0, 1);
  EXPECT_EQ(bar.value, 0.0f);
  EXPECT_EQ(bar.image, sheet->skins[0]);
  const auto* frame = static_cast<const Quad*>(sheet->skins[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bar.setValue(c.value);
    // NaN never equals itself, so EXPECT_EQ cannot check it and isnan is used instead.
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(bar.value));
    else EXPECT_EQ(bar.value, c.value);
    const auto* fill = static_cast<const Quad*>(bar.fill.image);
    EXPECT_FLOAT_EQ(fill->width, fillWidth * c.fraction);
    EXPECT_FLOAT_EQ(fill->uLeft, frame->uLeft);
    // Only the right texture edge moves. With uLeft 0.1, uRight 0.5 and fraction 0.25, uRight
    // becomes 0.1 + 0.4 × 0.25 = 0.2.
    EXPECT_FLOAT_EQ(fill->uRight, frame->uLeft + (frame->uRight - frame->uLeft) * c.fraction);
    EXPECT_FLOAT_EQ(fill->vTop, frame->vTop);
    EXPECT_FLOAT_EQ(fill->vBottom, frame->vBottom);
    // The fill always starts at the left edge of the centred fill frame.
    auto [left, right] = fillEdges(bar);
    EXPECT_NEAR(left, -fillWidth / 2.0f, 1e-3);
    // For a fill width of 200 and a fraction of 0.25, the edges are at -100 and -50.
    EXPECT_NEAR(right, -fillWidth / 2.0f + fillWidth * c.fraction, 1e-3);
  }
}

TEST_F(ProgressBarTest, WithoutBackgroundOnlyTheFillIsDrawn) {
  // A background index of -1 leaves the bar with no image.
  ProgressBar bar(sheet, -1, 1);
  EXPECT_EQ(bar.image, nullptr);
  bar.setValue(1.0f);
  auto [left, right] = fillEdges(bar);
  EXPECT_NEAR(left, -fillWidth / 2.0f, 1e-3);
  EXPECT_NEAR(right, fillWidth / 2.0f, 1e-3);
}

TEST_F(ProgressBarTest, FillFollowsTheBarsMovesScaleAndColour) {
  ProgressBar bar(sheet, 0, 1);
  bar.setValue(0.5f);
  bar.setPosition(100.0f, 50.0f, 0.0f);
  auto [left, right] = fillEdges(bar);
  EXPECT_NEAR(left, 100.0f - fillWidth / 2.0f, 1e-3);
  EXPECT_NEAR(right, 100.0f, 1e-3);
  bar.setScale(2.0f, 1.0f, 1.0f);
  std::tie(left, right) = fillEdges(bar);
  // An x scale of 2 doubles distances from the bar's centre at 100, so the left edge moves from
  // 100 - w/2 to 100 - w and the right edge stays at 100.
  EXPECT_NEAR(left, 100.0f - fillWidth, 1e-3);
  EXPECT_NEAR(right, 100.0f, 1e-3);
  Vector3 centre;
  transformCoord(centre, Vector3(0.0f, 0.0f, 0.0f), bar.fill.worldMatrix);
  EXPECT_NEAR(centre.y, 50.0f, 1e-3);

  bar.colour = 0x80FF8040;
  // Rendering the bar copies its colour onto the fill.
  bar.render();
  EXPECT_EQ(bar.fill.colour, 0x80FF8040u);
  bar.bHidden = 1;
  bar.colour = 0xFFFFFFFF;
  bar.render();
  EXPECT_EQ(bar.fill.colour, 0x80FF8040u) << "a hidden bar draws nothing";
}
