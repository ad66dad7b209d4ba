// The quad font: symbols and escapes, measuring, alignment, accents, shadows,
// drawing through the glyph cache, and the cache's rows and their reuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Console.h"
#include "engine/FileManager.h"
#include "engine/FontQuad.h"
#include "engine/FontQuadCacheEntry.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Quad.h"
#include "engine/Renderable.h"
#include "engine/Texture.h"
#include "game/startup/ResourceTable.h"
#include "language/Language.h"
#include "platform/PlatformWindow.h"
#include "platform/PrivateProfile.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/BackBuffer.h"
#include "support/GlyphSheet.h"
#include "support/LiveEngine.h"

namespace {

// A headless engine (recording device) and a font over one generated sheet of
// the symbols 33..255, with the accented letters composed.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.start();
    sheet = makeGlyphSheet(33, 255);
    font = new FontQuad();
    font->spaceWidth = 5;
    font->defaultSpacing = 1;
    font->upperAccentBase = 2;
    font->lowerAccentBase = 4;
    font->addSourceTexture(sheet, 33);
    font->buildFont();
  }
  void TearDown() override {
    delete font;
    delete sheet;
    setDetailLevelOption(MAX_DETAIL_LEVEL);
  }
  int32_t width(const char* text) {
    int32_t w = 0, h = 0;
    font->getTextSize(text, nullptr, w, h);
    return w;
  }

  LiveEngine engine;
  Texture* sheet = nullptr;
  FontQuad* font = nullptr;
};

TEST_F(FontTest, SymbolsAndEscapes) {
  struct Case {
    std::string text;
    std::vector<int> symbols;
  };
  const Case cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xC9t\xE9", {201, 't', 233}},
      {std::string("\xFF\x81\x82x"), {256 + ((1 << 7) | 2), 'x'}},
      {std::string("\xFF\x00\x01", 3), {FontQuad::NO_SYMBOL}},  // the text ends at the zero byte
      {"\xFF\xFF\xFF", {256 + 16383}},
      {"a\xFF", {'a', FontQuad::NO_SYMBOL}},             // cut off after the escape byte
      {"a\xFF\x85", {'a', FontQuad::NO_SYMBOL}},         // cut off after one byte
  };
  for (const Case& c : cases) {
    std::vector<int> got;
    for (int32_t i = 0; c.text.c_str()[i]; ++i) {
      got.push_back(FontQuad::nextChar(c.text.c_str(), i));
      ASSERT_LT(size_t(i), c.text.size() + 1);
    }
    EXPECT_EQ(got, c.symbols) << c.text;
    EXPECT_EQ(FontQuad::countSymbols(c.text.c_str()), int32_t(c.symbols.size()));
  }
}

TEST_F(FontTest, LoadingSkipsTheSpaceAndComputesMetrics) {
  // 'A' (65) is 4 + 0 wide, 10 high; the tallest glyph is 10.
  EXPECT_EQ(font->maxHeight, 10);
  EXPECT_EQ(font->capHeight, 10);
  EXPECT_EQ(font->nextSymbolToLoad, 256);
  EXPECT_EQ(font->symbolData[32].pBaseQuad, nullptr);
  // A source starting at symbol 1 passes its 32nd frame over.
  FontQuad f;
  std::unique_ptr<Texture> small(makeGlyphSheet(33, 80));
  f.addSourceTexture(small.get(), 1);
  EXPECT_EQ(f.symbolData[32].pBaseQuad, nullptr);
  EXPECT_EQ(f.symbolData[31].pBaseQuad, small->skins[30]);
  EXPECT_EQ(f.symbolData[33].pBaseQuad, small->skins[32]);
  // Continuing (0xFFFF) where the previous source ended.
  std::unique_ptr<Texture> more(makeGlyphSheet(33, 35));
  f.addSourceTexture(more.get(), 0xFFFF);
  EXPECT_EQ(f.symbolData[49].pBaseQuad, more->skins[0]);
  EXPECT_EQ(f.firstSource, small.get());
}

TEST_F(FontTest, MeasuresWithSpacingAndStopsAtTheMaximumWidth) {
  // A = 4 wide, B = 5 wide, each plus spacing 1.
  EXPECT_EQ(width("AB"), 4 + 1 + 5 + 1);
  int32_t w = 0, h = 0;
  font->getTextSize("AbA", nullptr, w, h);
  EXPECT_EQ(h, 10);
  // Unknown symbols take spaceWidth and no spacing.
  EXPECT_EQ(width(" "), 5);
  EXPECT_EQ(width("\xFF\xFF\xFF"), 5);
  EXPECT_EQ(width("A\xFF"), 5 + 5);
  // The maximum width: the number of bytes that fit; an escape is never cut.
  int32_t max = 12;
  font->getTextSize("ABAB", &max, w, h);
  EXPECT_EQ(max, 2);
  EXPECT_EQ(w, 11);
  max = 8;
  font->getTextSize("A\xFF\x81\x82xyz", &max, w, h);
  EXPECT_EQ(max, 1);
  EXPECT_EQ(w, 5);
  max = 1000;
  font->getTextSize("AB", &max, w, h);
  EXPECT_EQ(max, 1000);
}

