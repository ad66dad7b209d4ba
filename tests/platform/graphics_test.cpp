// The drawing device on OpenGL (offscreen) and its recording twin, the easing
// and math helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/KezMath.h"
#include "platform/GLGraphicsDevice.h"
#include "platform/PlatformWindow.h"
#include "platform/RecordingGraphicsDevice.h"

namespace {

// ---------------------------------------------------------------- easing and math

TEST(Easing, ModesAtEndsAndMidpoints) {
  struct Case {
    int32_t mode;
    float t;
    float f;
  } cases[] = {
      {0, -1.0f, 0.0f}, {0, 0.0f, 0.0f},  {0, 0.5f, 0.5f},   {0, 1.0f, 1.0f},   {0, 2.0f, 1.0f},
      {1, 0.0f, 0.0f},  {1, 0.5f, 0.25f}, {1, 1.0f, 1.0f},   {2, 0.0f, 0.0f},   {2, 0.5f, 0.75f},
      {2, 1.0f, 1.0f},  {3, 0.0f, 0.0f},  {3, 1.0f, 1.0f},   {3, 0.5f, 0.70710677f},
      {4, 0.0f, 0.0f},  {4, 1.0f, 1.0f},  {4, 0.5f, 0.29289323f},
      {5, 0.0f, 0.0f},  {5, 0.5f, 0.5f},  {5, 1.0f, 1.0f},   {6, 0.0f, 0.0f},   {6, 0.5f, 1.0f},
      {6, 1.0f, 0.0f},  {7, 0.0f, 0.0f},  {7, 0.25f, 0.5f},  {7, 0.5f, 1.0f},   {7, 0.75f, 0.5f},
      {7, 1.0f, 0.0f},  {8, 0.0f, 0.0f},  {8, 0.25f, 0.75f}, {8, 0.5f, 1.0f},   {8, 0.75f, 0.75f},
      {8, 1.0f, 0.0f},
  };
  const Vector3 a(10.0f, -20.0f, 4.0f), b(110.0f, 180.0f, 4.0f);
  for (const Case& c : cases) {
    Vector3 r;
    interpolateVector(r, a, b, c.t, c.mode);
    // Single-precision constants: sine modes reach their ends within float rounding.
    EXPECT_NEAR(r.x, 10.0f + 100.0f * c.f, 2e-5f * 200) << "mode " << c.mode << " t " << c.t;
    EXPECT_NEAR(r.y, -20.0f + 200.0f * c.f, 2e-5f * 200) << "mode " << c.mode << " t " << c.t;
    EXPECT_EQ(r.z, 4.0f);
  }
  // Exact where the operations are exact.
  Vector3 r;
  EXPECT_EQ(interpolateVector(r, a, b, 0.25f, 7), Vector3(60.0f, 80.0f, 4.0f));
  EXPECT_EQ(interpolateVector(r, a, b, -1.0f, 0), a);
  EXPECT_EQ(interpolateVector(r, a, b, 2.0f, 0), b);
}

TEST(Easing, UnknownModeWritesNothingAndOutputMayAliasInput) {
  Vector3 r(7.0f, 8.0f, 9.0f);
  for (int32_t mode : {9, -1, 100}) {
    interpolateVector(r, Vector3(), Vector3(1, 1, 1), 0.5f, mode);
    EXPECT_EQ(r, Vector3(7.0f, 8.0f, 9.0f)) << mode;
  }
  Vector3 p(0.0f, 0.0f, 0.0f);
  interpolateVector(p, p, Vector3(10.0f, 20.0f, 30.0f), 0.5f, 0);
  EXPECT_EQ(p, Vector3(5.0f, 10.0f, 15.0f));
}

TEST(MathHelpers, CurveColourRemapTransform) {
  Vector3 r;
  const Vector3 p0(0, 0, 0), p1(100, 50, 0), zero;
  EXPECT_EQ(interpolateCurve(r, p0, zero, p1, zero, 0.0f), p0);
  EXPECT_EQ(interpolateCurve(r, p0, zero, p1, zero, 1.0f), p1);
  interpolateCurve(r, p0, zero, p1, zero, 0.5f);
  EXPECT_FLOAT_EQ(r.x, 50.0f);
  EXPECT_FLOAT_EQ(r.y, 25.0f);
  // Straight line without tangents, but slow at both ends.
  interpolateCurve(r, p0, zero, p1, zero, 0.1f);
  EXPECT_LT(r.x, 10.0f);
  EXPECT_FLOAT_EQ(r.y * 2.0f, r.x);
  // Tangents are whole offsets to the inner control points.
  interpolateCurve(r, p0, Vector3(0, 80, 0), p1, Vector3(0, -80, 0), 0.5f);
  EXPECT_FLOAT_EQ(r.y, 25.0f + 0.75f * 80.0f);

  uint32_t c = 0;
  EXPECT_EQ(interpolateColor(c, 0xFF000000, 0xFFFFFFFF, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(c, 0xFF7F7F7Fu);
  EXPECT_EQ(interpolateColor(c, 0x12345678, 0xFFFFFFFF, 0.0f), 0x12345678u);
  EXPECT_EQ(interpolateColor(c, 0x00FF0080, 0xFF00FF80, 1.0f), 0xFF00FF80u);
  EXPECT_EQ(interpolateColor(c, 0x00000000, 0xFFFFFFFF, 3.0f), 0xFFFFFFFFu);  // held, never wraps
  EXPECT_EQ(interpolateColor(c, 0x80808080, 0xFFFFFFFF, -3.0f), 0x00000000u);

  struct Remap {
    float a, b, v, expected;
  } lerps[] = {{2, 4, 3, 0.5f}, {2, 4, 5, 1.0f}, {4, 2, 3, 0.5f}, {2, 4, 1, 0.0f}, {3, 3, 3, 0.0f}};
  for (const Remap& l : lerps) EXPECT_EQ(inverseLerpClamped(l.a, l.b, l.v), l.expected) << l.a << " " << l.b;
  EXPECT_FLOAT_EQ(remapClamped(-0.25f, 0.25f, 0.0f, 11.0f, 0.0f), -0.25f);
  EXPECT_FLOAT_EQ(remapClamped(-0.25f, 0.25f, 0.0f, 11.0f, 5.5f), 0.0f);
  EXPECT_FLOAT_EQ(remapClamped(-0.25f, 0.25f, 0.0f, 11.0f, 20.0f), 0.25f);

  Matrix4 m = matrixMultiply(matrixRotationZ(1.5707964f), matrixTranslation(10, 20, 30));
  transformCoord(r, Vector3(1, 0, 0), m);
  EXPECT_NEAR(r.x, 10.0f, 1e-6f);
  EXPECT_NEAR(r.y, 21.0f, 1e-6f);
  EXPECT_NEAR(r.z, 30.0f, 1e-6f);
  // A projection divides by w.
  Matrix4 p = matrixPerspectiveLH(2.0f, 1.5f, 1.0f, 1048576.0f);
  transformCoord(r, Vector3(400, 300, 400), p);
  EXPECT_FLOAT_EQ(r.x, 1.0f);
  EXPECT_FLOAT_EQ(r.y, 1.0f);
  Matrix4 inv;
  ASSERT_TRUE(matrixInverse(inv, m));
  transformCoord(r, Vector3(10, 21, 30), inv);
  EXPECT_NEAR(r.x, 1.0f, 1e-5f);
  EXPECT_NEAR(r.y, 0.0f, 1e-5f);
  EXPECT_FALSE(matrixInverse(inv, matrixScaling(1, 0, 1)));
}

// ---------------------------------------------------------------- drawing

// The fixed states, view and projection the engine draws with: blending source
// alpha / inverse source alpha, alpha test >= 1, no culling, texture x diffuse,
// a camera W/2 in front of the plane z = 0 that thus shows W x H units.
void setEngineStates(GraphicsDevice& d, float texelX = 0.0f, float texelY = 0.0f) {
  d.setTransform(D3DTRANSFORMSTATE_PROJECTION, matrixPerspectiveLH(2.0f, 2.0f * 0.75f, 1.0f, 1048576.0f));
  d.setRenderState(D3DRENDERSTATE_LIGHTING, 0);
  d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  d.setRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  d.setRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d.setRenderState(D3DRENDERSTATE_ALPHAREF, 1);
  d.setRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
  d.setRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d.setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  d.setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d.setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d.setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d.setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d.setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d.setTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d.setTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  d.setTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  Vector3 eye(0.0f + texelX, 0.0f + texelY, -400.0f), at(0.0f + texelX, 0.0f + texelY, 0.0f);
  d.setTransform(D3DTRANSFORMSTATE_VIEW, matrixLookAtLH(eye, at, Vector3(0, 1, 0)));
  d.setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
}

// A rectangle x0..x1, y0..y1 (world units, y up) as a 4-vertex strip, one colour
// per corner in the order top-left, top-right, bottom-left, bottom-right.
void writeQuad(DeviceVertexBuffer& vb, float x0, float y0, float x1, float y1, const uint32_t colours[4]) {
  Vertex* v = nullptr;
  ASSERT_TRUE(vb.lock(v));
  v[0] = {x0, y1, 0.0f, colours[0], 0.0f, 0.0f};
  v[1] = {x1, y1, 0.0f, colours[1], 1.0f, 0.0f};
  v[2] = {x0, y0, 0.0f, colours[2], 0.0f, 1.0f};
  v[3] = {x1, y0, 0.0f, colours[3], 1.0f, 1.0f};
  vb.unlock();
}

void fillTexture(DeviceTexture& t, const std::vector<uint32_t>& argb, int w, int h) {
  LockedRect r;
  ASSERT_TRUE(t.lock(r));
  ASSERT_EQ(r.format.rgbBitCount, 32u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(r.bits + y * r.pitch)[x] = argb[size_t(y * w + x)];
  t.unlock();
}

class GLDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_.reset(PlatformWindow::create("gl test", error));
    ASSERT_TRUE(window_) << error;
    ASSERT_TRUE(window_->createGLContext(false, error)) << error;
    device_.reset(GLGraphicsDevice::create(window_->sdlWindow(), 800, 600, 32, error));
    ASSERT_TRUE(device_) << error;
    setEngineStates(*device_);
  }
  void TearDown() override {
    device_.reset();
    window_.reset();
  }
  // The back buffer as ARGB words, top row first (alpha 255: no alpha channel).
  std::vector<uint32_t> snapshot() {
    LockedRect r;
    EXPECT_TRUE(device_->lockBackBuffer(r));
    std::vector<uint32_t> out(size_t(r.width) * size_t(r.height));
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        out[size_t(y * r.width + x)] = reinterpret_cast<const uint32_t*>(r.bits + y * r.pitch)[x] | 0xFF000000u;
    device_->unlockBackBuffer();
    width_ = r.width;
    return out;
  }
  uint32_t pixel(int x, int y) { return snapshot()[size_t(y * width_ + x)]; }
  int width_ = 0;
  std::unique_ptr<PlatformWindow> window_;
  std::unique_ptr<GraphicsDevice> device_;
};

uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }
void expectNear(uint32_t actual, uint32_t expected, int tolerance, const char* what) {
  for (int s : {16, 8, 0})
    EXPECT_NEAR(int(channel(actual, s)), int(channel(expected, s)), tolerance)
        << what << std::hex << ": 0x" << actual << " vs 0x" << expected;
}

TEST_F(GLDrawing, PositionsAfterViewAndProjection) {
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::unique_ptr<DeviceVertexBuffer> vb(device_->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  ASSERT_TRUE(vb);
  // World (-100..100, -50..50) lies at pixels 300..499 x 250..349 (y down).
  writeQuad(*vb, -100.0f, -50.0f, 100.0f, 50.0f, white);
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->beginScene();
  device_->setTexture(0, nullptr);
  ASSERT_EQ(device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0), D3D_OK);
  // The same quad moved by the world transform to the upper-left corner.
  device_->setTransform(D3DTRANSFORMSTATE_WORLD, matrixTranslation(-300.0f, 250.0f, 0.0f));
  device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  device_->endScene();
  struct Probe {
    int x, y;
    bool lit;
  } probes[] = {{300, 250, true},  {499, 250, true},  {300, 349, true}, {499, 349, true}, {299, 300, false},
                {500, 300, false}, {400, 249, false}, {400, 350, false}, {0, 0, true},     {199, 99, true},
                {200, 50, false},  {100, 100, false}, {799, 599, false}};
  std::vector<uint32_t> shot = snapshot();
  for (const Probe& p : probes)
    EXPECT_EQ(shot[size_t(p.y * 800 + p.x)], p.lit ? 0xFFFFFFFFu : 0xFF000000u) << p.x << "," << p.y;
}

TEST_F(GLDrawing, VertexColoursBlendingAlphaTestAndModulation) {
  std::unique_ptr<DeviceVertexBuffer> vb(device_->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  device_->beginScene();
  device_->setTexture(0, nullptr);
  // Per-vertex colours, interpolated: each corner pixel is near its vertex colour.
  const uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  writeQuad(*vb, -400.0f, 0.0f, -200.0f, 300.0f, corners);
  device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  expectNear(pixel(0, 0), 0xFFFF0000, 4, "top left");
  expectNear(pixel(199, 0), 0xFF00FF00, 4, "top right");
  expectNear(pixel(0, 299), 0xFF0000FF, 4, "bottom left");
  expectNear(pixel(199, 299), 0xFFFFFFFF, 4, "bottom right");

  // Half-transparent red over the blue clear colour.
  const uint32_t halfRed[4] = {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000};
  writeQuad(*vb, 0.0f, 0.0f, 100.0f, 100.0f, halfRed);
  device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  expectNear(pixel(450, 250), 0xFF80007F, 2, "blended");

  // Alpha 0 fails the alpha test even with blending off: nothing is written.
  device_->setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  const uint32_t invisible[4] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
  writeQuad(*vb, 100.0f, 0.0f, 200.0f, 100.0f, invisible);
  device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  EXPECT_EQ(pixel(550, 250), 0xFF0000FFu);
  device_->setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);

  // A texture modulated by the diffuse colour: a grey vertex colour halves each texel.
  std::unique_ptr<DeviceTexture> tex(device_->createTexture(2, 2, D3DX_SF_A8R8G8B8));
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 2);
  fillTexture(*tex, {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00}, 2, 2);
  device_->setTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  device_->setTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  device_->setTexture(0, tex.get());
  const uint32_t grey[4] = {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080};
  writeQuad(*vb, 200.0f, 100.0f, 300.0f, 200.0f, grey);
  device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  device_->endScene();
  expectNear(pixel(610, 110), 0xFF808080, 1, "white texel x grey");
  expectNear(pixel(690, 110), 0xFF800000, 1, "red texel x grey");
  expectNear(pixel(610, 190), 0xFF008000, 1, "green texel x grey");
  expectNear(pixel(690, 190), 0xFF808000, 1, "yellow texel x grey");
}

