// Textures loaded from image files in a data archive: side files, 16-bit
// formats, halving, mosaics with their borders, the mosaic skin, and the
// refusal of side files that do not describe rectangles inside the image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/MemoryImageFile.h"
#include "engine/MemoryIniFile.h"
#include "engine/Quad.h"
#include "engine/Renderable.h"
#include "engine/Texture.h"
#include "engine/TextureSkin.h"
#include "game/startup/ResourceTable.h"
#include "platform/PlatformWindow.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/LiveEngine.h"

namespace {

// A picture whose every pixel differs from its neighbours.
std::vector<uint32_t> pattern(int w, int h) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[size_t(y * w + x)] =
          0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t(((x + y) * 3) & 0xFF);
  return px;
}

// The bytes of an image file of the kind the name's extension selects.
std::vector<uint8_t> imageBytes(const TempDir& dir, const std::string& name, const std::vector<uint32_t>& px, int w,
                                int h) {
  std::string path = dir.file("encoded" + name.substr(name.rfind('.')));
  switch (MemoryImageFile::formatOf(name)) {
    case MemoryImageFile::FORMAT_TGA: EXPECT_TRUE(MemoryImageFile::saveTGA(path, px.data(), w, h)); break;
    case MemoryImageFile::FORMAT_BMP: EXPECT_TRUE(MemoryImageFile::saveBMP(path, px.data(), w, h)); break;
    default: EXPECT_TRUE(MemoryImageFile::saveJPG(path, 95, px.data(), w, h)); break;
  }
  std::string bytes = readWholeFile(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// A headless engine (recording device) reading a data archive that the test writes.
class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.start();
    kez->pKezGraphics->bSimulate256x256TextureHW = 1;
  }
  // Adds an archive holding the files; each call uses a new archive file.
  void archive(const std::vector<FileManager::ArchiveFile>& files) {
    std::string path = engine_.dir.file("data" + std::to_string(archives_++) + ".dat");
    FileManager::writeArchive(path, files);
    kez->fileManager->useWad(path);
  }
  FileManager::ArchiveFile image(const std::string& name, int w, int h) {
    return {name, imageBytes(engine_.dir, name, pattern(w, h), w, h)};
  }
  static uint32_t texel(Texture& t, int x, int y) {
    LockedRect r;
    EXPECT_TRUE(t.dxTexture->lock(r));
    uint32_t v = r.format.rgbBitCount == 32 ? reinterpret_cast<const uint32_t*>(r.bits + y * r.pitch)[x]
                                            : reinterpret_cast<const uint16_t*>(r.bits + y * r.pitch)[x];
    t.dxTexture->unlock();
    return v;
  }
  static Texture* tile(Texture& t, int i) { return static_cast<Texture*>(t.subTextures->childAt(uint32_t(i))); }

  LiveEngine engine_;
  int archives_ = 0;
};

TEST_F(TextureTest, WholeImageWithoutSideFile) {
  archive({image("gfx/small.tga", 64, 48)});
  Texture t("gfx/small.tga", 0, D3DX_SF_UNKNOWN);
  EXPECT_EQ(t.getClassInfo()->name, "Texture");
  EXPECT_EQ(t.realWidth, 256);
  EXPECT_EQ(t.width, 256);
  EXPECT_EQ(t.requestedWidth, 64);
  EXPECT_EQ(t.requestedHeight, 48);
  EXPECT_TRUE(t.hasAlpha);
  EXPECT_EQ(t.dxTexture->format(), D3DX_SF_A8R8G8B8);
  ASSERT_EQ(t.skins.size(), 1u);
  auto* q = dynamic_cast<Quad*>(t.skins[0]);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->uRight, 0.25f);
  EXPECT_EQ(q->vBottom, 0.1875f);
  EXPECT_EQ(q->width, 64.0f);
  EXPECT_EQ(q->height, 48.0f);
  EXPECT_EQ(q->origin, Vector3());
  // The pixels are copied unchanged to the top-left corner of the surface.
  std::vector<uint32_t> px = pattern(64, 48);
  EXPECT_EQ(texel(t, 0, 0), px[0]);
  EXPECT_EQ(texel(t, 63, 47), px.back());
  EXPECT_TRUE(engine_.logHas("Texture::Texture(): Loading texture 'gfx/small.tga'..."));
  EXPECT_TRUE(engine_.logHas("Texture::createEmptyTexture():  Note! Texture has been resized to 256x256."));
}