TEST_F(FontTest, CompositeLettersCentreTheAccentAndLiftIt) {
  const FontQuad::SymbolData& e = font->symbolData[201];  // É: E + acute
  EXPECT_EQ(e.pBaseQuad, font->symbolData[int('E')].pBaseQuad);
  EXPECT_EQ(e.pAccentQuad, font->symbolData[180].pBaseQuad);
  // (E width 8 + 1 - 3) / 2 = 3; 3 - upperAccentBase 2 + 1 = 2.
  EXPECT_EQ(e.accentX, 3);
  EXPECT_EQ(e.accentY, 2);
  // é over a lower-case letter: 3 - 4 + 1 = 0; ç keeps 0 as given.
  EXPECT_EQ(font->symbolData[233].accentY, 0);
  EXPECT_EQ(font->symbolData[231].accentY, 0);
  EXPECT_EQ(font->symbolData[231].pAccentQuad, font->symbolData[184].pBaseQuad);
  EXPECT_EQ(font->symbolData[236].pBaseQuad, font->symbolData[127].pBaseQuad);
  EXPECT_EQ(font->symbolData[159].pAccentQuad, font->symbolData[168].pBaseQuad);
  EXPECT_EQ(width("\xC9"), width("E"));
}

TEST_F(FontTest, CompositeWithoutAccentGlyphIsFatal) {
  FontQuad f;
  EXPECT_EXIT(f.setCompositeChar(201, 'E', 180, -999, -999), ::testing::ExitedWithCode(255),
              "pAccentQuad!=NULL");
}


// The draw calls since the last look.
int countDraws(RecordingGraphicsDevice& d) {
  int n = countDrawCalls(d);
  d.calls.clear();
  return n;
}

class FontCache : public FontTest {
 protected:
  RecordingGraphicsDevice& device() { return dynamic_cast<RecordingGraphicsDevice&>(*kez->pKezGraphics->dxDevice); }
  FontQuadCacheEntry* entryOf(const std::string& text) {
    for (KezBase* e = font->cacheEntries->firstKezChild(); e; e = e->nextKezSibling())
      if (static_cast<FontQuadCacheEntry*>(e)->text == text) return static_cast<FontQuadCacheEntry*>(e);
    return nullptr;
  }
  void frame(int n) { kez->frameCount = n; }
};

TEST_F(FontCache, RowsPerTextureFollowTheTallestGlyph) {
  struct Case {
    int glyphHeight, rows;
  } cases[] = {{15, 16}, {20, 12}, {255, 1}};
  for (const Case& c : cases) {
    std::unique_ptr<Texture> t(makeGlyphSheet(33, 40, c.glyphHeight));
    FontQuad f;
    f.addSourceTexture(t.get(), 65);
    ASSERT_EQ(f.maxHeight, c.glyphHeight);
    FontQuadCacheEntry* first = f.createCacheTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f.cacheEntryCount(), c.rows);
    EXPECT_EQ(f.cacheTextureCount(), 1);
    auto* last = static_cast<FontQuadCacheEntry*>(f.cacheEntries->lastChild);
    EXPECT_EQ(last->rowRect, (PixelRect{0, (c.rows - 1) * (c.glyphHeight + 1), 256, c.rows * (c.glyphHeight + 1)}));
    EXPECT_EQ(first->lastUsedFrame, -1000);
    EXPECT_TRUE(engine.logHas(Kez::format("FontQuad::createCacheTexture(): Creating new cache texture (%d cache entries).", c.rows)));
  }
  // No row fits a 256-pixel texture: texts are drawn directly.
  std::unique_ptr<Texture> tall(makeGlyphSheet(33, 33, 256));
  FontQuad f;
  f.addSourceTexture(tall.get(), 65);
  EXPECT_EQ(f.createCacheTexture(), nullptr);
  f.drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "AAAA");
  EXPECT_EQ(countDraws(device()), 4);
}

TEST_F(FontCache, RepeatedTextKeepsItsRowAndIsNotBuiltAgain) {
  RecordingGraphicsDevice& d = device();
  d.calls.clear();
  frame(10);
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "Hello");
  EXPECT_EQ(font->cacheFills, 1);
  EXPECT_EQ(countDraws(d), 1);  // one quad for the whole text
  FontQuadCacheEntry* row = entryOf("Hello");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->lastUsedFrame, 10);
  // The row's quad is exactly the text's glyphs: widths plus spacing but the last.
  EXPECT_EQ(row->quad->getRectCoords()->Width(), width("Hello") - 1);
  EXPECT_EQ(row->quad->getRectCoords()->Height(), 10);
  for (int f = 11; f < 20; ++f) {
    frame(f);
    font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "Hello");
  }
  EXPECT_EQ(font->cacheFills, 1);
  EXPECT_EQ(entryOf("Hello"), row);
  EXPECT_EQ(font->cacheTextureCount(), 1);
}

