// The bent and the tapered strips: their geometry, texture coordinates and
// point transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Quad.h"
#include "engine/Texture.h"
#include "game/weapons/BendQuad.h"
#include "game/weapons/TaperQuad.h"
#include "support/Angles.h"

namespace {


// A texture of a given size without a device behind it.
class SizedTexture : public Texture {
 public:
  // Sets only the pixel size. The quads read it to size themselves: BentBar's 128 x 16 texture
  // gives width 128 and height 16, and a tiled TaperQuad divides x by this width.
  SizedTexture(int32_t w, int32_t h) {
    width = w;
    height = h;
  }
};

// A quad showing the rectangle (l, t, r, b) of `tex`.
struct Frame : Quad {
  // Sets only the texture and its UV rectangle, which copyAppearance then copies into a BendQuad
  // or TaperQuad.
  Frame(Texture* tex, float l, float t, float r, float b) {
    texture = tex;
    uLeft = l;
    vTop = t;
    uRight = r;
    vBottom = b;
  }
};

// A bend quad of `segments` pairs showing the whole 128 x 16 texture.
struct BentBar {
  // Members are built in declaration order, so tex exists before frame points at it and both exist
  // before the body runs. The appearance is copied and segments is set before allocate(), which
  // must size the strip to 2 x segments vertices.
  explicit BentBar(int32_t segments) : tex(128, 16), frame(&tex, 0.0f, 0.0f, 1.0f, 1.0f) {
    quad.copyAppearance(&frame);
    quad.segments = segments;
    quad.allocate();
  }
  SizedTexture tex;
  Frame frame;
  BendQuad quad;
};

}  // namespace

TEST(BendQuad, StartsAsTwoPairsUnbent) {
  BendQuad q;
  EXPECT_EQ(q.segments, 2);
  EXPECT_EQ(q.vertices.vertexCount, 4);
  EXPECT_EQ(q.bend, 0.0f);
  EXPECT_EQ(q.halfWidth, 0.0f);
}

