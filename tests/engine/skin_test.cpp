// Skins and quads: shape tests, anchors, origins, quad geometry and texture
// coordinates, and the draw calls a quad issues.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Quad.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/LiveEngine.h"

namespace {

// A headless engine (recording device) with the 256 x 256 simulation as asked.
class SkinTest : public ::testing::Test {
 protected:
  // The simulation flag is cleared after start(), so textures below get surfaces of the asked
  // size. With that, a 64 x 64 texture has texture coordinates in steps of 1/64.
  void SetUp() override {
    engine_.start();
    kez->pKezGraphics->bSimulate256x256TextureHW = 0;
  }
  // The dynamic_cast on a reference throws std::bad_cast if the engine's device is not the
  // recording one. The draw tests read its recorded call list and transforms through this.
  RecordingGraphicsDevice& device() { return dynamic_cast<RecordingGraphicsDevice&>(*kez->pKezGraphics->dxDevice); }
  LiveEngine engine_;
};

// With width and height 2 the half size is 1. The cases show the test accepts -1 <= x < 1 and -1
// <= y < 1: left and bottom edges inside, right and top edges outside.
TEST(Skin, ShapeTestIsHalfOpen) {
  Skin s;
  s.width = 2.0f;
  s.height = 2.0f;
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {{-1.0f, -1.0f, true}, {0.999f, 0.999f, true}, {0.0f, 0.0f, true},  {1.0f, 0.0f, false},
               {0.0f, 1.0f, false},  {-1.001f, 0.0f, false}, {0.0f, -1.001f, false}};
  // Each point has z = 123 and the results follow x and y alone, so the shape test ignores z.
  for (const Case& c : cases) EXPECT_EQ(s.containsPoint(Vector3(c.x, c.y, 123.0f)), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(s.getHalfSize(), Vector3(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(s.skinToLocal(Vector3(1, 2, 3)), Vector3(1, 2, 3));
  EXPECT_EQ(s.localToSkin(Vector3(1, 2, 3)), Vector3(1, 2, 3));
}

// The codes follow a numeric keypad: 1 is bottom-left, 5 is the centre, 9 is top-right. For code 1
// on 64 x 32 the origin is (-64/2, -32/2, 0) = (-32, -16, 0). A valid code also clears the z of 5
// set before it.
TEST(Skin, AnchorCodesFollowTheKeypad) {
  struct Case {
    int32_t code;
    Vector3 origin;
  } cases[] = {{0, {0, 0, 0}},    {1, {-32, -16, 0}}, {2, {0, -16, 0}}, {3, {32, -16, 0}},
               {4, {-32, 0, 0}},  {5, {0, 0, 0}},     {6, {32, 0, 0}},  {7, {-32, 16, 0}},
               {8, {0, 16, 0}},   {9, {32, 16, 0}}};
  for (const Case& c : cases) {
    Skin s;
    s.width = 64.0f;
    s.height = 32.0f;
    s.origin = Vector3(5, 5, 5);
    s.setAnchor(c.code);
    EXPECT_EQ(s.origin, c.origin) << c.code;
  }
  Skin s;
  s.width = 64.0f;
  s.height = 32.0f;
  s.origin = Vector3(5, 6, 7);
  // Codes outside 0..9 leave the whole origin untouched, z included.
  for (int32_t code : {10, -1, 100}) {
    s.setAnchor(code);
    EXPECT_EQ(s.origin, Vector3(5, 6, 7)) << code;
  }
  // A later resize does not move the origin.
  s.setAnchor(1);
  // The anchor is computed once from the size at the time of the call. Changing width afterwards
  // needs another setAnchor to recentre.
  s.width = 10.0f;
  EXPECT_EQ(s.origin, Vector3(-32, -16, 0));
}

TEST(Skin, OriginShiftsTheMatrixUnlessOnlyZIsSet) {
  Skin s;
  Matrix4 m = matrixScaling(2, 2, 2);
  s.origin = Vector3(0, 0, 9);
  // The origin's x and y are both zero here, so the translation row stays zero even though z is 9.
  s.applyOrigin(m);
  EXPECT_EQ(m.m[3][0], 0.0f);
  EXPECT_EQ(m.m[3][2], 0.0f);
  s.origin = Vector3(3, -4, 5);
  s.applyOrigin(m);
  // The shift comes after what the matrix held: (-3, 4, -5) in the scaled space.
  EXPECT_EQ(m.m[3][0], -3.0f);
  EXPECT_EQ(m.m[3][1], 4.0f);
  EXPECT_EQ(m.m[3][2], -5.0f);
  EXPECT_EQ(m.m[0][0], 2.0f);
}

// setPixelRect(0, 0, 32, 16) on the 64 x 64 texture gives uRight = 32/64 = 0.5 and vBottom = 16/64
// = 0.25. The quad is centred with y up: corners at x = +/-16 and y = +/-8.
TEST_F(SkinTest, QuadGeometryAndTextureCoordinates) {
  Texture tex(64, 64, D3DX_SF_A8R8G8B8);
  ASSERT_EQ(tex.skins.size(), 1u);
  auto* whole = dynamic_cast<Quad*>(tex.skins[0]);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->width, 64.0f);
  EXPECT_EQ(whole->height, 64.0f);

  Quad q;
  EXPECT_EQ(q.getClassInfo()->name, "Quad");
  EXPECT_EQ(q.vertices.vertexCount, 4);
  q.texture = &tex;
  q.fitToTexture();  // the default rectangle: the whole texture
  EXPECT_EQ(q.width, 64.0f);
  EXPECT_EQ(q.height, 64.0f);
  q.setPixelRect(0, 0, 32, 16);
  EXPECT_EQ(q.uRight, 0.5f);
  EXPECT_EQ(q.vBottom, 0.25f);
  EXPECT_EQ(q.width, 32.0f);
  EXPECT_EQ(q.height, 16.0f);
  EXPECT_EQ(q.getRectCoords()->right, 32);
  EXPECT_EQ(q.getTexture(), &tex);
  // Top-left, top-right, bottom-left, bottom-right, white, z = 0.
  struct Expect {
    float x, y, u, v;
  } corners[] = {{-16, 8, 0, 0}, {16, 8, 0.5f, 0}, {-16, -8, 0, 0.25f}, {16, -8, 0.5f, 0.25f}};
  for (int i = 0; i < 4; ++i) {
    const Vertex& v = q.vertices.vertexData[i];
    EXPECT_EQ(v.x, corners[i].x) << i;
    EXPECT_EQ(v.y, corners[i].y) << i;
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.u, corners[i].u) << i;
    EXPECT_EQ(v.v, corners[i].v) << i;
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
  }
  // A rectangle given right to left gives a negative width, not a mirrored size.
  q.setPixelRect(32, 16, 0, 0);
  EXPECT_EQ(q.width, -32.0f);
  EXPECT_EQ(q.height, 16.0f);
}

// In tiled mode a 64-texel texture maps one unit to one texel. For build(128, 64), u = (x -
// offset.x) / 64 and v = (-y - offset.y) / 64. Left edge x = -64: u = -1. Top edge y = 32: v =
// -0.5.
TEST_F(SkinTest, TiledQuadRepeatsOneTexelPerUnit) {
  Texture tex(64, 64, D3DX_SF_A8R8G8B8);
  Quad q;
  q.texture = &tex;
  q.bTiled = 1;
  q.build(128.0f, 64.0f);
  EXPECT_EQ(q.vertices.vertexData[0].u, -1.0f);
  EXPECT_EQ(q.vertices.vertexData[1].u, 1.0f);
  EXPECT_EQ(q.vertices.vertexData[0].v, -0.5f);  // the top edge, y = +32
  EXPECT_EQ(q.vertices.vertexData[2].v, 0.5f);
  // Moving the offset and rebuilding scrolls the texture.
  q.tileOffset = Vector3(16.0f, 32.0f, 0.0f);
  q.build(128.0f, 64.0f);
  // With offset (16, 32), the left edge gives u = (-64 - 16) / 64 = -1.25. The bottom-right vertex
  // (y = -32) gives v = (32 - 32) / 64 = 0.
  EXPECT_EQ(q.vertices.vertexData[0].u, -1.25f);
  EXPECT_EQ(q.vertices.vertexData[3].v, 0.0f);
}

// Each EXPECT_EXIT runs its statement in a child process. Exit code 255 and a message containing
// "Statement: texture" mean the texture check failed there.
TEST_F(SkinTest, QuadWithoutTextureCannotBeFitted) {
  Quad q;
  q.build(10.0f, 4.0f);  // a plain size needs no texture
  EXPECT_EQ(q.width, 10.0f);
  EXPECT_EXIT(q.fitToTexture(), ::testing::ExitedWithCode(255), "Statement: texture");
  EXPECT_EXIT(q.setPixelRect(0, 0, 1, 1), ::testing::ExitedWithCode(255), "Statement: texture");
  q.bTiled = 1;
  EXPECT_EXIT(q.build(10.0f, 4.0f), ::testing::ExitedWithCode(255), "Statement: texture");
}

// A 64 x 48 request gets a 256 x 256 surface, but the whole skin keeps the image size. So uRight =
// 64/256 = 0.25 and vBottom = 48/256 = 0.1875.
TEST_F(SkinTest, SimulatedSmallHardwareAsksForExactly256) {
  kez->pKezGraphics->bSimulate256x256TextureHW = 1;
  Texture tex(64, 48, D3DX_SF_A8R8G8B8);
  EXPECT_EQ(tex.realWidth, 256);
  EXPECT_EQ(tex.realHeight, 256);
  EXPECT_EQ(tex.requestedWidth, 64);
  auto* q = dynamic_cast<Quad*>(tex.skins[0]);
  EXPECT_EQ(q->uRight, 0.25f);
  EXPECT_EQ(q->vBottom, 0.1875f);
  EXPECT_EQ(q->width, 64.0f);
  EXPECT_EQ(q->height, 48.0f);
  EXPECT_TRUE(engine_.logHas("Texture::createEmptyTexture():  Requesting texture: 64x48, format D3DX_SF_A8R8G8B8."));
  EXPECT_TRUE(engine_.logHas("Texture::createEmptyTexture():  Note! Texture has been resized to 256x256."));
}

TEST_F(SkinTest, QuadDrawsOneStripAndAnOutlineInDebugMode) {
  Texture tex(16, 16, D3DX_SF_A8R8G8B8);
  Quad q;
  q.texture = &tex;
  q.fitToTexture();
  const std::string vb = " vb" + std::to_string(q.vertices.dxVBuffer->id());
  const std::string tx = "tex" + std::to_string(tex.dxTexture->id());
  // The lambda keeps only texture binds and buffer draws. It also empties the log, so each check
  // sees only the calls made since the previous one.
  auto draws = [&] {
    std::vector<std::string> out;
    for (const std::string& c : device().calls)
      if (c.rfind("drawPrimitiveVB", 0) == 0 || c.rfind("setTexture ", 0) == 0) out.push_back(c);
    device().calls.clear();
    return out;
  };
  device().calls.clear();
  q.draw(nullptr);
  EXPECT_EQ(draws(), (std::vector<std::string>{"setTexture 0 " + tx, "drawPrimitiveVB TRIANGLESTRIP" + vb + " 0 4"}));
  kez->debugLevel = 8;
  // At debug level 8 the quad adds an outline after the normal strip. It unbinds the texture and
  // draws a line strip over the same 4 vertices of the same buffer.
  q.draw(nullptr);
  EXPECT_EQ(draws(), (std::vector<std::string>{"setTexture 0 " + tx, "drawPrimitiveVB TRIANGLESTRIP" + vb + " 0 4",
                                               "setTexture 0 null0", "drawPrimitiveVB LINESTRIP" + vb + " 0 4"}));
  // A quad without texture draws untextured; a plain skin draws nothing.
  kez->debugLevel = 0;
  // drawAt: the origin shift and the position in the world transform, the
  // colour in the mesh, one strip.
  q.setAnchor(1);
  q.drawAt(10.0f, 20.0f, 3.0f, 0x80FFFFFF);
  EXPECT_EQ(draws(), (std::vector<std::string>{"setTexture 0 " + tx, "drawPrimitiveVB TRIANGLESTRIP" + vb + " 0 4"}));
  const Matrix4& world = device().getTransform(D3DTRANSFORMSTATE_WORLD);
  // Anchor 1 on the 16 x 16 quad gives origin (-8, -8). The world translation is position minus
  // origin: 10 + 8 = 18, 20 + 8 = 28, and z stays 3.
  EXPECT_EQ(world.m[3][0], 18.0f);
  EXPECT_EQ(world.m[3][1], 28.0f);
  EXPECT_EQ(world.m[3][2], 3.0f);
  EXPECT_EQ(q.vertices.vertexData[0].color, 0x80FFFFFFu);
  Quad bare;
  // The quad has no texture, so its draw binds null. Only its strip appears, because the plain
  // Skin adds no calls.
  bare.build(10, 10);
  bare.draw(nullptr);
  Skin plain;
  plain.draw(nullptr);
  EXPECT_EQ(draws(), (std::vector<std::string>{
                         "setTexture 0 null0",
                         "drawPrimitiveVB TRIANGLESTRIP vb" + std::to_string(bare.vertices.dxVBuffer->id()) + " 0 4"}));
}

}  // namespace