TEST_F(FontCache, RowsAreReusedAfterTheirTimeToLive) {
  ASSERT_EQ(font->cacheTTLframes, 2);
  frame(10);
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "first");
  FontQuadCacheEntry* row = entryOf("first");
  frame(12);
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "second");
  EXPECT_NE(entryOf("second"), row);
  EXPECT_EQ(entryOf("first"), row);
  frame(13);
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "third");
  EXPECT_EQ(entryOf("third"), row);
  EXPECT_EQ(entryOf("first"), nullptr);
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "first");
  EXPECT_EQ(font->cacheFills, 4);
  // Different texts of one frame never share a row.
  frame(100);
  const char* texts[] = {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg", "hhhh", "iiii", "jjjj",
                         "kkkk", "llll", "mmmm", "nnnn", "oooo", "pppp", "qqqq", "rrrr", "ssss", "tttt",
                         "uuuu", "vvvv", "wwww", "xxxx", "yyyy", "zzzz"};
  for (const char* t : texts) font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, t);
  std::vector<FontQuadCacheEntry*> rows;
  for (const char* t : texts) rows.push_back(entryOf(t));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(std::unique(rows.begin(), rows.end()), rows.end());
  EXPECT_EQ(std::count(rows.begin(), rows.end(), nullptr), 0);
  EXPECT_EQ(font->cacheTextureCount(), 2);  // 23 rows of 11 pixels per texture
}

// Many cache textures made in a row, their rows reused by later texts, and
// the display rebuilt in between (as a changed screen mode does): every text
// is still drawn as one quad from a row of its own, and nothing is touched
// after it is freed (the sanitizer build watches the copies into the rows).
TEST_F(FontCache, ManyTexturesMadeAndReusedAcrossADisplayRebuild) {
  auto textOf = [](int round, int i) {
    // Long and short texts, accents and a text wider than a row among them.
    std::string t = Kez::format("%d-%d ", round, i) + std::string(size_t(1 + (i * 7) % 23), char('a' + i % 26));
    if (i % 5 == 0) t += "\xc9\xe9";
    if (i == 37) t = std::string(300, 'W');
    return t;
  };
  int frameNo = 100;
  int textures = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    frame(frameNo);
    // The rebuild below makes a new device: it is asked for again each round.
    RecordingGraphicsDevice& d = device();
    d.calls.clear();
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) texts.push_back(textOf(round, i));
    for (const std::string& t : texts) font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, t.c_str());
    EXPECT_GT(countDraws(d), 60);
    // Texts of one frame never share a row; 60 texts need three textures of
    // 23 rows (the wide text takes two rows of the same text).
    std::set<FontQuadCacheEntry*> rows;
    for (const std::string& t : texts)
      if (t.size() < 300) rows.insert(entryOf(t));
    EXPECT_EQ(rows.size(), 59u);
    EXPECT_EQ(rows.count(nullptr), 0u);
    if (round == 0) textures = font->cacheTextureCount();
    EXPECT_GE(textures, 3);
    // Later rounds reuse the rows of earlier ones: no texture is added.
    EXPECT_EQ(font->cacheTextureCount(), textures);
    frameNo += font->cacheTTLframes + 1;
    if (round == 1) {
      kez->objects.forEach(&KezBase::onApplicationFocusLost);
      kez->pKezGraphics->releaseDXobjects();
      kez->pKezGraphics->allocateDXobjects();
      kez->objects.forEach(&KezBase::onApplicationFocusGained);
    }
  }
  EXPECT_TRUE(engine.logHas(Kez::format("FontQuad::createCacheTexture(): Creating new cache texture (23 cache entries).")));
  // The font goes with every row and texture it made.
  delete font;
  font = nullptr;
}

TEST_F(FontCache, DirectDrawingCases) {
  RecordingGraphicsDevice& d = device();
  d.calls.clear();
  // Fewer than four bytes: always direct, one quad per glyph.
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "abc");
  EXPECT_EQ(countDraws(d), 3);
  // The flag, the font's own switch and the console's switch.
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, FontQuad::NO_CACHE, "abcd");
  EXPECT_EQ(countDraws(d), 4);
  font->bUseCache = 0;
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "abcd");
  EXPECT_EQ(countDraws(d), 4);
  font->bUseCache = 1;
  kez->console->executeCommand("fontcache 0");
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "abcd");
  EXPECT_EQ(countDraws(d), 4);
  EXPECT_EQ(font->cacheFills, 0);
  kez->console->executeCommand("fontcache 1");
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "abcd");
  EXPECT_EQ(countDraws(d), 1);
  // Accents are drawn directly beside the cached row: "Éé" + "xx" = two accents + the row.
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "\xC9\xE9xx");
  EXPECT_EQ(countDraws(d), 3);
}

