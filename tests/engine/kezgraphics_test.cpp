// The engine's graphics part: display mode and reports in the log, fixed render
// states, surfaces, screenshots (TGA with coverage alpha, BMP, JPEG), the crash
// picture and the rebuild of the device objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezMath.h"
#include "engine/MemoryImageFile.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/VertexBuffer.h"
#include "platform/PlatformWindow.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The engine brought up in a fresh user folder (the current folder, where the
// log goes), with or without a window.
class Engine {
 public:
  explicit Engine(bool withWindow) : portable_("U3_APP_DATA_PATH", dir_.path().c_str()) {
    oldCwd_ = fs::current_path();
    fs::current_path(dir_.path());
    if (withWindow) {
      std::string error;
      window_.reset(PlatformWindow::create("test", error));
      EXPECT_TRUE(window_) << error;
    }
    new Kez();
  }
  ~Engine() {
    delete kez;
    window_.reset();
    fs::current_path(oldCwd_);
  }
  KezGraphics& g() { return *kez->pKezGraphics; }
  std::string log() { return readWholeFile(dir_.path() + "/Qmxdemo.log"); }
  std::string file(const std::string& name) { return dir_.path() + "/3.51/" + name; }

 private:
  TempDir dir_;
  ScopedEnv portable_;
  fs::path oldCwd_;
  std::unique_ptr<PlatformWindow> window_;
};

// The default camera's view: W/2 in front of the plane z = 0.
void setDefaultView(GraphicsDevice& d) {
  d.setTransform(D3DTRANSFORMSTATE_VIEW,
                 matrixLookAtLH(Vector3(0, 0, -400.0f), Vector3(0, 0, 0), Vector3(0, 1, 0)));
  d.setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
}