TEST_F(TextureTest, SixteenBitFormatsAndPixelConversion) {
  kez->pKezGraphics->textureBPP = 16;
  // One pixel 0xFFFF8040 in each kind of file.
  auto one = [&](const std::string& name) {
    return FileManager::ArchiveFile{name, imageBytes(engine_.dir, name, {0xFFFF8040u}, 1, 1)};
  };
  archive({one("a.tga"), one("b.bmp"), one("c.jpg")});
  struct Case {
    const char* name;
    uint32_t flags;
    D3DX_SURFACEFORMAT format;
    uint32_t texel;  // 0: not compared (lossy file)
  } cases[] = {
      {"a.tga", 0, D3DX_SF_A4R4G4B4, 0xFF84},                  // alpha F, red F, green 8, blue 4
      {"b.bmp", 0, D3DX_SF_A1R5G5B5, 0xFE08},                  // alpha 1, red 31, green 16, blue 8
      {"c.jpg", 0, D3DX_SF_A1R5G5B5, 0},
      {"c.jpg", TEXTURE_FORCE_ALPHA, D3DX_SF_A4R4G4B4, 0},
  };
  for (const Case& c : cases) {
    Texture t(c.name, c.flags, D3DX_SF_A8R8G8B8);
    EXPECT_EQ(t.dxTexture->format(), c.format) << c.name;
    EXPECT_EQ(t.surfaceDesc.ddpfPixelFormat.rgbBitCount, 16u);
    if (c.texel) {
      EXPECT_EQ(texel(t, 0, 0), c.texel) << c.name;
    }
  }
  // An empty texture always asks for the format with alpha.
  Texture empty(8, 8, D3DX_SF_A8R8G8B8);
  EXPECT_EQ(empty.dxTexture->format(), D3DX_SF_A4R4G4B4);
  // White fills write the colour masks with alpha 0.
  empty.fillRect({0, 0, 2, 1}, true);
  empty.fillRect({1, 0, 300, 1}, false);  // cut to the surface
  EXPECT_EQ(texel(empty, 0, 0), 0x0FFFu);
  EXPECT_EQ(texel(empty, 1, 0), 0u);
}

TEST_F(TextureTest, HalvingKeepsSkinsInImagePixels) {
  archive({image("big.tga", 300, 200)});
  Texture t("big.tga", TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN);
  EXPECT_EQ(t.scaleFactor, 2);
  EXPECT_EQ(t.width, 512);
  EXPECT_EQ(t.height, 512);
  EXPECT_EQ(t.subTextures->count(), 0u);
  auto* q = dynamic_cast<Quad*>(t.skins[0]);
  EXPECT_EQ(q->uRight, 300.0f / 512.0f);
  EXPECT_EQ(q->vBottom, 200.0f / 512.0f);
  EXPECT_EQ(q->width, 300.0f);
  EXPECT_EQ(q->height, 200.0f);
  EXPECT_TRUE(engine_.logHas("MemoryImageFile::halveSize(): Halving texture size (original size: 300x200)"));
}