TEST_F(FontCache, ShadowFollowsTheDetailLevel) {
  RecordingGraphicsDevice& d = device();
  d.calls.clear();
  font->drawTextShadowedAt(0, 0, 0, 0xFFFFFFFF, FontQuad::NO_CACHE, "ab", 2, -2, 0, 0xFF000000);
  EXPECT_EQ(countDraws(d), 4);
  kez->console->executeCommand("detail 0");
  font->drawTextShadowedAt(0, 0, 0, 0xFFFFFFFF, FontQuad::NO_CACHE, "ab", 2, -2, 0, 0xFF000000);
  EXPECT_EQ(countDraws(d), 2);
  setDetailLevelOption(1);
  kez->pKezGraphics->bBrokenAlphaOp = 1;
  font->drawTextShadowedAt(0, 0, 0, 0xFFFFFFFF, FontQuad::NO_CACHE, "ab", 2, -2, 0, 0xFF000000);
  EXPECT_EQ(countDraws(d), 2);
}

// Bytes naming glyphs the font does not have draw nothing for that glyph,
// whether drawn directly or through the cache, and never read past the text.
TEST_F(FontCache, UnknownSymbolsAndCutEscapesDrawNothing) {
  RecordingGraphicsDevice& d = device();
  struct Case {
    std::string text;
    int glyphs;
  } cases[] = {
      {"A\xFF", 1},          {"A\xFF\x85", 1},      {"\xFF\xFF\xFF", 0},     {"AB\xFF\x81\x82", 2},
      {"\xFF\x86\x80z", 1},  {"AB\xFF\xFF\xFF", 2}, {std::string("A\xFF\x01", 3), 1}, {" \x01\x1F", 0},
  };
  for (const Case& c : cases) {
    // Each case on its own heap copy, so reading past its end is caught.
    std::unique_ptr<char[]> text(new char[c.text.size() + 1]);
    std::memcpy(text.get(), c.text.c_str(), c.text.size() + 1);
    d.calls.clear();
    font->drawTextAt(0, 0, 0, 0xFFFFFFFF, FontQuad::NO_CACHE, text.get());
    EXPECT_EQ(countDraws(d), c.glyphs) << c.text;
    font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, text.get());
    int32_t w = 0, h = 0, max = 3;
    font->getTextSize(text.get(), &max, w, h);
  }
}

TEST_F(FontCache, WideTextsAreSplitAtSymbolStarts) {
  RecordingGraphicsDevice& d = device();
  // 60 accented letters, 360 pixels: no byte below 0x80 to split at.
  std::string wide(60, '\xE9');
  ASSERT_GE(width(wide.c_str()), 256);
  d.calls.clear();
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, wide.c_str());
  // Split into two parts of 30 letters, each drawn from the cache, plus 60 accents.
  EXPECT_EQ(font->cacheFills, 1);  // both parts are the same text
  EXPECT_EQ(countDraws(d), 60 + 2);
  // Escapes are never cut in two.
  std::string escapes;
  for (int i = 0; i < 200; ++i) escapes += "\xFF\x80\x81";
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, escapes.c_str());
  for (KezBase* e = font->cacheEntries->firstKezChild(); e; e = e->nextKezSibling()) {
    const std::string& t = static_cast<FontQuadCacheEntry*>(e)->text;
    if (!t.empty() && uint8_t(t[0]) == 0xFF) {
      EXPECT_EQ(t.size() % 3, 0u) << t.size();
    }
  }
}

// A surface that the device cannot lock, as a lost one.
class LostSurface : public DeviceTexture {
 public:
  explicit LostSurface(const DeviceTexture& like) {
    width_ = like.width();
    height_ = like.height();
    format_ = like.format();
  }
  bool lock(LockedRect&) override { return false; }
  void unlock() override {}
};

using FontCacheDeathTest = FontCache;