// Draws the rectangle x0..x1, y0..y1 (world units) in one colour, untextured.
void drawRect(GraphicsDevice& d, float x0, float y0, float x1, float y1, uint32_t colour) {
  std::unique_ptr<DeviceVertexBuffer> vb(d.createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  Vertex* v = nullptr;
  ASSERT_TRUE(vb->lock(v));
  v[0] = {x0, y1, 0, colour, 0, 0};
  v[1] = {x1, y1, 0, colour, 1, 0};
  v[2] = {x0, y0, 0, colour, 0, 1};
  v[3] = {x1, y0, 0, colour, 1, 1};
  vb->unlock();
  d.setTexture(0, nullptr);
  d.drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
}

MemoryImageFile::Decoded decodeFile(const std::string& path,
                                    MemoryImageFile::Format format = MemoryImageFile::FORMAT_UNKNOWN) {
  std::string bytes = readWholeFile(path);
  MemoryImageFile::Decoded out;
  MemoryImageFile::Failure failure;
  if (format == MemoryImageFile::FORMAT_UNKNOWN) format = MemoryImageFile::formatOf(path);
  EXPECT_TRUE(MemoryImageFile::decode(format,
                                      reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, failure))
      << path << ": " << failure.message;
  return out;
}

TEST(KezGraphics, OffscreenStartLogsModeDeviceAndReports) {
  Engine e(true);
  KezGraphics& g = e.g();
  ASSERT_TRUE(g.dxDevice);
  EXPECT_EQ(dynamic_cast<RecordingGraphicsDevice*>(g.dxDevice), nullptr);
  EXPECT_TRUE(g.display);
  EXPECT_EQ(g.dxDevice->backBufferWidth(), 800);
  EXPECT_EQ(g.aspectRatio, 0.75f);
  std::string log = e.log();
  for (const char* line : {"KezGraphics::KezGraphics(): Starting...",
                           "KezGraphics::dumpCaps(): DirectDraw caps:",
                           "KezGraphics::DirectDrawEnumerateExCallback(): DirectDraw device: ",
                           "KezGraphics::KezGraphics(): Available video modes: ",
                           "KezGraphics::allocateDXobjects(): Desired display mode is 800x600x32.",
                           "KezGraphics::allocateDXobjects(): Display mode has been set to ",
                           "Surface::createAsFront(): Creating front buffer...",
                           "Surface::createAsBack(): Creating back buffer...",
                           "Surface::dumpCaps(): ddpfPixelFormat: D3DX_SF_X8R8G8B8",
                           "Surface::dumpCaps():  Number of alpha bits: 0",
                           "\t\tlPitch: 3200",
                           "KezGraphics::allocateDXobjects(): Trying to create 3D device: IID_IDirect3DTnLHalDevice.",
                           "KezGraphics::setGlobalRenderState(): Device validation: PASSED (S_OK, 1 passes required).",
                           "KezGraphics::KezGraphics(): Available texture formats: D3DX_SF_A8R8G8B8 ",
                           "KezGraphics::dump3DDeviceCaps(): Direct3DDevice caps:",
                           "\t\tdpcTriCaps.dwSrcBlendCaps: D3DPBLENDCAPS_ZERO D3DPBLENDCAPS_ONE",
                           "\t\tdwMaxTextureWidth: ",
                           "\t\tdwFVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK: 0x1",
                           "\t\tdwPalCaps:\r\n",
                           "\t\t(unsupported)  DDPCAPS_8BIT\r\n",
                           "KezGraphics::getMemoryStats(): Memory remaining: ",
                           "KezGraphics::KezGraphics(): Started."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // Window points map onto back-buffer pixels (the same size here).
  int32_t bx = -1, by = -1;
  EXPECT_TRUE(g.windowToBackBuffer(10, 20, bx, by));
  EXPECT_EQ(bx, 10);
  EXPECT_EQ(by, 20);
  EXPECT_FALSE(g.windowToBackBuffer(800, 20, bx, by));
  EXPECT_FALSE(g.windowToBackBuffer(-1, 20, bx, by));
  // The surface report runs for the front surface, then the back surface.
  EXPECT_LT(log.find("Creating front buffer"), log.find("Creating back buffer"));
  EXPECT_EQ(log.find("\tlPitch"), log.rfind("\tlPitch"));  // the front surface has no pitch line
}

TEST(KezGraphics, FixedRenderStatesFollowTheSettings) {
  Engine e(false);  // headless: the recording device
  KezGraphics& g = e.g();
  auto* d = dynamic_cast<RecordingGraphicsDevice*>(g.dxDevice);
  ASSERT_NE(d, nullptr);
  struct State {
    D3DRENDERSTATETYPE state;
    uint32_t value;
  } states[] = {{D3DRENDERSTATE_LIGHTING, 0},
                {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
                {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
                {D3DRENDERSTATE_ALPHAREF, 1},
                {D3DRENDERSTATE_ALPHATESTENABLE, 1},
                {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}};
  for (const State& s : states) EXPECT_EQ(d->getRenderState(s.state), s.value) << renderStateName(s.state);
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_COLOROP), uint32_t(D3DTOP_MODULATE));
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_COLORARG2), D3DTA_DIFFUSE);
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_MAGFILTER), uint32_t(D3DTFG_LINEAR));
  // The projection shows the plane z = W/2 ahead as 2 x 1.5 units per unit of distance.
  const Matrix4& p = d->getTransform(D3DTRANSFORMSTATE_PROJECTION);
  EXPECT_FLOAT_EQ(p.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(p.m[1][1], 1.0f / 0.75f);

  g.bTFACTORSupport = 1;
  g.bAlphaMaskPass = 1;
  g.bBilinearFilter = 0;
  g.bAlphaBlend = 0;
  g.setGlobalRenderState();
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_COLOROP), uint32_t(D3DTOP_SELECTARG2));
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_COLORARG2), D3DTA_TFACTOR);
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_ALPHAARG2), D3DTA_TFACTOR);
  EXPECT_EQ(d->getRenderState(D3DRENDERSTATE_TEXTUREFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_MINFILTER), uint32_t(D3DTFN_POINT));
  EXPECT_EQ(d->getRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
  // With back-face clipping on, the device keeps its own cull mode.
  g.releaseDXobjects();
  g.bBackfaceClip = 1;
  g.allocateDXobjects();
  EXPECT_EQ(g.dxDevice->getRenderState(D3DRENDERSTATE_CULLMODE), uint32_t(D3DCULL_CCW));
}

