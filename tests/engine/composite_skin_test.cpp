// Nine-slice panels and tapering strips: vertex layout, texture coordinates,
// corner cells that keep their texel size, and the draw calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/BoxSkin.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Quad.h"
#include "engine/QuadStrip.h"
#include "engine/Renderable.h"
#include "engine/Texture.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/LiveEngine.h"
#include "support/RecordedDraws.h"

namespace {

// Returns the draw calls recorded since the last take and empties the record, so the tests call it
// once before drawing to throw away earlier calls. The reference dynamic_cast throws std::bad_cast
// if the device is not a recording one.
std::vector<std::string> drawCalls() {
  return takeDrawCalls(dynamic_cast<RecordingGraphicsDevice&>(*kez->pKezGraphics->dxDevice));
}

// A running engine without a display and a 64 x 64 texture (the surface as
// asked, not the simulated 256 x 256 one).
class CompositeSkinTest : public ::testing::Test {
 protected:
  // Turning off the 256 x 256 simulation before the texture is made keeps its width at 64, which
  // every expected coordinate divides by. The ASSERT stops the test if the width differs.
  void SetUp() override {
    engine.start();
    kez->pKezGraphics->bSimulate256x256TextureHW = 0;
    texture = std::make_unique<Texture>(64, 64, D3DX_SF_A8R8G8B8);
    ASSERT_EQ(texture->width, 64);
  }
  // Releases the texture in TearDown, before the fixture's members, the engine among them, are
  // destroyed.
  void TearDown() override { texture.reset(); }
  LiveEngine engine;
  std::unique_ptr<Texture> texture;
};
class BoxSkinTest : public CompositeSkinTest {};
class QuadStripTest : public CompositeSkinTest {};

TEST_F(BoxSkinTest, CornersKeepTheirTexelSizeAtAnyPanelSize) {
  Quad frame;
  frame.texture = texture.get();
  // Texture coordinates run from 8/64 to 58/64 across and from 4/64 to 44/64 down.
  frame.setPixelRect(8, 4, 58, 44);  // a 50 x 40 frame
  struct Case {
    int32_t borders[4];
    float w, h;
  } cases[] = {
      {{25, 20, 25, 0}, 200, 100}, {{25, 20, 25, 20}, 500, 40}, {{10, 8, 12, 6}, 50, 40},
      {{10, 8, 12, 6}, 31, 300},   {{0, 0, 0, 0}, 80, 80},      {{10, 8, 12, 6}, 100, 0},
  };
  for (const Case& c : cases) {
    const int32_t l = c.borders[0], t = c.borders[1], r = c.borders[2], b = c.borders[3];
    SCOPED_TRACE(testing::Message() << "borders " << l << "," << t << "," << r << "," << b << " size " << c.w << "x"
                                    << c.h);
    BoxSkin box(&frame);
    // 24 vertices: 3 bands, each with 4 columns of 2 vertices.
    EXPECT_EQ(box.vertices.vertexCount, 24);
    box.setBorders(l, t, r, b);
    // Fitted to the source: 50 x 40.
    EXPECT_EQ(box.width, 50.0f);
    EXPECT_EQ(box.height, 40.0f);
    EXPECT_FLOAT_EQ(box.innerUV[0], float(8 + l) / 64);
    EXPECT_FLOAT_EQ(box.innerUV[1], float(4 + t) / 64);
    EXPECT_FLOAT_EQ(box.innerUV[2], float(58 - r) / 64);
    EXPECT_FLOAT_EQ(box.innerUV[3], float(44 - b) / 64);
    box.build(c.w, c.h);
    const float h = c.h > 0 ? c.h : 40.0f;  // no height: the source's
    EXPECT_EQ(box.height, h);
    // With borders 10, 8, 12, 6 and a width of 50, the column edges are -25, -15, 13 and 25. Only
    // the middle cell stretches.
    const float xs[4] = {-c.w / 2, -c.w / 2 + float(l), c.w / 2 - float(r), c.w / 2};
    const float ys[4] = {h / 2, h / 2 - float(t), -h / 2 + float(b), -h / 2};
    const float us[4] = {8.0f / 64, float(8 + l) / 64, float(58 - r) / 64, 58.0f / 64};
    const float vs[4] = {4.0f / 64, float(4 + t) / 64, float(44 - b) / 64, 44.0f / 64};
    for (int band = 0; band < 3; ++band)
      for (int column = 0; column < 4; ++column)
        for (int side = 0; side < 2; ++side) {
          // Each band is an 8-vertex strip of column pairs, upper vertex first. A band's lower row
          // shares its y and v with the next band's upper row, hence ys[band + side]. For example,
          // band 1, column 2, lower side is vertex 13.
          const Vertex& v = box.vertices.vertexData[8 * band + 2 * column + side];
          SCOPED_TRACE(testing::Message() << "band " << band << " column " << column << " side " << side);
          EXPECT_FLOAT_EQ(v.x, xs[column]);
          EXPECT_FLOAT_EQ(v.y, ys[band + side]);
          EXPECT_FLOAT_EQ(v.u, us[column]);
          EXPECT_FLOAT_EQ(v.v, vs[band + side]);
          EXPECT_EQ(v.z, 0.0f);
          EXPECT_EQ(v.color, 0xFFFFFFFFu);
        }
    // Corner cells: one unit per texel in both directions, whatever the panel size.
    const Vertex* top = box.vertices.vertexData;
    for (int column : {0, 2}) {
      // Columns 0 and 2 start the left and right corner cells. With l = 10, the width is 10 units
      // and the span is (18 - 8) / 64 * 64 = 10 texels.
      float units = top[2 * (column + 1)].x - top[2 * column].x;
      float texels = (top[2 * (column + 1)].u - top[2 * column].u) * 64;
      EXPECT_FLOAT_EQ(units, texels);
    }
    const Vertex* bottom = box.vertices.vertexData + 16;
    // The height of the top border cell, then of the bottom one, each checked against its texel
    // span.
    EXPECT_FLOAT_EQ(top[0].y - top[1].y, (top[1].v - top[0].v) * 64);
    EXPECT_FLOAT_EQ(bottom[0].y - bottom[1].y, (bottom[1].v - bottom[0].v) * 64);
  }
}

TEST_F(BoxSkinTest, DrawsOneBandWithoutTopAndBottomBordersElseThree) {
  Quad frame;
  frame.texture = texture.get();
  frame.setPixelRect(0, 0, 64, 64);
  BoxSkin box(&frame);
  // A BoxSkin reports the Skin class record, not a record of its own.
  EXPECT_EQ(box.getClassInfo(), &Skin::classInfo);
  Renderable panel;
  panel.colour = 0x80FF0000;
  panel.setImage(&box);
  // With no top or bottom border only the middle band is drawn: 8 vertices starting at vertex 8.
  box.setBorders(25, 0, 25, 0);
  box.build(200, 30);
  drawCalls();
  box.draw(&panel);
  EXPECT_EQ(drawCalls(), std::vector<std::string>{"drawPrimitiveVB TRIANGLESTRIP 8 8"});
  // Drawing writes the Renderable's colour into the vertices.
  EXPECT_EQ(box.vertices.vertexData[0].color, 0x80FF0000u);  // the Renderable's colour
  box.setBorders(25, 20, 25, 20);
  box.build(200, 100);
  // At this debug level each band's strip is followed by a line strip over the same vertices. The
  // level is reset afterwards so that later tests draw normally.
  kez->debugLevel = 8;
  box.draw(&panel);
  EXPECT_EQ(drawCalls(), (std::vector<std::string>{
                             "drawPrimitiveVB TRIANGLESTRIP 0 8", "drawPrimitiveVB LINESTRIP 0 8",
                             "drawPrimitiveVB TRIANGLESTRIP 8 8", "drawPrimitiveVB LINESTRIP 8 8",
                             "drawPrimitiveVB TRIANGLESTRIP 16 8", "drawPrimitiveVB LINESTRIP 16 8"}));
  kez->debugLevel = 0;
}

TEST_F(QuadStripTest, WidthsTaperLinearlyAlongTheStrip) {
  Quad source;
  source.texture = texture.get();
  source.setPixelRect(16, 8, 48, 24);  // u 0.25..0.75, v 0.125..0.375
  struct Case {
    float length, startWidth, endWidth;
  } cases[] = {{1000, 8, 8}, {100, 20, 4}, {100, 4, 20}, {70, 0, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "build(" << c.length << ", " << c.startWidth << ", " << c.endWidth << ")");
    QuadStrip strip;
    EXPECT_EQ(strip.getClassInfo(), &Quad::classInfo);
    ASSERT_EQ(strip.vertices.vertexCount, 16);
    strip.copyAppearance(&source);
    EXPECT_EQ(strip.texture, texture.get());
    // Builds 8 cross-sections. Section 0 is at x = length / 2 and section 7 at x = -length / 2.
    strip.build(c.length, c.startWidth, c.endWidth);
    EXPECT_EQ(strip.width, c.length);
    // The strip's height is the larger of its two widths.
    EXPECT_EQ(strip.height, std::max(c.startWidth, c.endWidth));
    for (int k = 0; k < 8; ++k) {
      const Vertex& upper = strip.vertices.vertexData[2 * k];
      const Vertex& lower = strip.vertices.vertexData[2 * k + 1];
      const float t = float(k) / 7;
      // Cross-section 0 at the right end (end width), 7 at the left end (start width).
      EXPECT_NEAR(upper.x, c.length / 2 - c.length * t, 1e-3) << k;
      EXPECT_EQ(lower.x, upper.x);
      // For build(100, 20, 4), section 0 is 4 wide and section 7 is 20 wide, so the half-height
      // runs from 2 to 10.
      EXPECT_NEAR(upper.y - lower.y, c.endWidth + (c.startWidth - c.endWidth) * t, 1e-4) << k;
      EXPECT_EQ(upper.y, -lower.y);
      // u runs from the source's right edge, 0.75, down to its left edge, 0.25, while v stays on
      // the source's top and bottom edges.
      EXPECT_NEAR(upper.u, 0.75f - 0.5f * t, 1e-6) << k;
      EXPECT_EQ(lower.u, upper.u);
      EXPECT_FLOAT_EQ(upper.v, 0.125f);
      EXPECT_FLOAT_EQ(lower.v, 0.375f);
      EXPECT_EQ(upper.color, 0xFFFFFFFFu);
      EXPECT_EQ(lower.color, 0xFFFFFFFFu);
    }
  }
  // The ends of the cases worked through by hand.
  QuadStrip strip;
  strip.copyAppearance(&source);
  strip.build(100, 20, 4);
  EXPECT_EQ(strip.vertices.vertexData[0].x, 50.0f);
  EXPECT_EQ(strip.vertices.vertexData[0].y, 2.0f);
  EXPECT_EQ(strip.vertices.vertexData[14].x, -50.0f);
  EXPECT_EQ(strip.vertices.vertexData[14].y, 10.0f);
}

TEST_F(QuadStripTest, TiledAlongTheStripAndDrawnAsOneStrip) {
  Quad source;
  source.texture = texture.get();
  // The source covers the whole 64 x 64 texture.
  source.fitToTexture();
  QuadStrip beam;
  beam.copyAppearance(&source);
  // When tiled, u follows x in texels less the tile offset. At section 0, (350 - 10) / 64 =
  // 5.3125.
  beam.bTiled = 1;
  beam.tileOffset.x = 10;
  beam.build(700, 6, 6);
  for (int k = 0; k < 8; ++k) {
    const float x = 350 - 100 * float(k);
    EXPECT_NEAR(beam.vertices.vertexData[2 * k].u, (x - 10) / 64, 1e-5) << k;
  }
  // Scrolling: move the offset and build again.
  beam.tileOffset.x = 42;
  beam.build(700, 6, 6);
  EXPECT_FLOAT_EQ(beam.vertices.vertexData[0].u, (350.0f - 42) / 64);
  Renderable r;
  r.setImage(&beam);
  drawCalls();
  r.draw();
  // All 16 vertices are drawn as a single strip.
  EXPECT_EQ(drawCalls(), std::vector<std::string>{"drawPrimitiveVB TRIANGLESTRIP 0 16"});
}

// Building from a source without a texture stops with a clear message instead of a crash.
TEST(CompositeSkinDeathTest, MissingTexturesAreFatal) {
  Quad bare;
  BoxSkin box(&bare);
  // setBorders asserts on a source without a texture. The process exits with code 255 and prints
  // the failed statement.
  EXPECT_EXIT(box.setBorders(1, 1, 1, 1), ::testing::ExitedWithCode(255), "Statement: source && source->getTexture()");
  BoxSkin orphan(nullptr);
  // Building with a null source asserts in the same way.
  EXPECT_EXIT(orphan.build(10, 10), ::testing::ExitedWithCode(255), "Statement: source");
  QuadStrip strip;
  strip.bTiled = 1;
  // A tiled strip with no texture fails its texture assertion when it is built.
  EXPECT_EXIT(strip.build(100, 4, 4), ::testing::ExitedWithCode(255), "Statement: texture");
}

}  // namespace