// A glyph that cannot be copied into its row, because the glyph sheet or the
// cache texture is lost, ends the program with the device's error and the
// copy's statement. A text without glyphs copies nothing and goes on.
TEST_F(FontCacheDeathTest, AGlyphCopyThatFailsIsFatal) {
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "first text");
  ASSERT_EQ(font->cacheTextureCount(), 1);
  auto* cache = static_cast<Texture*>(font->cacheTextures->firstKezChild());
  for (Texture* lost : {sheet, cache}) {
    SCOPED_TRACE(lost == sheet ? "glyph sheet" : "cache texture");
    // The child is a fresh run of this test: it tells what it got to on its
    // error output, which the fatal report follows.
    EXPECT_EXIT(
        {
          DeviceTexture* was = lost->dxTexture;
          lost->dxTexture = new LostSurface(*was);
          font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "      ");
          std::fputs("The blank text was drawn.\n", stderr);
          font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "other text");
          std::exit(4);
        },
        ::testing::ExitedWithCode(255),
        ::testing::AllOf(::testing::HasSubstr("The blank text was drawn.\n"),
                         ::testing::HasSubstr("Error: E_FAIL (0x887601c2)\n"
                                              " Statement: pQuad->getTexture()->dxTexture->BltFast( destRect.left,"
                                              "destRect.top, "
                                              "((Quad*)pFontQuad->symbolData[c].pBaseQuad)->getTexture()->dxTexture, "
                                              "((Quad*)pFontQuad->symbolData[c].pBaseQuad)->getRectCoords(), "
                                              "DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT)\n"
                                              " Function: FontQuadCacheEntry::fillCache()\n"
                                              " File: engine/FontQuadCacheEntry.cpp\n")));
  }
}

TEST_F(FontCache, TimeToLiveComesFromTheSettingsAndLogsUsage) {
  EXPECT_NE(readWholeFile(engine.settingsPath()).find("cacheTTLframes=2"), std::string::npos);
  font->drawTextAt(0, 0, 0, 0xFFFFFFFF, 0, "some text");
  delete font;
  font = nullptr;
  EXPECT_TRUE(engine.logHas("FontQuad::~FontQuad(): Cache usage: 1 textures (23 entries)."));
  // A value outside 0..1000 falls back to 2.
  PrivateProfile::writeString(engine.settingsPath(), "FontQuad", "cacheTTLframes", "-5");
  FontQuad f;
  EXPECT_EQ(f.cacheTTLframes, 2);
}


// With a window the engine draws through OpenGL offscreen; the view maps world
// units 1:1 onto the 800 x 600 back buffer, origin at its centre, y up.
class FontPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window.reset(PlatformWindow::create("font test", error));
    ASSERT_NE(window, nullptr) << error;
    engine.start();
    GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
    ASSERT_EQ(dynamic_cast<RecordingGraphicsDevice*>(&d), nullptr);
    ASSERT_EQ(d.backBufferWidth(), 800);
    d.setTransform(D3DTRANSFORMSTATE_VIEW, matrixIdentity());
    d.setTransform(D3DTRANSFORMSTATE_PROJECTION, matrixScaling(1.0f / 400.0f, 1.0f / 300.0f, 1.0f));
    sheet = makeGlyphSheet(33, 255);
    font = new FontQuad();
    font->spaceWidth = 5;
    font->upperAccentBase = 2;
    font->lowerAccentBase = 4;
    font->addSourceTexture(sheet, 33);
    font->buildFont();
    expected.assign(800 * 600, BLACK);
  }
  void TearDown() override {
    delete font;
    delete sheet;
    engine.stop();
    window.reset();
  }

  // The picture the text should give: every glyph and accent rectangle of the
  // text drawn at (x, y) in `colour`, painted over what is there.
  void expect(float x, float y, uint32_t flags, const char* text, uint32_t colour) {
    int32_t w = 0, h = 0;
    font->getTextSize(text, nullptr, w, h);
    int px = int(x), py = int(y);
    if (flags & FontQuad::CENTER_X) px -= w / 2;
    if (flags & FontQuad::RIGHT) px -= w;
    int pen = px;
    for (int32_t i = 0; text[i]; ++i) {
      uint16_t s = FontQuad::nextChar(text, i);
      const FontQuad::SymbolData* d = font->symbol(s);
      int32_t gw = 0, gh = 0;
      font->getSymbolSize(s, gw, gh);
      if (d && d->pAccentQuad)
        paint(pen + d->accentX, py + d->accentY, int(d->pAccentQuad->width), int(d->pAccentQuad->height), colour);
      if (d && d->pBaseQuad) paint(pen, py, gw, gh, colour);
      pen += gw + (d ? d->spacing : 0);
    }
  }
  // A world rectangle given by its top-left corner (y up), in pixels.
  void paint(int left, int top, int w, int h, uint32_t colour) {
    for (int y = 300 - top; y < 300 - top + h; ++y)
      for (int x = left + 400; x < left + 400 + w; ++x)
        if (x >= 0 && x < 800 && y >= 0 && y < 600) expected[size_t(y * 800 + x)] = colour;
  }
  std::vector<uint32_t> shot() { return backBufferPixels(*kez->pKezGraphics->dxDevice); }
  // Pixels that differ from the expected picture (the first few reported).
  int mismatches(const std::vector<uint32_t>& got) {
    int n = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != expected[i] && n++ < 5)
        ADD_FAILURE() << "pixel " << i % 800 << "," << i / 800 << std::hex << " 0x" << got[i] << " expected 0x"
                      << expected[i];
    return n;
  }

  static constexpr uint32_t BLACK = 0xFF000000u, WHITE = 0xFFFFFFFFu, BLUE = 0xFF0000FFu;
  LiveEngine engine;
  std::unique_ptr<PlatformWindow> window;
  Texture* sheet = nullptr;
  FontQuad* font = nullptr;
  std::vector<uint32_t> expected;
};