TEST(KezGraphics, ModeListAndFormatNames) {
  Engine e(false);
  KezGraphics& g = e.g();
  g.videoModes = "640x480x16 1800x600x32 1024x768x32 ";
  struct Case {
    int w, h, d;
    bool available;
  } cases[] = {{640, 480, 16, true},  {640, 480, 32, false}, {640, 480, 0, true},   {1024, 768, 0, true},
               {800, 600, 32, false}, {800, 600, 0, false},  {1800, 600, 32, true}, {1024, 768, 3, false}};
  for (const Case& c : cases)
    EXPECT_EQ(g.isDisplayModeAvailable(c.w, c.h, c.d), c.available) << c.w << "x" << c.h << "x" << c.d;
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(0), "D3DX_SF_UNKNOWN");
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(4), "D3DX_SF_R5G6B5");
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(22), "D3DX_SF_A8");
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(23), "unknown(23)");
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(256), "D3DX_SF_Z16S0");
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(261), "D3DX_SF_S8Z24");
  EXPECT_EQ(KezGraphics::getSurfaceFormatName(262), "unknown(262)");
}

TEST(Surface, PixelConversion) {
  Engine e(false);
  Surface s;
  s.createAsBack();
  // 32 bits without an alpha mask: every pixel is opaque.
  EXPECT_EQ(s.pixelToColour(0x00123456), 0xFF123456u);
  // A 16-bit 5-6-5 layout: a full channel is 255, others scale by 8 (or 4 for green).
  s.surfaceDesc.ddpfPixelFormat = PixelFormat::of(D3DX_SF_R5G6B5);
  s.dwRShiftR = 11;
  s.dwGShiftR = 5;
  s.dwBShiftR = 0;
  s.dwAShiftR = 0;
  EXPECT_EQ(s.pixelToColour(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(s.pixelToColour(30u << 11), 0xFFF00000u);
  EXPECT_EQ(s.pixelToColour(1u << 5), 0xFF000400u);
  // 16-bit reads, and points outside the locked picture read as black.
  uint8_t mem[8] = {0x00, 0xF8, 0xE0, 0x07, 0, 0, 0x1F, 0x00};
  LockedRect r;
  r.bits = mem;
  r.pitch = 4;
  r.width = 2;
  r.height = 2;
  r.format = PixelFormat::of(D3DX_SF_R5G6B5);
  EXPECT_EQ(s.readPixelColor(r, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(s.readPixelColor(r, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(s.readPixelColor(r, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(s.readPixelColor(r, 2, 0), 0u);
  EXPECT_EQ(s.readPixelColor(r, 0, -1), 0u);
  EXPECT_EQ(Surface::countBits(0xF800), 5);
}

// A picture read a row at a time gives what it gives read pixel by pixel, in
// the 32-bit layouts with and without alpha and a 16-bit one;
// rows outside the picture, and the pitch's padding, read as nothing.
TEST(Surface, RowReadsMatchPixelReads) {
  Engine e(false);
  Surface s;
  s.createAsBack();
  auto lowest = [](uint32_t m) { return m ? uint32_t(__builtin_ctz(m)) : 0u; };
  struct Case {
    D3DX_SURFACEFORMAT format;
    uint32_t bits;
    uint32_t firstPixel;  // ARGB of the bytes 0x10 0x20 0x30 0x40 (as many as a pixel holds)
  } cases[] = {{D3DX_SF_X8R8G8B8, 32, 0xFF302010u},
               {D3DX_SF_A8R8G8B8, 32, 0x40302010u},
               {D3DX_SF_R5G6B5, 16, 0xFF200080u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    PixelFormat f = PixelFormat::of(c.format);
    s.surfaceDesc.ddpfPixelFormat = f;
    s.dwRShiftR = lowest(f.rBitMask);
    s.dwGShiftR = lowest(f.gBitMask);
    s.dwBShiftR = lowest(f.bBitMask);
    s.dwAShiftR = lowest(f.aBitMask);
    const int32_t width = 5, height = 3, pitch = width * int32_t(c.bits / 8) + 3;
    std::vector<uint8_t> mem(size_t(pitch) * size_t(height));
    for (size_t i = 0; i < mem.size(); ++i) mem[i] = uint8_t(0x10 * (i + 1) + (i >> 4) * 7);
    // Full channels, which read as 255 whatever their width.
    std::fill(mem.begin() + pitch, mem.begin() + pitch + int32_t(c.bits / 8), uint8_t(0xFF));
    LockedRect r;
    r.bits = mem.data();
    r.pitch = pitch;
    r.width = width;
    r.height = height;
    r.format = f;
    std::vector<uint32_t> row(size_t(width) + 1, 0xDEADBEEFu);
    for (int32_t y = -1; y <= height; ++y) {
      s.readRow(r, y, row.data());
      for (int32_t x = 0; x < width; ++x) EXPECT_EQ(row[size_t(x)], s.readPixelColor(r, x, y)) << x << "," << y;
      EXPECT_EQ(row[size_t(width)], 0xDEADBEEFu) << "written past the row";
    }
    s.readRow(r, 0, row.data());
    EXPECT_EQ(row[0], c.firstPixel);
    s.readRow(r, 1, row.data());
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
  }
}

TEST(Screenshot, KnownFrameInEveryFormat) {
  Engine e(true);
  KezGraphics& g = e.g();
  GraphicsDevice& d = *g.dxDevice;
  setDefaultView(d);
  // The frame: grey, with a red square at the upper left of the centre.
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  d.beginScene();
  drawRect(d, -100, 0, 0, 100, 0xFFFF0000);
  d.endScene();
  // What the coverage pass draws again: opaque over the left half of the red
  // square, half transparent over a grey patch at the right.
  auto drawRoot = [&] {
    drawRect(d, -100, 0, -50, 100, 0xFFFFFFFF);
    drawRect(d, 100, -100, 200, 0, 0x80FFFFFF);
  };
  g.saveScreenshot(e.file("shot.bmp"), drawRoot);
  g.saveScreenshot(e.file("shot.jpg"), drawRoot);
  g.saveScreenshot(e.file("shot.tga"), drawRoot);
  g.saveScreenshot(e.file("shot.png"), drawRoot);  // no known extension: nothing written
  EXPECT_FALSE(fs::exists(e.file("shot.png")));

  auto at = [](const MemoryImageFile::Decoded& img, int x, int y) { return img.pixels[size_t(y * img.width + x)]; };
  MemoryImageFile::Decoded bmp = decodeFile(e.file("shot.bmp"));
  ASSERT_EQ(bmp.width, 800);
  ASSERT_EQ(bmp.height, 600);
  EXPECT_EQ(at(bmp, 300, 200) & 0xFFFFFF, 0xFF0000u);  // inside the square (pixels 300..399 x 200..299)
  EXPECT_EQ(at(bmp, 399, 299) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(at(bmp, 400, 200) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(at(bmp, 0, 0) & 0xFFFFFF, 0x808080u);

  MemoryImageFile::Decoded jpg = decodeFile(e.file("shot.jpg"));
  ASSERT_EQ(jpg.width, 800);
  ASSERT_EQ(jpg.height, 600);
  for (auto [x, y, expected] : {std::tuple{350, 250, 0xFF0000u}, std::tuple{100, 500, 0x808080u}})
    for (int s : {16, 8, 0})
      EXPECT_NEAR(int((at(jpg, x, y) >> s) & 0xFF), int((expected >> s) & 0xFF), 12) << x << "," << y;

  // TGA: the frame's colours with the coverage as alpha.
  MemoryImageFile::Decoded tga = decodeFile(e.file("shot.tga"));
  ASSERT_EQ(tga.width, 800);
  ASSERT_EQ(tga.height, 600);
  EXPECT_TRUE(tga.hasAlpha);
  EXPECT_EQ(at(tga, 320, 250), 0xFFFF0000u);  // covered, opaque: colour kept
  EXPECT_EQ(at(tga, 370, 250), 0x00FF0000u);  // not covered: alpha 0, colour kept
  EXPECT_EQ(at(tga, 10, 10), 0x00808080u);
  // Half covered (m = 128): grey 128 is divided by m / 255 with a single-precision
  // 1/255, which gives 254.
  EXPECT_EQ(at(tga, 550, 350), 0x80FEFEFEu);
}

TEST(Screenshot, TgaWithoutRootHasNoCoverage) {
  Engine e(true);
  KezGraphics& g = e.g();
  g.dxDevice->clear(nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
  // ".tga" anywhere in the name wins over a final ".bmp".
  g.saveScreenshot(e.file("a.tga.bmp"), static_cast<KezBase*>(nullptr));
  MemoryImageFile::Decoded tga = decodeFile(e.file("a.tga.bmp"), MemoryImageFile::FORMAT_TGA);
  ASSERT_EQ(tga.pixels.size(), 800u * 600u);
  // Without a root the coverage picture is black: alpha 0 everywhere, colours kept.
  for (size_t i : {size_t(0), size_t(800 * 300 + 400), tga.pixels.size() - 1}) EXPECT_EQ(tga.pixels[i], 0x00204060u);
}

TEST(KezGraphicsDeathTest, FatalErrorSavesTheCrashPicture) {
  TempDir dir("crash-picture");  // where the death test's child leaves its crash files
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  fs::path oldCwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EXIT(
      {
        std::string error;
        PlatformWindow::create("crash", error);
        new Kez();
        GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
        d.clear(nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        KEZ_ERROR("Forced failure with a display");
      },
      ::testing::ExitedWithCode(255), "Forced failure with a display");
  fs::current_path(oldCwd);
  MemoryImageFile::Decoded jpg = decodeFile(dir.path() + "/3.51/crash.Qmxdemo.jpg");
  ASSERT_EQ(jpg.width, 800);
  ASSERT_EQ(jpg.height, 600);
  uint32_t c = jpg.pixels[size_t(300 * 800 + 400)];
  EXPECT_LT(int((c >> 16) & 0xFF), 16);
  EXPECT_GT(int((c >> 8) & 0xFF), 240);
  EXPECT_FALSE(readWholeFile(dir.path() + "/3.51/crash.Qmxdemo.log").empty());
}

TEST(KezGraphics, ReleaseAndAllocateRebuildTheDevice) {
  Engine e(true);
  KezGraphics& g = e.g();
  // A texture made before the rebuild still draws afterwards.
  std::unique_ptr<DeviceTexture> tex(g.dxDevice->createTexture(1, 1, D3DX_SF_A8R8G8B8));
  LockedRect r;
  ASSERT_TRUE(tex->lock(r));
  *reinterpret_cast<uint32_t*>(r.bits) = 0xFF0000FF;
  tex->unlock();
  g.releaseDXobjects();
  EXPECT_EQ(g.dxDevice, nullptr);
  EXPECT_EQ(g.pBackSurface, nullptr);
  g.releaseDXobjects();  // twice is harmless
  g.allocateDXobjects();
  ASSERT_TRUE(g.dxDevice);
  GraphicsDevice& d = *g.dxDevice;
  setDefaultView(d);
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  std::unique_ptr<DeviceVertexBuffer> vb(d.createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  Vertex* v = nullptr;
  ASSERT_TRUE(vb->lock(v));
  v[0] = {-10, 10, 0, 0xFFFFFFFF, 0, 0};
  v[1] = {10, 10, 0, 0xFFFFFFFF, 1, 0};
  v[2] = {-10, -10, 0, 0xFFFFFFFF, 0, 1};
  v[3] = {10, -10, 0, 0xFFFFFFFF, 1, 1};
  vb->unlock();
  d.setTexture(0, tex.get());
  d.drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
  ASSERT_TRUE(g.pBackSurface->lock(r));
  EXPECT_EQ(g.pBackSurface->readPixelColor(r, 400, 300), 0xFF0000FFu);
  EXPECT_EQ(g.pBackSurface->readPixelColor(r, 300, 300), 0xFF000000u);
  g.pBackSurface->unlock();
  g.present();
  // A new video mode from the options: a window of 640 x 480 with a back buffer of that size.
  g.releaseDXobjects();
  g.bFullScreen = 0;
  g.screenWidth = 640;
  g.screenHeight = 480;
  g.allocateDXobjects();
  EXPECT_EQ(g.dxDevice->backBufferWidth(), 640);
  EXPECT_EQ(g.dxDevice->backBufferHeight(), 480);
  EXPECT_EQ(g.pBackSurface->width, 640u);
  int w = 0, h = 0;
  SDL_GetWindowSize(g.display->sdlWindow(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  g.dxDevice->clear(nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
  ASSERT_TRUE(g.pBackSurface->lock(r));
  EXPECT_EQ(g.pBackSurface->readPixelColor(r, 639, 479), 0xFF112233u);
  g.pBackSurface->unlock();
  g.present();
}

// A texture with a 1 x 1 surface of one texel, without the loading machinery.
struct OneTexelTexture : Texture {
  OneTexelTexture(uint32_t texel, bool alpha) {
    dxTexture = kez->pKezGraphics->dxDevice->createTexture(1, 1, D3DX_SF_A8R8G8B8);
    LockedRect r;
    EXPECT_TRUE(dxTexture->lock(r));
    *reinterpret_cast<uint32_t*>(r.bits) = texel;
    dxTexture->unlock();
    hasAlpha = alpha ? 1 : 0;
  }
};

// The calls recorded since the last look, without the state calls.
std::vector<std::string> drawCalls(RecordingGraphicsDevice& d) {
  std::vector<std::string> out;
  for (const auto& c : d.calls)
    if (c.rfind("drawPrimitiveVB", 0) == 0 || c.rfind("createVertexBuffer", 0) == 0 ||
        c.rfind("setRenderState ALPHABLEND", 0) == 0 || c.rfind("setRenderState TEXTUREFACTOR", 0) == 0 ||
        c.rfind("setTexture", 0) == 0)
      out.push_back(c);
  d.calls.clear();
  return out;
}

TEST(VertexBuffer, DrawsRangesCountsAndKeepsBlendingAsSet) {
  Engine e(false);
  auto& d = dynamic_cast<RecordingGraphicsDevice&>(*e.g().dxDevice);
  {
    VertexBuffer empty;  // the registry's factory makes this: no device copy
    EXPECT_EQ(empty.dxVBuffer, nullptr);
    empty.upload();
    empty.render(nullptr, D3DPT_LINESTRIP, 0, -1);
    empty.restore();
    EXPECT_EQ(empty.dxVBuffer, nullptr);
  }
  d.calls.clear();
  VertexBuffer vb(24);
  ASSERT_NE(vb.dxVBuffer, nullptr);
  const std::string id = "vb" + std::to_string(vb.dxVBuffer->id());
  for (int i = 0; i < 24; ++i) vb.vertexData[i] = {float(i), 0, 0, 0xFFFFFFFF, 0, 0};
  vb.upload();
  kez->frameCounters[Kez::FC_VERTICES] = 0;
  OneTexelTexture solid(0xFFFFFFFF, false);
  d.calls.clear();
  vb.render(&solid, D3DPT_TRIANGLESTRIP, 8, 8);
  vb.render(nullptr, D3DPT_LINESTRIP, 0, -1);
  vb.render(nullptr, D3DPT_LINESTRIP, 20, 100);  // cut to the 4 vertices that exist
  vb.render(nullptr, D3DPT_LINESTRIP, 24, 1);    // past the end: nothing
  EXPECT_EQ(drawCalls(d), (std::vector<std::string>{
                              "setTexture 0 tex" + std::to_string(solid.dxTexture->id()),
                              "setRenderState ALPHABLENDENABLE 0",
                              "drawPrimitiveVB TRIANGLESTRIP " + id + " 8 8",
                              "setRenderState ALPHABLENDENABLE 1",
                              "setTexture 0 null0",
                              "drawPrimitiveVB LINESTRIP " + id + " 0 24",
                              "setTexture 0 null0",
                              "drawPrimitiveVB LINESTRIP " + id + " 20 4",
                          }));
  EXPECT_EQ(kez->frameCounters[Kez::FC_VERTICES], 8 + 24 + 4);
  // Blending that was off stays off after an opaque texture.
  e.g().bAlphaBlend = 0;
  e.g().setGlobalRenderState();
  d.calls.clear();
  vb.render(&solid, D3DPT_TRIANGLESTRIP, 0, 4);
  EXPECT_EQ(d.getRenderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
}

TEST(VertexBuffer, MeshColourWithAndWithoutTextureFactor) {
  Engine e(false);
  auto& d = dynamic_cast<RecordingGraphicsDevice&>(*e.g().dxDevice);
  VertexBuffer vb(4);
  for (int i = 0; i < 4; ++i) vb.vertexData[i] = {0, 0, 0, 0xFF00FF00, 0, 0};
  vb.upload();
  int32_t& writes = kez->frameCounters[Kez::FC_VBUFFER_WRITES];
  writes = 0;
  // Without the factor: every vertex, one upload; the same colour again costs nothing.
  vb.setColor(0x80FF0000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vb.vertexData[i].color, 0x80FF0000u);
  EXPECT_EQ(writes, 1);
  vb.setColor(0x80FF0000);
  EXPECT_EQ(writes, 1);
  // With it: only vertex 0, and the factor is set from it when drawing.
  e.g().bTFACTORSupport = 1;
  vb.setColor(0x40112233);
  EXPECT_EQ(vb.vertexData[0].color, 0x40112233u);
  EXPECT_EQ(vb.vertexData[1].color, 0x80FF0000u);
  EXPECT_EQ(writes, 1);
  d.calls.clear();
  vb.render(nullptr, D3DPT_TRIANGLESTRIP, 0, 4);
  EXPECT_EQ(d.getRenderState(D3DRENDERSTATE_TEXTUREFACTOR), 0x40112233u);
  // During the coverage pass the factor is left alone.
  e.g().bAlphaMaskPass = 1;
  e.g().setGlobalRenderState();
  vb.render(nullptr, D3DPT_TRIANGLESTRIP, 0, 4);
  EXPECT_EQ(d.getRenderState(D3DRENDERSTATE_TEXTUREFACTOR), 0xFFFFFFFFu);
}

TEST(KezGraphics, FocusLossAndRegainRebuildDeviceObjects) {
  Engine e(true);
  KezGraphics& g = e.g();
  VertexBuffer vb(4);
  const float corners[4][2] = {{-50, 50}, {50, 50}, {-50, -50}, {50, -50}};
  for (int i = 0; i < 4; ++i) vb.vertexData[i] = {corners[i][0], corners[i][1], 0, 0xFFFF8000, 0, 0};
  vb.upload();
  auto drawFrame = [&] {
    GraphicsDevice& d = *g.dxDevice;
    setDefaultView(d);
    d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d.beginScene();
    vb.render(nullptr, D3DPT_TRIANGLESTRIP, 0, 4);
    // Lines through pixel centres (half units) light exactly one pixel column.
    const float frame[4] = {-200.5f, -100.5f, 200.5f, 100.5f};
    drawRectFrame(frame, 0xFF00FFFF);
    const float filled[4] = {300, 200, 400, 300};
    drawFilledRect(filled, 0xFF0000FF);
    d.endScene();
    LockedRect r;
    EXPECT_TRUE(g.pBackSurface->lock(r));
    std::vector<uint32_t> px = {g.pBackSurface->readPixelColor(r, 400, 300),
                                g.pBackSurface->readPixelColor(r, 199, 300),
                                g.pBackSurface->readPixelColor(r, 750, 50),
                                g.pBackSurface->readPixelColor(r, 300, 300)};
    g.pBackSurface->unlock();
    g.present();
    return px;
  };
  const std::vector<uint32_t> expected = {0xFFFF8000, 0xFF00FFFF, 0xFF0000FF, 0xFF000000};
  EXPECT_EQ(drawFrame(), expected);
  // The sequence of a focus loss and regain (and of a video-option change):
  // every live object hears of the loss, the device objects are rebuilt, every
  // object hears of the regain.
  kez->objects.forEach(&KezBase::onApplicationFocusLost);
  EXPECT_EQ(vb.dxVBuffer, nullptr);
  ASSERT_NE(vb.vertexData, nullptr);
  GraphicsDevice* before = g.dxDevice;
  g.releaseDXobjects();
  g.allocateDXobjects();
  EXPECT_NE(g.dxDevice, nullptr);
  (void)before;
  kez->objects.forEach(&KezBase::onApplicationFocusGained);
  ASSERT_NE(vb.dxVBuffer, nullptr);
  // The mesh draws as before without its owner doing anything.
  EXPECT_EQ(drawFrame(), expected);
}

}  // namespace