TEST_F(TextureTest, MosaicTilesStepsAndBorders) {
  archive({image("wide.tga", 300, 200), image("huge.tga", 600, 300)});
  {
    Texture t("wide.tga", 0, D3DX_SF_UNKNOWN);
    EXPECT_EQ(t.subTextures->count(), 2u);
    EXPECT_TRUE(engine_.logHas("Texture::buildMosaic(): Mosaic axis: X "));
    EXPECT_TRUE(engine_.logHas("Texture::buildMosaic(): Created 2 subTextures."));
    // Only x is tiled: steps 254 and 256, no border in y.
    std::vector<uint32_t> px = pattern(300, 200);
    EXPECT_EQ(texel(*tile(t, 0), 1, 0), px[0]);
    EXPECT_EQ(texel(*tile(t, 1), 1, 199), px[size_t(199 * 300 + 254)]);
    EXPECT_EQ(texel(*tile(t, 1), 0, 0), px[253]);
    // The last tile repeats the image's last column to its right.
    EXPECT_EQ(texel(*tile(t, 1), 47, 5), px[size_t(5 * 300 + 299)]);
    EXPECT_EQ(texel(*tile(t, 1), 46, 5), px[size_t(5 * 300 + 299)]);
  }
  Texture t("huge.tga", 0, D3DX_SF_UNKNOWN);
  EXPECT_TRUE(engine_.logHas("Texture::buildMosaic(): Mosaic axis: X Y"));
  EXPECT_TRUE(engine_.logHas("Texture::buildMosaic(): Created 6 subTextures."));
  ASSERT_EQ(t.subTextures->count(), 6u);
  std::vector<uint32_t> px = pattern(600, 300);
  auto at = [&](int x, int y) { return px[size_t(y * 600 + x)]; };
  // Image pixel (0, 0) at (1, 1) of the first tile, repeated into the border.
  EXPECT_EQ(texel(*tile(t, 0), 1, 1), at(0, 0));
  EXPECT_EQ(texel(*tile(t, 0), 0, 1), at(0, 0));
  EXPECT_EQ(texel(*tile(t, 0), 1, 0), at(0, 0));
  // Pixel (254, 0) at (1, 1) of the second tile, whose column 0 holds column 253.
  EXPECT_EQ(texel(*tile(t, 1), 1, 1), at(254, 0));
  EXPECT_EQ(texel(*tile(t, 1), 0, 1), at(253, 0));
  // The second row starts at image row 254, with row 253 above it.
  EXPECT_EQ(texel(*tile(t, 3), 1, 1), at(0, 254));
  EXPECT_EQ(texel(*tile(t, 3), 1, 0), at(0, 253));
  // The tiles take the image's alpha flag; the whole image is one mosaic skin of its size.
  EXPECT_TRUE(tile(t, 5)->hasAlpha);
  ASSERT_EQ(t.skins.size(), 1u);
  auto* m = dynamic_cast<TextureSkin*>(t.skins[0]);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getClassInfo()->name, "Skin");
  EXPECT_EQ(m->columns, 3);
  EXPECT_EQ(m->rows, 2);
  EXPECT_EQ(m->width, 600.0f);
  EXPECT_EQ(m->height, 300.0f);
  // Each cell is a quad owned by its tile, after the tile's own whole skin.
  EXPECT_EQ(tile(t, 4)->skins.size(), 2u);
  EXPECT_EQ(m->tiles[4], tile(t, 4)->skins[1]);
  EXPECT_EQ(m->tiles[4]->width, 254.0f);
  EXPECT_EQ(m->tiles[5]->width, 600.0f - 508.0f);
  EXPECT_EQ(m->tiles[5]->height, 300.0f - 254.0f);
}

TEST_F(TextureTest, SideFileSkinsOriginsAndMosaicCells) {
  archive({image("ship.tga", 600, 300),
           {"ship.tga.ini", text("[Skin 0]\nleft=0\ntop=0\nwidth=33\nheight=20\n"
                                 "[Skin 1]\nleft=0\ntop=0\nwidth=33\nheight=20\norigin_adjust_x=3\norigin_adjust_y=2\n"
                                 "[Skin 2]\nleft=250\ntop=250\nwidth=10\nheight=10\n")},
           image("plain.tga", 64, 64),
           {"plain.tga.ini", text("[Skin 0]\nleft=0\ntop=0\nwidth=33\nheight=21\norigin_adjust_x=3\n"
                                  "[Skin 1]\nleft=32\ntop=16\nwidth=32\nheight=48\n")},
           image("empty.tga", 8, 8),
           {"empty.tga.ini", text("left=1\n")}});
  {
    Texture t("plain.tga", 0, D3DX_SF_UNKNOWN);
    EXPECT_TRUE(engine_.logHas("Texture::loadSkins(): Texture contains 2 skins."));
    ASSERT_EQ(t.skins.size(), 2u);
    auto* a = static_cast<Quad*>(t.skins[0]);
    EXPECT_EQ(a->origin, Vector3(-3.5f, 0.5f, 0.0f));
    EXPECT_EQ(a->width, 33.0f);
    auto* b = static_cast<Quad*>(t.skins[1]);
    EXPECT_EQ(b->origin, Vector3());
    EXPECT_EQ(b->getRectCoords()->bottom, 64);
    EXPECT_EQ(b->uLeft, 32.0f / 256.0f);
  }
  {
    Texture t("empty.tga", 0, D3DX_SF_UNKNOWN);  // no sections: no skins
    EXPECT_TRUE(t.skins.empty());
  }
  Texture t("ship.tga", 0, D3DX_SF_UNKNOWN);
  ASSERT_EQ(t.skins.size(), 3u);
  // A mosaic skin keeps its origin, odd-size correction included.
  EXPECT_EQ(t.skins[0]->origin, Vector3(-0.5f, 0.0f, 0.0f));
  EXPECT_EQ(t.skins[1]->origin, Vector3(-3.5f, 2.0f, 0.0f));
  // Skin 2 (250..260 in both axes) touches four tiles: 4 + 6 units wide and high.
  auto* m = static_cast<TextureSkin*>(t.skins[2]);
  EXPECT_EQ(m->columns, 2);
  EXPECT_EQ(m->rows, 2);
  EXPECT_EQ(m->width, 10.0f);
  EXPECT_EQ(m->height, 10.0f);
  EXPECT_EQ(m->tiles[0]->texture, tile(t, 0));
  EXPECT_EQ(m->tiles[3]->texture, tile(t, 4));
  EXPECT_EQ(*m->tiles[0]->getRectCoords(), (PixelRect{251, 251, 255, 255}));
  EXPECT_EQ(*m->tiles[3]->getRectCoords(), (PixelRect{1, 1, 7, 7}));
  EXPECT_EQ(m->tiles[1]->width, 6.0f);
  EXPECT_EQ(m->tiles[1]->height, 4.0f);
}