TEST_F(GLDrawing, TexelsLandOnPixelsWithTheDefaultAlignment) {
  // A 16 x 16 texture of distinct texels, drawn 16 x 16 units large with linear
  // filtering: with texels centred on pixels every pixel is exactly one texel.
  std::vector<uint32_t> texels(256);
  for (int i = 0; i < 256; ++i) texels[size_t(i)] = 0xFF000000u | uint32_t(i * 0x010203 * 7 % 0xFFFFFF);
  std::unique_ptr<DeviceTexture> tex(device_->createTexture(16, 16, D3DX_SF_A8R8G8B8));
  fillTexture(*tex, texels, 16, 16);
  std::unique_ptr<DeviceVertexBuffer> vb(device_->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  writeQuad(*vb, -8.0f, -8.0f, 8.0f, 8.0f, white);
  auto draw = [&](float tx, float ty) {
    setEngineStates(*device_, tx, ty);
    device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->setTexture(0, tex.get());
    device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
    int exact = 0;
    std::vector<uint32_t> shot = snapshot();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) exact += shot[size_t((292 + y) * 800 + 392 + x)] == texels[size_t(y * 16 + x)];
    return exact;
  };
  EXPECT_EQ(draw(0.0f, 0.0f), 256);
  // Half a pixel off (the offset another rasteriser convention needed) blurs them.
  EXPECT_LT(draw(0.5f, -0.5f), 64);
}

