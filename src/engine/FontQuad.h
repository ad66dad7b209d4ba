#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "platform/GraphicsDevice.h"

class FontQuadCacheEntry;
class Renderable;
class Skin;
class Texture;

// The font of every text on screen. Its glyphs are the frames of source
// textures, one frame per symbol; a text is drawn as textured quads through a
// Renderable, so it takes that renderable's transform and colour.
//
// A symbol is one byte of the text, or for the languages whose characters do
// not fit in a byte, a three-byte escape: 0xFF, b1, b2 names the symbol
// 256 + ((b1 & 0x7F) << 7 | (b2 & 0x7F)). Accented Latin letters are composed
// from a base letter and an accent glyph. Texts of four bytes or more are
// normally drawn from a glyph cache that keeps recently drawn texts assembled
// in rows of cache textures (see FontQuadCacheEntry).
//
// Texts come from the text tables and from players (names, chat): any bytes
// are safe. A symbol the font has no glyph for (a code past the table, an
// escape cut off by the end of the text, a symbol no source filled) draws
// nothing and takes `spaceWidth` pixels.
class FontQuad : public KezBase {
  KEZ_DECLARE_CLASS(FontQuad)
 public:
  static constexpr int32_t NUMSYMBOLS = 1024;
  // nextChar's answer for an escape cut off by the end of the text.
  static constexpr uint16_t NO_SYMBOL = 0xFFFF;

  // Alignment and drawing flags (x to the right, y up; the point is the top
  // left of the text unless a flag moves it).
  static constexpr uint32_t CENTER_X = 0x1;
  static constexpr uint32_t RIGHT = 0x2;
  static constexpr uint32_t CENTER_Y = 0x4;
  static constexpr uint32_t BOTTOM = 0x8;
  static constexpr uint32_t NO_CACHE = 0x10000;
  static constexpr uint32_t BASELINE = 0x20000;

  struct SymbolData {
    Skin* pBaseQuad = nullptr;    // a frame of a source texture, not owned
    Skin* pAccentQuad = nullptr;  // a composite symbol's accent, not owned
    int32_t spacing = 0;          // pixels added after the glyph
    int32_t accentX = 0;
    int32_t accentY = 0;
  };

  FontQuad();
  ~FontQuad() override;
  FontQuad(const FontQuad&) = delete;
  FontQuad& operator=(const FontQuad&) = delete;

  // Adds the frames (skins) of a texture as glyphs from `firstSymbol` on
  // (0xFFFF continues where the previous source ended); symbol 32, the
  // space, gets no glyph.
  void addSourceTexture(Texture* source, uint16_t firstSymbol);
  // Symbol c = base's glyph with accent's glyph over it; an offset of -999 is computed.
  void setCompositeChar(int32_t c, int32_t base, int32_t accent, int32_t accentX, int32_t accentY);
  // The accented letters of Windows-1252.
  void buildFont();

  // The symbol at `index`; after an escape `index` stands on its last byte (the
  // caller steps one further). A cut-off escape gives NO_SYMBOL with `index`
  // on the text's last byte.
  static uint16_t nextChar(const char* text, int32_t& index);
  static int32_t countSymbols(const char* text);
  // The glyph table entry of a symbol, or null past the table.
  const SymbolData* symbol(uint16_t s) const { return s < NUMSYMBOLS ? &symbolData[s] : nullptr; }
  void getSymbolSize(uint16_t s, int32_t& width, int32_t& height) const;
  // Width (with the spacing after the last symbol) and height of a text. With
  // `maxWidth`, measuring stops at the first symbol that would pass it, and
  // *maxWidth becomes the number of bytes that fit (the index of that symbol's
  // first byte).
  void getTextSize(const char* text, int32_t* maxWidth, int32_t& width, int32_t& height) const;

  // The one drawing routine: the text placed by `world` (the transform of
  // whatever carries it) and tinted by `colour`, aligned by `flags`.
  void drawText(const Matrix4& world, uint32_t colour, uint32_t flags, const char* text);
  // The same at the renderable's world transform and colour.
  void drawTextEx(Renderable* renderable, uint32_t flags, const char* text);
  // At a point with a colour (identity rotation, scale 1).
  void drawTextAt(float x, float y, float z, uint32_t colour, uint32_t flags, const char* text);
  // First a shadow moved by (dx, dy, dz) in `shadowColour`, then the text; the
  // shadow is left out at detail 0 and on devices whose alpha operation is broken.
  void drawTextShadowed(Renderable* renderable, uint32_t flags, const char* text, float dx, float dy, float dz,
                        uint32_t shadowColour);
  void drawTextShadowedAt(float x, float y, float z, uint32_t colour, uint32_t flags, const char* text, float dx,
                          float dy, float dz, uint32_t shadowColour);
  // The same placed by a whole transform; the shadow is moved by (dx, dy, dz)
  // after the transform.
  void drawTextShadowed(const Matrix4& world, uint32_t colour, uint32_t flags, const char* text, float dx, float dy,
                        float dz, uint32_t shadowColour);

  // The working renderable that draws a text's glyphs and cache rows: the
  // carrier's world matrix as its post matrix, the text's colour, no
  // visibility test. drawGlyph shows one skin with its origin at (x, y).
  static void prepareWorking(Renderable& working, const Matrix4& world, uint32_t colour);
  static void drawGlyph(Renderable& working, Skin* skin, float x, float y);

  // ---- glyph cache ----
  // A new cache texture cut into rows; returns the entry of its first row
  // (null when no row fits a texture).
  FontQuadCacheEntry* createCacheTexture();
  // The first entry not drawn in the last `cacheTTLframes` + 1 frames, else a new texture's.
  FontQuadCacheEntry* getFreeCacheEntry();
  // The entry holding exactly `text`, else a free one filled with it.
  FontQuadCacheEntry* findCacheEntry(const char* text);
  int32_t cacheTextureCount() const;
  int32_t cacheEntryCount() const;
  // Times a cache row was filled with a text (for statistics and tests).
  int32_t cacheFills = 0;

  int32_t spaceWidth = 4;
  int32_t defaultSpacing = 1;
  int32_t maxHeight = 0;
  int32_t capHeight = 0;
  int32_t upperAccentBase = 0;
  int32_t lowerAccentBase = 0;
  uint8_t bUseCache = 1;
  uint8_t bClearToWhite = 0;
  SymbolData symbolData[NUMSYMBOLS];
  Texture* firstSource = nullptr;
  KezBase* cacheTextures = nullptr;
  KezBase* cacheEntries = nullptr;
  int32_t cacheTTLframes = 2;
  uint16_t nextSymbolToLoad = 33;

 private:
  static bool shadowsShown();
  // Accents of the composite symbols, drawn directly (also when the letters come from the cache).
  void drawAccents(const Matrix4& world, uint32_t colour, const char* text);
  void drawDirect(const Matrix4& world, uint32_t colour, const char* text);
  bool drawCached(const Matrix4& world, uint32_t colour, const char* text, int32_t width);
  void updateMetrics();
};