TEST_F(TextureTest, EveryImageOfTheStandInDataLoadsWithItsFrames) {
  kez->fileManager->useWad(std::string(QMX_TEST_DATA_DIR) + "/Qmxdemo.dat");
  int images = 0, mosaics = 0;
  for (const resources::ResourceRow& r : resources::table()) {
    if (r.kind != resources::Kind::Sprite && r.kind != resources::Kind::StartupTexture &&
        r.kind != resources::Kind::FontTexture)
      continue;
    SCOPED_TRACE(r.file);
    Texture t(r.file, r.flags, D3DX_SF_UNKNOWN);
    ++images;
    mosaics += t.subTextures->count() > 0;
    ASSERT_EQ(int(t.skins.size()), r.frames);
    if (r.kind == resources::Kind::FontTexture) continue;
    for (int i = 0; i < r.frames; ++i) {
      resources::FrameRect f = resources::frameRect(r, i);
      EXPECT_EQ(t.skins[size_t(i)]->width, float(f.width)) << "frame " << i;
      EXPECT_EQ(t.skins[size_t(i)]->height, float(f.height)) << "frame " << i;
    }
  }
  EXPECT_GT(images, 0);
  EXPECT_GT(mosaics, 0);  // with 256 x 256 surfaces the large pictures are mosaics
}

TEST_F(TextureTest, SelectCountsATextureOncePerFrame) {
  Texture a(8, 8, D3DX_SF_A8R8G8B8), b(8, 8, D3DX_SF_A8R8G8B8);
  int32_t* fc = kez->frameCounters;
  fc[Kez::FC_TEXTURES_USED] = fc[Kez::FC_TEXTURE_BYTES_USED] = 0;
  kez->frameCount = 7;
  a.select();
  a.select();
  b.select();
  EXPECT_EQ(fc[Kez::FC_TEXTURES_USED], 2);
  EXPECT_EQ(fc[Kez::FC_TEXTURE_BYTES_USED], 2 * 4 * 256 * 256);
  kez->frameCount = 8;
  a.select();
  EXPECT_EQ(fc[Kez::FC_TEXTURES_USED], 3);
  EXPECT_EQ(kez->pKezGraphics->dxDevice->getTexture(), a.dxTexture);
}