TEST_F(FontPixels, AlignedWrappedShadowedAndAccentedTextsLandOnTheirGlyphRectangles) {
  const char* wrapped = "Wrapped words, two lines";
  int32_t fit = 90, w = 0, h = 0;
  font->getTextSize(wrapped, &fit, w, h);
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, int32_t(std::strlen(wrapped)));
  std::string line1(wrapped, size_t(fit)), line2(wrapped + fit);

  auto drawAll = [&](uint32_t extraFlags) {
    GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
    d.clear(nullptr, D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    d.beginScene();
    font->drawTextAt(-380, 280, 0, WHITE, extraFlags, "Left Ab");
    font->drawTextAt(0, 200, 0, WHITE, FontQuad::CENTER_X | extraFlags, "Centred text");
    font->drawTextAt(380, 120, 0, WHITE, FontQuad::RIGHT | extraFlags, "Right");
    font->drawTextAt(-380, 40, 0, WHITE, extraFlags, line1.c_str());
    font->drawTextAt(-380, 40 - (font->maxHeight + 2), 0, WHITE, extraFlags, line2.c_str());
    font->drawTextShadowedAt(-200, -100, 0, WHITE, extraFlags, "Shadow", 2, -2, 0, BLUE);
    font->drawTextAt(-200, -200, 0, WHITE, extraFlags, "\xC9t\xE9 \xC0 No\xEBl \xC7" "a");
    d.endScene();
  };
  expect(-380, 280, 0, "Left Ab", WHITE);
  expect(0, 200, FontQuad::CENTER_X, "Centred text", WHITE);
  expect(380, 120, FontQuad::RIGHT, "Right", WHITE);
  expect(-380, 40, 0, line1.c_str(), WHITE);
  expect(-380, 40 - (font->maxHeight + 2), 0, line2.c_str(), WHITE);
  expect(-198, -102, 0, "Shadow", BLUE);
  expect(-200, -100, 0, "Shadow", WHITE);
  expect(-200, -200, 0, "\xC9t\xE9 \xC0 No\xEBl \xC7" "a", WHITE);

  // Drawn glyph by glyph.
  drawAll(FontQuad::NO_CACHE);
  EXPECT_EQ(mismatches(shot()), 0);
  EXPECT_EQ(font->cacheFills, 0);

  // Through the cache: the same picture; the texts are built once.
  kez->frameCount = 1;
  drawAll(0);
  EXPECT_EQ(mismatches(shot()), 0);
  int fills = font->cacheFills;
  EXPECT_EQ(fills, 7);  // seven texts of four bytes or more ("Shadow" twice is one)
  kez->frameCount = 2;
  drawAll(0);
  EXPECT_EQ(mismatches(shot()), 0);
  EXPECT_EQ(font->cacheFills, fills);
}


TEST_F(FontPixels, RenderableCarriesTheTextAndGetsItsPositionAndColourBack) {
  Renderable carrier;
  carrier.bSkipVisibility = 1;
  carrier.colour = WHITE;
  carrier.setPosition(-150, 60, 0);
  GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
  d.clear(nullptr, D3DCLEAR_TARGET, BLACK, 1.0f, 0);
  d.beginScene();
  font->drawTextShadowed(&carrier, FontQuad::CENTER_X, "Carried", 3, -3, 0, BLUE);
  font->drawTextEx(&carrier, FontQuad::NO_CACHE, "ok");
  d.endScene();
  EXPECT_EQ(carrier.position, Vector3(-150, 60, 0));
  EXPECT_EQ(carrier.colour, WHITE);
  expect(-147, 57, FontQuad::CENTER_X, "Carried", BLUE);
  expect(-150, 60, FontQuad::CENTER_X, "Carried", WHITE);
  expect(-150, 60, 0, "ok", WHITE);
  EXPECT_EQ(mismatches(shot()), 0);
}