TEST_F(GLDrawing, GatheredDrawsKeepOrderStatesAndTextureContents) {
  // Many small draws are gathered into one GL call; what each draw saw must not change.
  std::unique_ptr<DeviceVertexBuffer> vb(device_->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  writeQuad(*vb, -10.0f, -10.0f, 10.0f, 10.0f, white);
  std::unique_ptr<DeviceTexture> tex(device_->createTexture(1, 1, D3DX_SF_A8R8G8B8));
  fillTexture(*tex, {0xFF0000FF}, 1, 1);
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->beginScene();
  device_->setTexture(0, tex.get());
  auto at = [&](float x, float y) {
    device_->setTransform(D3DTRANSFORMSTATE_WORLD, matrixTranslation(x, y, 0.0f));
    device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  };
  at(-100.0f, 0.0f);                 // blue
  fillTexture(*tex, {0xFF00FF00}, 1, 1);
  at(0.0f, 0.0f);                    // green: the texture changed after the first draw
  fillTexture(*tex, {0x80FF0000}, 1, 1);
  at(100.0f, 0.0f);                  // half red over black
  device_->setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  at(200.0f, 0.0f);                  // same texel, blending off: full red, alpha ignored
  device_->setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  device_->setTexture(0, nullptr);
  at(-95.0f, 0.0f);                  // white over part of the blue square: later covers earlier
  // A line strip between gathered draws is drawn in its place.
  device_->setTransform(D3DTRANSFORMSTATE_WORLD, matrixTranslation(0.0f, -100.0f, 0.0f));
  device_->drawPrimitiveVB(D3DPT_LINESTRIP, vb.get(), 0, 2, 0);
  device_->endScene();
  std::vector<uint32_t> shot = snapshot();
  auto px = [&](int x, int y) { return shot[size_t(y * 800 + x)]; };
  EXPECT_EQ(px(292, 300), 0xFF0000FFu);
  EXPECT_EQ(px(308, 300), 0xFFFFFFFFu);
  EXPECT_EQ(px(400, 300), 0xFF00FF00u);
  expectNear(px(500, 300), 0xFF800000, 1, "half red");
  EXPECT_EQ(px(600, 300), 0xFFFF0000u);
  EXPECT_EQ(device_->drawCalls, 6u);
}

TEST_F(GLDrawing, ATextureMadeOrFilledBetweenDrawsLeavesTheStageTexture) {
  // Loading screens make textures while others are drawn: the next draw must
  // still show the stage's texture, not the one just uploaded.
  std::unique_ptr<DeviceVertexBuffer> vb(device_->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  writeQuad(*vb, -10.0f, -10.0f, 10.0f, 10.0f, white);
  std::unique_ptr<DeviceTexture> blue(device_->createTexture(1, 1, D3DX_SF_A8R8G8B8));
  fillTexture(*blue, {0xFF0000FF}, 1, 1);
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->beginScene();
  device_->setTexture(0, blue.get());
  auto at = [&](float x) {
    device_->setTransform(D3DTRANSFORMSTATE_WORLD, matrixTranslation(x, 0.0f, 0.0f));
    device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  };
  at(-100.0f);
  std::unique_ptr<DeviceTexture> red(device_->createTexture(1, 1, D3DX_SF_A8R8G8B8));
  at(0.0f);
  fillTexture(*red, {0xFFFF0000}, 1, 1);
  at(100.0f);
  device_->endScene();
  std::vector<uint32_t> shot = snapshot();
  for (int x : {300, 400, 500}) EXPECT_EQ(shot[size_t(300 * 800 + x)], 0xFF0000FFu) << x;
}

TEST_F(GLDrawing, SixteenBitBackBufferAndPartialClear) {
  std::string error;
  device_.reset();
  device_.reset(GLGraphicsDevice::create(window_->sdlWindow(), 64, 32, 16, error));
  ASSERT_TRUE(device_) << error;
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  const int32_t rect[4] = {8, 4, 16, 12};
  device_->clear(rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  LockedRect r;
  ASSERT_TRUE(device_->lockBackBuffer(r));
  EXPECT_EQ(r.format.rgbBitCount, 16u);
  EXPECT_EQ(r.format.toSurfaceFormat(), D3DX_SF_R5G6B5);
  auto at = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(r.bits + y * r.pitch)[x]; };
  EXPECT_EQ(at(0, 0), 0xFFFF);
  EXPECT_EQ(at(8, 4), 0xF800);
  EXPECT_EQ(at(15, 11), 0xF800);
  EXPECT_EQ(at(16, 11), 0xFFFF);
  EXPECT_EQ(at(15, 12), 0xFFFF);
}

TEST_F(GLDrawing, PresentShowsTheFrameAndStaysOnTheBackBuffer) {
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  EXPECT_EQ(device_->present(false), D3D_OK);
  EXPECT_EQ(device_->present(true), D3D_OK);
  // Drawing after present goes to the back buffer again.
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  EXPECT_EQ(pixel(5, 5), 0xFF102030u);
  DeviceCaps caps = device_->getCaps();
  EXPECT_GE(caps.maxTextureSize, 256u);
  EXPECT_FALSE(caps.renderer.empty());
  // A texture larger than the device allows is granted at most the maximum.
  std::unique_ptr<DeviceTexture> tex(device_->createTexture(100, 3, D3DX_SF_A4R4G4B4));
  EXPECT_EQ(tex->width(), 128);
  EXPECT_EQ(tex->height(), 4);
  EXPECT_EQ(tex->format(), D3DX_SF_A4R4G4B4);
}

// Without filling, clears and draws are checked and counted but leave every
// pixel; filling again draws as before.
TEST_F(GLDrawing, WithoutFillingDrawsAreCountedAndLeaveThePixels) {
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::unique_ptr<DeviceVertexBuffer> vb(device_->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  ASSERT_TRUE(vb);
  writeQuad(*vb, -100.0f, -50.0f, 100.0f, 50.0f, white);
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
  auto& gl = dynamic_cast<GLGraphicsDevice&>(*device_);
  gl.fillPixels = false;
  const uint32_t calls = device_->drawCalls, vertices = device_->verticesDrawn;
  device_->clear(nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  device_->beginScene();
  device_->setTexture(0, nullptr);
  EXPECT_EQ(device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0), D3D_OK);
  EXPECT_EQ(device_->drawPrimitiveVB(D3DPT_LINESTRIP, vb.get(), 0, 4, 0), D3D_OK);
  EXPECT_EQ(device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 2, 4, 0), DDERR_INVALIDPARAMS);
  device_->endScene();
  EXPECT_EQ(device_->present(false), D3D_OK);
  EXPECT_EQ(device_->drawCalls, calls + 2);
  EXPECT_EQ(device_->verticesDrawn, vertices + 8);
  EXPECT_EQ(pixel(400, 300), 0xFF204060u);
  EXPECT_EQ(pixel(5, 5), 0xFF204060u);

  gl.fillPixels = true;
  device_->beginScene();
  device_->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  device_->endScene();
  EXPECT_EQ(pixel(400, 300), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(5, 5), 0xFF204060u);
}

// One frame's drawing on `d`: a textured quad and a line strip, one draw past
// the end of the buffer refused.
void drawSampleFrame(RecordingGraphicsDevice& d) {
  d.recordStates = false;
  setEngineStates(d);
  d.recordStates = true;
  std::unique_ptr<DeviceVertexBuffer> vb(d.createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  std::unique_ptr<DeviceTexture> tex(d.createTexture(3, 2, D3DX_SF_A8R8G8B8));
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  writeQuad(*vb, -100.0f, -50.0f, 100.0f, 50.0f, white);
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d.beginScene();
  d.setTexture(0, nullptr);
  d.drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  d.setTransform(D3DTRANSFORMSTATE_WORLD, matrixTranslation(-300.0f, 250.0f, 0.0f));
  d.setTexture(0, tex.get());
  d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  d.drawPrimitiveVB(D3DPT_LINESTRIP, vb.get(), 1, 3, 0);
  EXPECT_EQ(d.drawPrimitiveVB(D3DPT_LINESTRIP, vb.get(), 2, 3, 0), DDERR_INVALIDPARAMS);  // past the end
  d.endScene();
  d.present(false);
}

// Kept draws hold the vertices of the drawn range (not the whole buffer), the
// world transform and the texture of the moment; a refused draw keeps nothing.
TEST(RecordingDevice, KeptDrawsHoldTheDrawnRangeWithItsTransformAndTexture) {
  RecordingGraphicsDevice d(800, 600, 32);
  d.keepDraws = true;
  drawSampleFrame(d);
  ASSERT_EQ(d.draws.size(), 2u);
  const RecordingGraphicsDevice::Draw& quad = d.draws[0];
  EXPECT_EQ(quad.type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(quad.texture, nullptr);
  EXPECT_EQ(quad.world.m[3][0], 0.0f);
  ASSERT_EQ(quad.vertices.size(), 4u);
  EXPECT_EQ(quad.vertices[0].x, -100.0f);
  EXPECT_EQ(quad.vertices[0].y, 50.0f);
  const RecordingGraphicsDevice::Draw& strip = d.draws[1];
  EXPECT_EQ(strip.type, D3DPT_LINESTRIP);
  EXPECT_NE(strip.texture, nullptr);
  EXPECT_EQ(strip.world.m[3][0], -300.0f);
  EXPECT_EQ(strip.world.m[3][1], 250.0f);
  ASSERT_EQ(strip.vertices.size(), 3u);
  EXPECT_EQ(strip.vertices[0].x, 100.0f);  // vertex 1 of the buffer
  EXPECT_EQ(strip.vertices[2].y, -50.0f);
  EXPECT_EQ(strip.buffer, quad.buffer);
}

TEST(RecordingDevice, SameDrawingGivesTheCallList) {
  RecordingGraphicsDevice d(800, 600, 32);
  drawSampleFrame(d);
  const std::vector<std::string> expected = {
      "createVertexBuffer vb1 4 0x10000",
      "createTexture tex2 4x2",
      "clear 1 0xff000000",
      "beginScene",
      "setTexture 0 null0",
      "drawPrimitiveVB TRIANGLESTRIP vb1 0 4",
      "setTransform WORLD [-300 250 0 1]",
      "setTexture 0 tex2",
      "setRenderState ALPHABLENDENABLE 0",
      "drawPrimitiveVB LINESTRIP vb1 1 3",
      "endScene",
      "present 0",
  };
  EXPECT_EQ(d.calls, expected);
  EXPECT_EQ(d.drawCalls, 2u);
  EXPECT_EQ(d.verticesDrawn, 7u);
  EXPECT_TRUE(d.draws.empty());  // kept only when asked for
  // States are kept like a real device's.
  EXPECT_EQ(d.getRenderState(D3DRENDERSTATE_SRCBLEND), uint32_t(D3DBLEND_SRCALPHA));
  EXPECT_EQ(d.getTransform(D3DTRANSFORMSTATE_WORLD).m[3][0], -300.0f);
  // Its back buffer takes clears.
  LockedRect r;
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  ASSERT_TRUE(d.lockBackBuffer(r));
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(r.bits)[799] & 0xFFFFFF, 0x123456u);
}

TEST(RecordingDevice, WithoutRecordingItStillCountsKeepsStatesAndClears) {
  RecordingGraphicsDevice d(800, 600, 32);
  d.recordCalls = false;
  drawSampleFrame(d);
  EXPECT_TRUE(d.calls.empty());
  EXPECT_EQ(d.drawCalls, 2u);
  EXPECT_EQ(d.verticesDrawn, 7u);
  EXPECT_EQ(d.getRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(d.getTransform(D3DTRANSFORMSTATE_WORLD).m[3][1], 250.0f);
  LockedRect r;
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  ASSERT_TRUE(d.lockBackBuffer(r));
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(r.bits)[0] & 0xFFFFFF, 0x123456u);
  // Turned back on, it writes down what comes next.
  d.recordCalls = true;
  d.present(true);
  EXPECT_EQ(d.calls, std::vector<std::string>{"present 1"});
}

}  // namespace