TEST(TextureSkin, LayoutFollowsTheTiles) {
  LiveEngine engine;
  engine.start();
  kez->pKezGraphics->bSimulate256x256TextureHW = 0;
  Texture tex(256, 256, D3DX_SF_A8R8G8B8);
  // Rows of different heights: each row advances by the height of its last tile.
  const float sizes[4][2] = {{256, 256}, {256, 100}, {256, 256}, {256, 256}};
  std::vector<std::unique_ptr<Quad>> quads;
  TextureSkin m;
  m.setGrid(2, 2);
  EXPECT_EQ(m.tileCount, 4);
  EXPECT_EQ(m.vertices.vertexCount, 16);
  for (int k = 0; k < 4; ++k) {
    quads.push_back(std::make_unique<Quad>());
    quads.back()->texture = &tex;
    quads.back()->setPixelRect(0, 0, int32_t(sizes[k][0]), int32_t(sizes[k][1]));
    m.tiles[size_t(k)] = quads.back().get();
  }
  m.build();
  EXPECT_EQ(m.width, 512.0f);
  EXPECT_EQ(m.height, 512.0f);
  const Vertex* v = m.vertices.vertexData;
  EXPECT_EQ(v[0].x, -256.0f);
  EXPECT_EQ(v[0].y, 256.0f);
  EXPECT_EQ(v[3].x, 0.0f);
  EXPECT_EQ(v[3].y, 0.0f);
  EXPECT_EQ(v[8].y, 256.0f - 100.0f);  // the second row starts below the 100-high last tile
  EXPECT_EQ(v[5].u, 1.0f);
  EXPECT_EQ(v[6].v, 100.0f / 256.0f);
  // One strip per tile with the tile's texture, from the shared buffer.
  auto& d = dynamic_cast<RecordingGraphicsDevice&>(*kez->pKezGraphics->dxDevice);
  d.calls.clear();
  m.draw(nullptr);
  std::vector<std::string> draws;
  for (const std::string& c : d.calls)
    if (c.rfind("drawPrimitiveVB", 0) == 0) draws.push_back(c);
  const std::string vb = "drawPrimitiveVB TRIANGLESTRIP vb" + std::to_string(m.vertices.dxVBuffer->id());
  EXPECT_EQ(draws, (std::vector<std::string>{vb + " 0 4", vb + " 4 4", vb + " 8 4", vb + " 12 4"}));
  // An empty grid draws nothing and measures nothing.
  TextureSkin none;
  none.setGrid(0, 3);
  none.build();
  EXPECT_EQ(none.width, 0.0f);
  none.draw(nullptr);
}

// ---------------------------------------------------------------- refused side files

TEST(TextureSideFile, ValuesMustDescribeRectanglesInsideTheImage) {
  struct Case {
    const char* ini;
    const char* problem;  // empty: accepted
  } cases[] = {
      {"[Skin 0]\nleft=0\ntop=0\nwidth=64\nheight=32\n", ""},
      {"[Skin 0]\nleft=63\ntop=31\nwidth=1\nheight=1\norigin_adjust_x=-9\n", ""},
      {"[Skin 0]\nleft=0\ntop=0\nwidth=0\nheight=0\n", ""},
      {"[Skin 0]\nleft=0\ntop=0\nwidth=64\n",
       "Key 'height' could not be found in section 'Skin 0'. Side file: 'f.tga.ini'."},
      {"[Skin 0]\nleft=0\ntop=0\nwidth=1\nheight=1\n[Other]\nleft=0\n",
       "Key 'left' could not be found in section 'Skin 1'. Side file: 'f.tga.ini'."},
      {"[Skin 0]\nleft=-1\ntop=0\nwidth=4\nheight=4\n",
       "Side file 'f.tga.ini', section 'Skin 0': 'left' is negative (-1)."},
      {"[Skin 0]\nleft=0\ntop=0\nwidth=1\nheight=1\n[Skin 1]\nleft=0\ntop=0\nwidth=4\nheight=-4\n",
       "Side file 'f.tga.ini', section 'Skin 1': 'height' is negative (-4)."},
      {"[Skin 0]\nleft=1\ntop=0\nwidth=64\nheight=4\n",
       "Side file 'f.tga.ini', section 'Skin 0': the rectangle 1,0 64x4 lies outside the 64x32 image."},
      {"[Skin 0]\nleft=0\ntop=30\nwidth=4\nheight=3\n",
       "Side file 'f.tga.ini', section 'Skin 0': the rectangle 0,30 4x3 lies outside the 64x32 image."},
      {"[Skin 0]\nleft=2147483647\ntop=0\nwidth=2147483647\nheight=1\n",
       "Side file 'f.tga.ini', section 'Skin 0': the rectangle 2147483647,0 2147483647x1 lies outside the 64x32 "
       "image."},
  };
  for (const Case& c : cases) {
    MemoryIniFile ini(reinterpret_cast<const uint8_t*>(c.ini), uint32_t(std::string(c.ini).size()));
    std::vector<SkinSpec> skinSpecs;
    std::string problem;
    bool ok = Texture::parseSideFile(ini, "f.tga.ini", 64, 32, skinSpecs, problem);
    EXPECT_EQ(ok, *c.problem == 0) << c.ini;
    EXPECT_EQ(problem, c.problem) << c.ini;
  }
}

