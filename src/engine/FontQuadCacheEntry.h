#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/Texture.h"
#include "platform/GraphicsDevice.h"

class FontQuad;
class Quad;

// One row of a font's glyph cache: a strip of a 256 x 256 cache texture, as
// wide as the texture and one pixel taller than the font's tallest glyph. The
// glyphs of one text are copied into it once; the text is then drawn as a
// single quad for as long as it keeps being drawn. A row not drawn for more
// than the font's `cacheTTLframes` frames may be given to another text.
class FontQuadCacheEntry : public KezBase {
  KEZ_DECLARE_CLASS(FontQuadCacheEntry)
 public:
  static constexpr int32_t TEXTURE_SIZE = 256;

  // `row` is the row's pixel rectangle in `texture`.
  FontQuadCacheEntry(FontQuad* font, Texture* texture, const PixelRect& row);
  ~FontQuadCacheEntry() override;
  FontQuadCacheEntry(const FontQuadCacheEntry&) = delete;
  FontQuadCacheEntry& operator=(const FontQuadCacheEntry&) = delete;

  // Clears the row and copies the glyphs of `text` into it, left to right.
  void fillCache(const char* newText);
  // The row's quad with its top left at the origin of `world`, tinted by
  // `colour`; the row counts as used in this frame.
  void draw(const Matrix4& world, uint32_t colour);

  int32_t lastUsedFrame = -1000;
  std::string text;
  FontQuad* font = nullptr;
  Quad* quad = nullptr;
  PixelRect rowRect;
};
