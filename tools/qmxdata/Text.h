#pragma once
// Text through FreeType: drawing captions into the art, and the glyph sheets
// of the game's fonts in the layout that the quad font reads (one frame per
// symbol, every frame as high as the font's line, the glyph's top left corner
// at the line's top).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

// One face of a font file at one pixel size; with a pixel width below the
// size, its glyphs are drawn that much narrower at the same height.
class Face {
 public:
  Face(const std::string& path, int faceIndex, int pixelSize, int pixelWidth = 0);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool has(uint32_t codepoint) const;
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int pixelSize() const { return size_; }
  // Advance of a code point in whole pixels.
  int advance(uint32_t codepoint) const;
  int textWidth(const std::u32string& text) const;
  // Draws text with its baseline at y, starting at x; returns the advance.
  int draw(Canvas& c, const std::u32string& text, float x, float baseline, Color colour) const;
  // Coverage bitmap of one code point: width x height bytes, placed at
  // (left, -top) from the pen on the baseline.
  struct Bitmap {
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage;
  };
  Bitmap render(uint32_t codepoint) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int size_ = 0, ascent_ = 0, descent_ = 0;
};

std::u32string utf8to32(const std::string& s);

// Draws a caption centred on (cx, baseline) with a dark outline.
void drawCaption(Canvas& c, const std::string& utf8, float cx, float baseline, int pixelSize, Color fill,
                 Color outline, bool bold = true);

// A font sheet: the glyph frames of a range of symbols packed into one image.
struct GlyphSheet {
  int width = 256, height = 256;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  struct Frame {
    int left, top, width, height;
  };
  std::vector<Frame> frames;
};

// How one of the game's fonts is drawn.
struct FontStyle {
  std::string file;
  int pixelSize;
  bool outline;  // a dark one-pixel outline around white glyphs
  // Below pixelSize: the letters drawn narrower at the same height (0: as the
  // face draws them).
  int pixelWidth = 0;
  // The ideographs of the code-page glyphs drawn narrower in the same ratio.
  bool narrowIdeographs = false;
  // How far from a glyph cell's top the font draws the lower edge of an accent
  // over a capital and over a small letter (0: the font composes no accents).
  int upperAccentDrop = 0, lowerAccentDrop = 0;
};
// Line metrics shared by every glyph of a font (and by its code-page glyphs).
// `headroom`: empty rows above the tallest glyph that give the composed
// accents their place above the capitals and the small letters.
struct LineMetrics {
  int ascent, height, headroom;
};
LineMetrics lineMetrics(const FontStyle& style);

// Glyph frames of the 8-bit symbols [first, last] of a font. With `compose`,
// the accent symbols are cut to the accent alone and the symbols that the font
// composes from letter and accent get empty frames.
GlyphSheet buildLatinSheet(const FontStyle& style, int first, int last, bool compose);
// Glyph sheets of extra symbols (code points in symbol order), as many 256 x 256
// sheets as they need.
std::vector<GlyphSheet> buildCodepageSheets(const FontStyle& latinStyle, const std::string& cjkFile,
                                            const std::vector<uint32_t>& codepoints);

// The Unicode code point of a Windows-1252 byte (0 where the code page has none).
uint32_t cp1252ToUnicode(int byte);

}  // namespace art