TEST_F(TextureTest, BadSideFileIsFatalNamingFileAndSection) {
  archive({image("bad.tga", 32, 32), {"bad.tga.ini", text("[Skin 0]\nleft=0\ntop=0\nwidth=8\nheight=8\n"
                                                          "[Skin 1]\nleft=30\ntop=0\nwidth=8\nheight=8\n")},
           image("gap.tga", 32, 32), {"gap.tga.ini", text("[Skin 0]\nleft=0\ntop=0\nwidth=8\nheight=8\n[x]\n")}});
  EXPECT_EXIT(Texture("bad.tga", 0, D3DX_SF_UNKNOWN), ::testing::ExitedWithCode(255),
              "Side file 'bad.tga.ini', section 'Skin 1': the rectangle 30,0 8x8 lies outside the 32x32 image");
  EXPECT_EXIT(Texture("gap.tga", 0, D3DX_SF_UNKNOWN), ::testing::ExitedWithCode(255),
              "Key 'left' could not be found in section 'Skin 1'. Side file: 'gap.tga.ini'");
}

TEST_F(TextureTest, CopyingARectangleOfAHalvedImageIsFatal) {
  archive({image("big.tga", 300, 200)});
  Texture t("big.tga", TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN);
  MemoryImageFile image("big.tga");
  PixelRect r{0, 0, 4, 4};
  EXPECT_EXIT(t.copyImageData(image, &r, nullptr), ::testing::ExitedWithCode(255), "scaleFactor==1");
  // A rectangle outside the image is refused before any pixel is read.
  Texture whole(8, 8, D3DX_SF_A8R8G8B8);
  PixelRect outside{290, 190, 310, 200};
  EXPECT_EXIT(whole.copyImageData(image, &outside, nullptr), ::testing::ExitedWithCode(255), "Assertion failed");
}

}  // namespace

// ---------------------------------------------------------------- drawn through OpenGL (offscreen)