// The fonts of the stand-in data, built as the loading screen builds them:
// the Latin glyph textures of the main archive and, for the languages with
// escaped glyphs, the numbered glyph textures of their own archives from
// symbol 256 on.
class StandInFonts {
 public:
  explicit StandInFonts(const std::string& glyphSet) {
    const std::string data = QMX_TEST_DATA_DIR;
    kez->fileManager->useWad(data + "/Qmxdemo.dat");
    for (const resources::FontRow& row : resources::fonts()) {
      auto* font = new FontQuad();
      font->spaceWidth = row.spaceWidth;
      font->defaultSpacing = row.letterSpacing;
      font->upperAccentBase = row.accentDropUpper;
      font->lowerAccentBase = row.accentDropLower;
      font->bUseCache = row.textCache;
      font->bClearToWhite = row.whiteCacheBackground;
      for (int i = 0; i < row.sourceCount; ++i) {
        const resources::ResourceRow* r = resources::find(row.sources[i].texture);
        EXPECT_NE(r, nullptr) << row.sources[i].texture;
        if (!r) continue;
        textures.emplace_back(new Texture(r->file, r->flags, D3DX_SF_UNKNOWN));
        font->addSourceTexture(textures.back().get(), row.sources[i].firstSymbol);
      }
      if (row.composeAccents) font->buildFont();
      fonts.emplace_back(font);
      names.push_back(row.name);
    }
    if (glyphSet.empty()) return;
    kez->fileManager->useWad(data + "/Qmxdemo.dat." + glyphSet);
    for (const resources::CodepageFamily& family : resources::codepageFamilies()) {
      FontQuad* font = byName(family.font);
      for (int i = 1;; ++i) {
        std::string file = Kez::format(family.filePattern, glyphSet.c_str(), i);
        if (!kez->fileManager->fileExists(file)) break;
        textures.emplace_back(new Texture(file, TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN));
        font->addSourceTexture(textures.back().get(), i == 1 ? 256 : 0xFFFF);
      }
    }
    kez->fileManager->useWad(data + "/Qmxdemo.dat");
  }
  ~StandInFonts() {
    fonts.clear();  // the fonts before the textures their glyphs lie in
    textures.clear();
  }
  FontQuad* byName(const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return fonts[i].get();
    return nullptr;
  }

  std::vector<std::unique_ptr<Texture>> textures;
  std::vector<std::unique_ptr<FontQuad>> fonts;
  std::vector<std::string> names;
};

// Every text of every language, measured with every font and drawn, directly
// and through the cache; symbols the data has no glyph for draw nothing.
TEST_F(FontCache, EveryTextOfTheStandInDataDraws) {
  Language language;
  RecordingGraphicsDevice& d = device();
  d.recordStates = false;
  int glyphSets = 0;
  for (int lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    std::string glyphSet = language.getTextAt(Language::TEXT_GLYPH_SET, lang);
    glyphSets += !glyphSet.empty();
    SCOPED_TRACE(glyphSet);
    StandInFonts data(glyphSet);
    FontQuad* small = data.byName("fontSmall");
    ASSERT_NE(small, nullptr);
    for (int c = 33; c < 127; ++c) EXPECT_NE(small->symbolData[c].pBaseQuad, nullptr) << c;
    EXPECT_NE(small->symbolData[0xE9].pAccentQuad, nullptr);
    if (!glyphSet.empty()) {
      EXPECT_GT(small->nextSymbolToLoad, 256);
      EXPECT_NE(small->symbolData[256].pBaseQuad, nullptr);
    }
    int missing = 0, symbols = 0;
    for (int id = 0; id < Language::TEXT_COUNT; ++id) {
      const char* text = language.getTextAt(id, lang);
      for (int32_t i = 0; text[i]; ++i) {
        uint16_t s = FontQuad::nextChar(text, i);
        ++symbols;
        missing += s != ' ' && !(small->symbol(s) && small->symbol(s)->pBaseQuad);
      }
      // One frame per text, with the frame's counters cleared as the frame step does.
      kez->frameCount = id;
      for (int32_t& counter : kez->frameCounters) counter = 0;
      // Measured with every font; drawn with one of them in turn, through the
      // cache or directly with a shadow.
      int32_t w = 0, h = 0;
      for (auto& font : data.fonts) font->getTextSize(text, nullptr, w, h);
      FontQuad* font = data.fonts[size_t(id) % data.fonts.size()].get();
      if (id % 2)
        font->drawTextAt(0, 0, 0, 0xFFFFFFFF, FontQuad::CENTER_X, text);
      else
        font->drawTextShadowedAt(0, 0, 0, 0xFFFFFFFF, FontQuad::NO_CACHE, text, 1, -1, 0, 0x80000000);
      d.calls.clear();
    }
    // Nearly every symbol of the texts has its glyph.
    EXPECT_LT(missing * 20, symbols) << missing << " of " << symbols;
  }
  EXPECT_EQ(glyphSets, 2);
}