// The cases run in order and share one quad, so each depends on the one before. Bends as small as
// 0.0009 are stored as 0. They rebuild only when the stored value changes: 0.5 twice rebuilds
// once, and -0.0001 after 0.5 rebuilds to 0.
TEST(BendQuad, TinyBendsCountAsNoneAndRebuildNothing) {
  BentBar bar(8);
  Vertex* v = bar.quad.vertices.vertexData;
  v[0].x = 1234.0f;  // a mark that only a rebuild would overwrite
  struct Case {
    float asked, stored;
    bool rebuilt;
  } cases[] = {{0.0005f, 0.0f, false}, {-0.0009f, 0.0f, false}, {0.5f, 0.5f, true}, {0.5f, 0.5f, false},
               {-0.0001f, 0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // The mark is rewritten each case, so a rebuild in one case cannot hide a missing rebuild in
    // the next.
    v[0].x = 1234.0f;
    bar.quad.setBend(c.asked);
    EXPECT_EQ(bar.quad.bend, c.stored);
    EXPECT_EQ(v[0].x != 1234.0f, c.rebuilt);
  }
}

// Five pairs over 128 units are 32 apart, with x going from 64 down to -64 (k = 4). The texture
// runs right to left, so u drops from 1 by 0.25 each pair.
TEST(BendQuad, StraightIsTheRectangleFromRightToLeft) {
  BentBar bar(5);
  const BendQuad& q = bar.quad;
  ASSERT_EQ(q.vertices.vertexCount, 10);
  EXPECT_EQ(q.width, 128.0f);
  EXPECT_EQ(q.height, 16.0f);
  EXPECT_EQ(q.halfWidth, 64.0f);
  EXPECT_EQ(q.halfHeight, 8.0f);
  for (int32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const Vertex& top = q.vertices.vertexData[2 * k];
    const Vertex& bottom = q.vertices.vertexData[2 * k + 1];
    const float x = 64.0f - 32.0f * float(k);
    EXPECT_FLOAT_EQ(top.x, x);
    EXPECT_FLOAT_EQ(bottom.x, x);
    EXPECT_EQ(top.y, 8.0f);
    EXPECT_EQ(bottom.y, -8.0f);
    EXPECT_FLOAT_EQ(top.u, 1.0f - 0.25f * float(k));
    EXPECT_EQ(top.v, 0.0f);
    EXPECT_EQ(bottom.v, 1.0f);
    EXPECT_EQ(top.color, 0xFFFFFFFFu);
  }
}

// Bending by PI turns the 128-unit length into half a circle, so the radius is 128 / PI, about
// 40.74. The -x end is the fixed point, with the circle's centre r above it.
TEST(BendQuad, BentByPiIsAHalfRingOfRadiusWidthOverPi) {
  BentBar bar(9);
  BendQuad& q = bar.quad;
  q.setBend(PI);
  const float r = 128.0f / PI;
  EXPECT_FLOAT_EQ(q.radius, r);
  // Every pair lies on the circles of radius r -+ halfHeight about (-halfWidth, r).
  for (int32_t k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const Vertex& inner = q.vertices.vertexData[2 * k];
    const Vertex& outer = q.vertices.vertexData[2 * k + 1];
    EXPECT_NEAR(std::hypot(inner.x + 64.0f, inner.y - r), r - 8.0f, 1e-3);
    EXPECT_NEAR(std::hypot(outer.x + 64.0f, outer.y - r), r + 8.0f, 1e-3);
  }
  // The first pair at the top of the circle, the middle one at its side,
  // the last where the straight quad ends.
  EXPECT_NEAR(q.vertices.vertexData[0].x, -64.0f, 1e-3);
  // With pair 0 at the top of the circle, the top vertex, which sits on the inner circle, ends at
  // height 2r - 8.
  EXPECT_NEAR(q.vertices.vertexData[0].y, 2.0f * r - 8.0f, 1e-3);
  // Pair 4 of 9 is a quarter turn round, level with the centre at y = r.
  EXPECT_NEAR(q.vertices.vertexData[8].x, -64.0f + r - 8.0f, 1e-3);
  EXPECT_NEAR(q.vertices.vertexData[8].y, r, 1e-3);
  EXPECT_NEAR(q.vertices.vertexData[16].x, -64.0f, 1e-4);
  EXPECT_NEAR(q.vertices.vertexData[16].y, 8.0f, 1e-4);
  EXPECT_NEAR(q.vertices.vertexData[17].x, -64.0f, 1e-4);
  EXPECT_NEAR(q.vertices.vertexData[17].y, -8.0f, 1e-4);
  const Vector3 half = q.getHalfSize();
  EXPECT_EQ(half.x, -64.0f);
  EXPECT_FLOAT_EQ(half.y, 2.0f * 128.0f / PI + 8.0f);
}

// Mapping to the bent frame and back must return each point within 2e-3. With no bend the forward
// map must be exact.
TEST(BendQuad, PointsGoToTheBentFrameAndBack) {
  const float bends[] = {0.0f, 0.7f, PI, -1.3f, -PI};
  const Vector3 points[] = {{0, 0, 0}, {64, 8, 0}, {-64, -8, 0}, {30, -5, 0}, {-20, 3, 0}};
  for (float b : bends) {
    BentBar bar(8);
    bar.quad.setBend(b);
    for (const Vector3& p : points) {
      SCOPED_TRACE(testing::Message() << "bend " << b << " at " << p.x << "," << p.y);
      const Vector3 bent = bar.quad.skinToLocal(p);
      const Vector3 back = bar.quad.localToSkin(bent);
      EXPECT_NEAR(back.x, p.x, 2e-3);
      EXPECT_NEAR(back.y, p.y, 2e-3);
      if (b == 0.0f) {
        EXPECT_EQ(bent, p);
      }
    }
  }
  // Bent, the -x end stays where it was; the +x end follows the strip's first pair.
  BentBar bar(8);
  bar.quad.setBend(1.0f);
  const Vector3 end = bar.quad.skinToLocal(Vector3(-64, 8, 0));
  EXPECT_NEAR(end.x, -64.0f, 1e-4);
  EXPECT_NEAR(end.y, 8.0f, 1e-4);
  const Vector3 head = bar.quad.skinToLocal(Vector3(64, 8, 0));
  EXPECT_NEAR(head.x, bar.quad.vertices.vertexData[0].x, 1e-3);
  EXPECT_NEAR(head.y, bar.quad.vertices.vertexData[0].y, 1e-3);
}

// The strip has 8 pairs, 70 / 7 = 10 apart. Each half-height follows a sine between the end and
// middle widths. For 4 / 20 at k = 3 (t = 3/7), the half-height is 2 + sin(3PI/7) x 8, about 9.8.
TEST(TaperQuad, EqualWidthsMakeARectangleAndTheMiddleSwells) {
  struct Case {
    float endWidth, middleWidth;
  } cases[] = {{10.0f, 10.0f}, {4.0f, 20.0f}, {20.0f, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.endWidth << " / " << c.middleWidth);
    TaperQuad q;
    ASSERT_EQ(q.vertices.vertexCount, 16);
    q.setShape(70.0f, c.endWidth, c.middleWidth);
    EXPECT_EQ(q.width, 70.0f);
    EXPECT_EQ(q.height, std::max(c.endWidth, c.middleWidth));
    for (int32_t k = 0; k < 8; ++k) {
      const float t = float(k) / 7.0f;
      const Vertex& top = q.vertices.vertexData[2 * k];
      const Vertex& bottom = q.vertices.vertexData[2 * k + 1];
      EXPECT_FLOAT_EQ(top.x, 35.0f - 70.0f * t);
      EXPECT_EQ(bottom.x, top.x);
      const float h = c.endWidth / 2 + std::sin(t * PI) * (c.middleWidth / 2 - c.endWidth / 2);
      EXPECT_NEAR(top.y, h, 1e-5);
      EXPECT_EQ(bottom.y, -top.y);
      if (c.endWidth == c.middleWidth) {
        EXPECT_EQ(top.y, 5.0f);
      }
      // The texture runs once, right to left.
      EXPECT_FLOAT_EQ(top.u, 1.0f - t);
    }
    // At the ends sin(0) and sin(PI) are about 0, so the half-height returns to endWidth / 2
    // there. NEAR allows for float rounding of sin(PI).
    EXPECT_NEAR(q.vertices.vertexData[0].y, c.endWidth / 2, 1e-5);
    EXPECT_NEAR(q.vertices.vertexData[14].y, c.endWidth / 2, 1e-5);
  }
}

// The v values come from the frame as soon as the appearance is copied, before any shape is set.
// Tiled, u becomes (x - tileOffset.x) / texture width. For pair 0 that is (70 - 10) / 32 = 1.875,
// and the pairs are 140 / 7 = 20 apart.
TEST(TaperQuad, TiledRepeatsOneTexelPerUnitFromTheOffset) {
  SizedTexture tex(32, 16);
  Frame frame(&tex, 0.0f, 0.25f, 1.0f, 0.75f);
  TaperQuad q;
  q.copyAppearance(&frame);
  for (int32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(q.vertices.vertexData[2 * k].v, 0.25f);
    EXPECT_EQ(q.vertices.vertexData[2 * k + 1].v, 0.75f);
    EXPECT_EQ(q.vertices.vertexData[2 * k + 1].color, 0xFFFFFFFFu);
  }
  q.bTiled = 1;
  q.tileOffset = Vector3(10.0f, 0.0f, 0.0f);
  q.setShape(140.0f, 6.0f, 12.0f);
  for (int32_t k = 0; k < 8; ++k) {
    const float x = 70.0f - 20.0f * float(k);
    EXPECT_FLOAT_EQ(q.vertices.vertexData[2 * k].u, (x - 10.0f) / 32.0f);
    EXPECT_FLOAT_EQ(q.vertices.vertexData[2 * k + 1].u, (x - 10.0f) / 32.0f);
  }
}