namespace {

// An engine with a window, so the device is the OpenGL one, and the default
// view: the plane z = 0 spans 800 x 600 units, one unit one pixel, y up.
class TextureDrawing : public TextureTest {
 protected:
  void SetUp() override {
    std::string error;
    window_.reset(PlatformWindow::create("texture test", error));
    ASSERT_TRUE(window_) << error;
    TextureTest::SetUp();
    ASSERT_EQ(dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice), nullptr);
    GraphicsDevice& d = device();
    d.setTransform(D3DTRANSFORMSTATE_VIEW, matrixLookAtLH(Vector3(0, 0, -400.0f), Vector3(0, 0, 0), Vector3(0, 1, 0)));
    d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  void TearDown() override {
    engine_.stop();
    window_.reset();
  }
  static GraphicsDevice& device() { return *kez->pKezGraphics->dxDevice; }
  // The skin with its origin at (x, y), in plain white.
  static void drawSkinAt(Skin& s, float x, float y) { s.drawAt(x, y, 0.0f, 0xFFFFFFFF); }
  // The back buffer as ARGB words, top row first.
  static std::vector<uint32_t> snapshot() {
    LockedRect r;
    EXPECT_TRUE(device().lockBackBuffer(r));
    std::vector<uint32_t> out(size_t(r.width) * size_t(r.height));
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        out[size_t(y * r.width + x)] = reinterpret_cast<const uint32_t*>(r.bits + y * r.pitch)[x] | 0xFF000000u;
    device().unlockBackBuffer();
    return out;
  }
  std::unique_ptr<PlatformWindow> window_;
};

TEST_F(TextureDrawing, SkinsFromAnArchiveLandOnTheirPixels) {
  // A 16 x 16 picture of four solid quarters: red, green (top), blue, white (bottom).
  std::vector<uint32_t> quarters(256);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      quarters[size_t(y * 16 + x)] = y < 8 ? (x < 8 ? 0xFFFF0000 : 0xFF00FF00) : (x < 8 ? 0xFF0000FF : 0xFFFFFFFF);
  archive({image("gfx/sprite.tga", 64, 32),
           {"gfx/sprite.tga.ini", text("[Skin 0]\nleft=0\ntop=0\nwidth=16\nheight=16\n"
                                       "[Skin 1]\nleft=16\ntop=8\nwidth=33\nheight=21\n")},
           {"gfx/quarters.tga", imageBytes(engine_.dir, "q.tga", quarters, 16, 16)}});
  Texture t("gfx/sprite.tga", 0, D3DX_SF_UNKNOWN);
  Texture q("gfx/quarters.tga", 0, D3DX_SF_UNKNOWN);
  ASSERT_EQ(t.skins.size(), 2u);
  const std::vector<uint32_t> px = pattern(64, 32);
  auto imagePixel = [&](int x, int y) { return px[size_t(y * 64 + x)]; };
  // Skin 0 three times: centred at (-200, 100), with its bottom-left corner at
  // (100, -50) and with its top-right corner at (-300, -200).
  Skin& s0 = *t.skins[0];
  // A clear colour that no pixel of the picture has.
  const uint32_t background = 0xFF010101;
  device().clear(nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
  device().beginScene();
  drawSkinAt(s0, -200.0f, 100.0f);
  s0.setAnchor(1);
  drawSkinAt(s0, 100.0f, -50.0f);
  s0.setAnchor(9);
  drawSkinAt(s0, -300.0f, -200.0f);
  // Skin 1 (odd size, shifted by half a unit onto whole pixels) centred at (0, 0).
  drawSkinAt(*t.skins[1], 0.0f, 0.0f);
  // The quarters turned a quarter turn to the left and doubled, centred at
  // (200, 100): red goes to the bottom left, green to the top left.
  Renderable turned;
  turned.setImage(q.skins[0]);
  turned.setPosition(200.0f, 100.0f, 0.0f);
  turned.setAngle(1.5707964f);
  turned.setScaleXY(2.0f);
  turned.bSkipVisibility = 1;
  turned.draw();
  // The same at half brightness, centred at (200, -100).
  q.skins[0]->drawAt(200.0f, -100.0f, 0.0f, 0xFF808080);
  device().endScene();
  const std::vector<uint32_t> shot = snapshot();
  auto screen = [&](int x, int y) { return shot[size_t(y * 800 + x)]; };
  struct Placed {
    int left, top;  // screen pixel of the skin's top-left texel
    int w, h;
    int imageLeft, imageTop;
  } placed[] = {{192, 192, 16, 16, 0, 0}, {500, 334, 16, 16, 0, 0}, {84, 500, 16, 16, 0, 0}, {384, 290, 33, 21, 16, 8}};
  // The turned picture covers the screen's pixels 584..615 x 184..215, each
  // quarter 16 pixels wide (the outermost pixels blend with what lies beyond
  // the picture on the surface, so the corners are probed two pixels in).
  struct Quarter {
    int x, y;
    uint32_t colour;
  } quarterPixels[] = {{592 - 6, 192 - 6, 0xFF00FF00}, {592 + 6, 208 + 6, 0xFFFF0000}, {608 + 6, 192 - 6, 0xFFFFFFFF},
                       {608 - 6, 208 + 6, 0xFF0000FF}, {583, 200, background},      {616, 200, background},
                       {586, 186, 0xFF00FF00},         {613, 213, 0xFF0000FF}};
  for (const Quarter& c : quarterPixels) EXPECT_EQ(screen(c.x, c.y), c.colour) << c.x << "," << c.y;
  // Half brightness: 0x80 of each full channel (within rounding).
  for (auto [x, y, full] : {std::tuple{396, 396, 0xFFFF0000u}, {404, 404, 0xFFFFFFFFu}, {396, 404, 0xFF0000FFu}}) {
    uint32_t c = screen(x + 200, y);
    EXPECT_NEAR(int((c >> 16) & 0xFF), int((full >> 16) & 0xFF) / 2, 1) << x << "," << y;
    EXPECT_NEAR(int(c & 0xFF), int(full & 0xFF) / 2, 1) << x << "," << y;
  }
  for (const Placed& p : placed) {
    for (auto [dx, dy] : {std::pair{0, 0}, {p.w - 1, 0}, {0, p.h - 1}, {p.w - 1, p.h - 1}, {p.w / 2, p.h / 2}})
      EXPECT_EQ(screen(p.left + dx, p.top + dy), imagePixel(p.imageLeft + dx, p.imageTop + dy))
          << p.left << "," << p.top << " +" << dx << "," << dy;
    // The pixels just outside stay the clear colour.
    EXPECT_EQ(screen(p.left - 1, p.top), background) << p.left;
    EXPECT_EQ(screen(p.left + p.w, p.top + p.h - 1), background) << p.left;
    EXPECT_EQ(screen(p.left, p.top - 1), background) << p.left;
    EXPECT_EQ(screen(p.left + p.w - 1, p.top + p.h), background) << p.left;
  }
}

TEST_F(TextureDrawing, MosaicLooksLikeTheWholeImage) {
  archive({image("gfx/backdrop.tga", 600, 300),
           {"gfx/backdrop.tga.ini", text("[Skin 0]\nleft=0\ntop=0\nwidth=600\nheight=300\n"
                                         "[Skin 1]\nleft=200\ntop=200\nwidth=201\nheight=99\n")}});
  auto drawFrame = [&](Texture& t, float shift) {
    device().clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device().beginScene();
    drawSkinAt(*t.skins[0], shift, shift);
    // Across four tiles, anchored at its top-left corner.
    t.skins[1]->setAnchor(7);
    drawSkinAt(*t.skins[1], -395.0f, 295.0f);
    device().endScene();
    return snapshot();
  };
  // Exactly on the pixels, then a quarter unit either way, so that pixels next
  // to the seams blend in the tiles' borders on each side.
  const float shifts[3] = {0.0f, 0.25f, -0.25f};
  std::vector<uint32_t> mosaic[3], whole[3];
  {
    Texture t("gfx/backdrop.tga", 0, D3DX_SF_UNKNOWN);  // 256 x 256 surfaces: six tiles
    ASSERT_EQ(t.subTextures->count(), 6u);
    ASSERT_NE(dynamic_cast<TextureSkin*>(t.skins[1]), nullptr);
    for (int i = 0; i < 3; ++i) mosaic[i] = drawFrame(t, shifts[i]);
  }
  kez->pKezGraphics->bSimulate256x256TextureHW = 0;
  {
    Texture t("gfx/backdrop.tga", 0, D3DX_SF_UNKNOWN);  // one surface holds it all
    ASSERT_EQ(t.subTextures->count(), 0u);
    ASSERT_NE(dynamic_cast<Quad*>(t.skins[1]), nullptr);
    for (int i = 0; i < 3; ++i) whole[i] = drawFrame(t, shifts[i]);
  }
  ASSERT_EQ(mosaic[0].size(), whole[0].size());
  size_t differ = 0;
  for (size_t i = 0; i < mosaic[0].size(); ++i) differ += mosaic[0][i] != whole[0][i];
  EXPECT_EQ(differ, 0u);
  // Off the pixels, every pixel blends four texels; at the seams (screen
  // columns 354 and 608, row 404) the tiles' borders supply the neighbours, so
  // the seams do not show. The image's outer edge is left out: there the whole
  // texture wraps around while the tiles repeat the edge.
  for (int k = 1; k < 3; ++k) {
    int worst = 0;
    for (int y = 151; y < 449; ++y)
      for (int x = 102; x < 699; ++x)
        for (int s : {16, 8, 0}) {
          size_t i = size_t(y * 800 + x);
          worst = std::max(worst, std::abs(int((mosaic[k][i] >> s) & 0xFF) - int((whole[k][i] >> s) & 0xFF)));
        }
    EXPECT_LE(worst, 1) << "shifted by " << shifts[k];
  }
  // And both show the image, texel for texel, where the whole skin lies.
  const std::vector<uint32_t> px = pattern(600, 300);
  for (auto [x, y] : {std::pair{0, 0}, {253, 253}, {254, 254}, {507, 10}, {599, 299}, {300, 150}})
    EXPECT_EQ(mosaic[0][size_t((150 + y) * 800 + 100 + x)], px[size_t(y * 600 + x)]) << x << "," << y;
  // Skin 1's top-left texel at the screen's pixel (5, 5).
  EXPECT_EQ(mosaic[0][size_t(5 * 800 + 5)], px[size_t(200 * 600 + 200)]);
  EXPECT_EQ(mosaic[0][size_t((5 + 98) * 800 + 5 + 200)], px[size_t(298 * 600 + 400)]);
}

}  // namespace