// The German letters of the large font of the stand-in data (Windows-1252
// codes), drawn in white on black: each one lights pixels that its letter
// without the marks does not, so the dots stand clear of the letter instead of
// being drawn into it; ß has a glyph of its own.
TEST_F(FontPixels, LargeStandInFontShowsTheUmlauts) {
  StandInFonts data("");
  FontQuad* large = data.byName("fontLarge");
  ASSERT_NE(large, nullptr);
  GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
  auto lit = [&](const char* text) {
    d.clear(nullptr, D3DCLEAR_TARGET, BLACK, 1.0f, 0);
    d.beginScene();
    large->drawTextAt(-100, 100, 0, WHITE, FontQuad::NO_CACHE, text);
    d.endScene();
    std::vector<uint32_t> px = shot();
    std::vector<bool> on(px.size());
    for (size_t i = 0; i < px.size(); ++i) on[i] = (px[i] & 0xFFFFFF) > 0x404040;
    return on;
  };
  const struct {
    const char* accented;
    const char* plain;
  } letters[] = {{"\xE4", "a"}, {"\xF6", "o"}, {"\xFC", "u"}, {"\xC4", "A"}, {"\xD6", "O"}, {"\xDC", "U"}, {"\xDF", ""}};
  for (const auto& l : letters) {
    SCOPED_TRACE(l.plain);
    std::vector<bool> withMarks = lit(l.accented), without = lit(l.plain);
    int added = 0;
    for (size_t i = 0; i < withMarks.size(); ++i) added += withMarks[i] && !without[i];
    EXPECT_GE(added, 8);
  }
}

// Every single-byte symbol of every language's texts has a glyph in every font
// that composes accents (the tiny font holds only the printable ASCII range).
TEST_F(FontCache, EveryFontHoldsTheLettersOfEveryLanguage) {
  Language language;
  StandInFonts data("");
  for (const resources::FontRow& row : resources::fonts()) {
    if (!row.composeAccents) continue;
    FontQuad* font = data.byName(row.name);
    ASSERT_NE(font, nullptr);
    std::set<int> missing;
    for (int lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
      if (*language.getTextAt(Language::TEXT_GLYPH_SET, lang)) continue;
      for (int id = 0; id < Language::TEXT_COUNT; ++id) {
        const char* text = language.getTextAt(id, lang);
        for (int32_t i = 0; text[i]; ++i) {
          uint16_t s = FontQuad::nextChar(text, i);
          if (s <= ' ' || s >= 256) continue;
          const FontQuad::SymbolData* d = font->symbol(s);
          if (!d || !d->pBaseQuad || d->pBaseQuad->width < 2.0f) missing.insert(s);
        }
      }
    }
    std::string list;
    for (int s : missing) list += std::to_string(s) + " ";
    EXPECT_TRUE(missing.empty()) << row.name << " lacks " << list;
  }
}

// The width of `text` in `font`, in pixels.
int32_t textWidth(FontQuad* font, const std::string& text) {
  int32_t w = 0, h = 0;
  font->getTextSize(text.c_str(), nullptr, w, h);
  return w;
}

// The opening story's rows roll up a plane seen from below at a slant (the eye
// at (0, -300, -400) looking at the origin on the 800 x 600 view), one row a
// text, starting three space widths right of the centre. A row must fit the
// view from the height where it is drawn at half strength on (y = -204: 96
// units above the bottom edge), where the slant magnifies it by
// 400 / (0.6 * -204 + 500) = 1.059.
TEST_F(FontCache, EveryStoryRowFitsTheRollInEveryLanguage) {
  Language language;
  const double magnified = 400.0 / (0.6 * -204.0 + 500.0);
  for (int lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    StandInFonts data(language.getTextAt(Language::TEXT_GLYPH_SET, lang));
    FontQuad* medium = data.byName("fontMedium");
    ASSERT_NE(medium, nullptr);
    const int32_t start = -textWidth(medium, "   ");
    for (int id = 362; id <= 386; ++id) {
      const int32_t right = start + textWidth(medium, std::string("      ") + language.getTextAt(id, lang));
      EXPECT_LE(right * magnified, 400.0) << "language " << lang << ", text " << id;
    }
  }
}

// A hovered medal's name (and its description below it) is centred on the
// bottom edge of the 800 x 600 view, between the Back button (128 wide at
// x = -300) and the right edge: 472 units wide at most.
TEST_F(FontCache, EveryMedalNameFitsBesideTheBackButtonInEveryLanguage) {
  Language language;
  for (int lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    StandInFonts data(language.getTextAt(Language::TEXT_GLYPH_SET, lang));
    FontQuad* medium = data.byName("fontMedium");
    FontQuad* small = data.byName("fontSmall");
    ASSERT_NE(medium, nullptr);
    ASSERT_NE(small, nullptr);
    for (int medal = 0; medal < 13; ++medal) {
      EXPECT_LE(textWidth(medium, language.getTextAt(267 + medal, lang)), 472) << "language " << lang << ", medal "
                                                                               << medal;
      EXPECT_LE(textWidth(small, language.getTextAt(280 + medal, lang)), 472) << "language " << lang << ", medal "
                                                                              << medal;
    }
  }
}

}  // namespace
