/*
 * Wraps FreeType so text can be measured, drawn onto canvases and rasterised into glyph cells, and
 * builds the packed glyph sheets of the game's fonts. A Face owns its own FreeType library and
 * face, and render yields coverage bitmaps. draw blends those bitmaps onto a canvas;
 * cellFromBitmap turns them into white cells whose alpha is the coverage. lineMetrics fixes one
 * ascent and line height per font style, and buildLatinSheet and buildCodepageSheets both use
 * them, so Latin and ideograph cells share a baseline. pack then lays the cells into 256 x 256
 * sheets in symbol order.
 */
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace art {
namespace {

// Prefix for bare font file names (see fontPath), and the folder of the caption and icon faces.
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/";

}  // namespace

// Each face has a library of its own, so faces can live on any thread.
struct Face::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

Face::Face(const std::string& path, int faceIndex, int pixelSize, int pixelWidth) : impl_(new Impl), size_(pixelSize) {
  if (FT_Init_FreeType(&impl_->library)) throw std::runtime_error("FreeType cannot start");
  if (FT_New_Face(impl_->library, path.c_str(), faceIndex, &impl_->face))
    throw std::runtime_error("cannot open font " + path);
  // A width of 0 makes FreeType use the height for both, so by default glyphs keep the face's own
  // proportions.
  FT_Set_Pixel_Sizes(impl_->face, FT_UInt(pixelWidth), FT_UInt(pixelSize));
  // Metrics are 26.6 fixed point; +63 >> 6 rounds up to whole pixels, e.g. 750 (11.7 px) gives 813
  // >> 6 = 12. The descender is negative, so it is negated first.
  ascent_ = int((impl_->face->size->metrics.ascender + 63) >> 6);
  descent_ = int((-impl_->face->size->metrics.descender + 63) >> 6);
}

Face::~Face() {
  // The face is released before the library that owns it.
  if (impl_->face) FT_Done_Face(impl_->face);
  if (impl_->library) FT_Done_FreeType(impl_->library);
}

// Glyph index 0 is the face's missing glyph, so any other index means the code point is covered.
bool Face::has(uint32_t cp) const { return FT_Get_Char_Index(impl_->face, cp) != 0; }

int Face::advance(uint32_t cp) const {
  // Loads the outline without rendering; a code point that fails to load counts as zero width.
  if (FT_Load_Char(impl_->face, cp, FT_LOAD_DEFAULT)) return 0;
  // +32 >> 6 rounds to the nearest pixel, e.g. 600 (9.375 px) gives 9.
  return int((impl_->face->glyph->advance.x + 32) >> 6);
}

int Face::textWidth(const std::u32string& text) const {
  int w = 0;
  for (char32_t c : text) w += advance(uint32_t(c));
  return w;
}

Face::Bitmap Face::render(uint32_t cp) const {
  Bitmap b;
  // On a load failure the bitmap stays empty with advance 0, so callers draw nothing and do not
  // move the pen.
  if (FT_Load_Char(impl_->face, cp, FT_LOAD_RENDER)) return b;
  FT_GlyphSlot g = impl_->face->glyph;
  b.width = int(g->bitmap.width);
  b.height = int(g->bitmap.rows);
  b.left = g->bitmap_left;
  b.top = g->bitmap_top;
  b.advance = int((g->advance.x + 32) >> 6);
  b.coverage.resize(size_t(b.width) * b.height);
  // Rows are copied one by one because FreeType's pitch can be wider than the bitmap; the copy is
  // packed tightly at width bytes per row.
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++) b.coverage[size_t(y) * b.width + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
  return b;
}

int Face::draw(Canvas& c, const std::u32string& text, float x, float baseline, Color colour) const {
  float pen = x;
  for (char32_t ch : text) {
    Bitmap b = render(uint32_t(ch));
    // The pen stays fractional between glyphs and is rounded only for placement; top counts
    // upwards from the baseline, hence the subtraction. No kerning is applied.
    int ox = int(std::lround(pen)) + b.left, oy = int(std::lround(baseline)) - b.top;
    for (int y = 0; y < b.height; y++)
      for (int xx = 0; xx < b.width; xx++)
        c.blend(ox + xx, oy + y, colour, b.coverage[size_t(y) * b.width + xx] / 255.0f);
    pen += float(b.advance);
  }
  return int(pen - x);
}

// The lead byte sets how many continuation bytes follow. A stray continuation byte or a byte below
// 0xC0 passes through as its own value, and a sequence cut short keeps the bits read so far.
// Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::u32string utf8to32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    i++;
    for (int k = 0; k < extra && i < s.size(); k++, i++) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(char32_t(cp));
  }
  return out;
}

void drawCaption(Canvas& c, const std::string& utf8, float cx, float baseline, int pixelSize, Color fill,
                 Color outline, bool bold) {
  // The font is opened anew on every call.
  auto face = std::make_unique<Face>(DEJAVU + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"), 0, pixelSize);
  std::u32string text = utf8to32(utf8);
  float x = cx - float(face->textWidth(text)) / 2;
  if (outline.a > 0) {
    Canvas shadow(c.w, c.h);
    face->draw(shadow, text, x, baseline, outline);
    // The outline is the shadow text stamped at every offset inside a disc of radius r. For 30 px,
    // r = 2; the + 1 admits (±1, ±2) and (±2, ±1) but not (±2, ±2).
    int r = std::max(1, pixelSize / 12);
    Canvas grown(c.w, c.h);
    for (int dy = -r; dy <= r; dy++)
      for (int dx = -r; dx <= r; dx++)
        if (dx * dx + dy * dy <= r * r + 1) grown.draw(shadow, dx, dy);
    c.draw(grown, 0, 0);
  }
  face->draw(c, text, x, baseline, fill);
}

uint32_t cp1252ToUnicode(int b) {
  static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Bytes 0x80 to 0x9F go through the table, where 0 marks an unused slot. Printable ASCII and
  // 0xA0 to 0xFF map to themselves, and control bytes and 0x7F give 0.
  if (b >= 0x80 && b < 0xA0) return high[b - 0x80];
  if (b >= 0x20 && b < 0x7F) return uint32_t(b);
  if (b >= 0xA0 && b <= 0xFF) return uint32_t(b);
  return 0;
}

namespace {

// The icon glyphs that texts select with bytes below 0x20.
uint32_t iconCodepoint(int symbol) {
  switch (symbol) {
    case 1: return 0x2714;  // selection / check mark
    case 2: return 0x2716;  // cancel, quit
    case 3: return 0x25CF;  // a dot
    case 4: return 0x25C0;  // decrease
    case 5: return 0x25B6;  // increase
    case 6: return 0x2190;  // back
    case 7: return 0x2192;  // next
    case 8: return 0x2605;  // medal
    case 9: return 0x2139;  // help
    case 10: return 0x25BC;  // open
    // 0 makes buildLatinSheet give the symbol an empty frame.
    default: return 0;
  }
}

// The symbol bytes that buildLatinSheet crops to their ink when the font composes accents.
bool isAccentSymbol(int s) { return s == 96 || s == 180 || s == 136 || s == 152 || s == 168 || s == 176; }

// Symbols that a composing font builds from a letter and an accent.
bool isComposedSymbol(int s) {
  static const int composed[] = {192, 193, 194, 195, 196, 197, 199, 200, 201, 202, 203, 204, 205, 206, 207,
                                 209, 210, 211, 212, 213, 214, 217, 218, 219, 220, 221, 159, 224, 225, 226,
                                 227, 228, 229, 231, 232, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243,
                                 244, 245, 246, 249, 250, 251, 252, 253, 255};
  for (int c : composed)
    if (c == s) return true;
  return false;
}

// A glyph image: white, alpha = coverage (with a dark outline when asked).
struct GlyphImage {
  // The default is one transparent pixel, so an empty symbol still takes a frame and frame indices
  // stay aligned with symbols.
  int width = 1, height = 1;
  std::vector<uint32_t> pixels{0};
};

GlyphImage cellFromBitmap(const Face::Bitmap& b, int cellWidth, int ascent, int height, bool outline) {
  int pad = outline ? 1 : 0;
  GlyphImage g;
  g.width = std::max(1, cellWidth + 2 * pad);
  g.height = height;
  std::vector<float> cov(size_t(g.width) * g.height, 0.0f);
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++) {
      // The glyph's baseline sits at pad + ascent rows from the cell's top; ink outside the cell
      // is dropped.
      int tx = pad + b.left + x, ty = pad + ascent - b.top + y;
      if (tx < 0 || ty < 0 || tx >= g.width || ty >= g.height) continue;
      cov[size_t(ty) * g.width + tx] = b.coverage[size_t(y) * b.width + x] / 255.0f;
    }
  g.pixels.assign(size_t(g.width) * g.height, 0);
  for (int y = 0; y < g.height; y++)
    for (int x = 0; x < g.width; x++) {
      float a = cov[size_t(y) * g.width + x];
      float edge = 0;
      if (outline)
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) {
            int nx = x + dx, ny = y + dy;
            // The outline value is the strongest coverage in the 3 x 3 neighbourhood, which grows
            // the glyph by one pixel.
            if (nx >= 0 && ny >= 0 && nx < g.width && ny < g.height) edge = std::max(edge, cov[size_t(ny) * g.width + nx]);
          }
      // White glyph over a black outline.
      float alpha = a + edge * (1 - a);
      if (alpha <= 0) continue;
      // White over black with source-over alpha. For example, a = 0 and edge = 1 gives opaque
      // black, while a = 0.5 and edge = 1 gives alpha 1 with grey 128.
      float white = a / alpha;
      uint32_t v = uint32_t(std::lround(white * 255));
      g.pixels[size_t(y) * g.width + x] = uint32_t(std::lround(alpha * 255)) << 24 | v << 16 | v << 8 | v;
    }
  return g;
}

// Crops a glyph image to its inked pixels (the accents that are laid over letters).
GlyphImage cropToInk(const GlyphImage& g) {
  int x0 = g.width, y0 = g.height, x1 = -1, y1 = -1;
  for (int y = 0; y < g.height; y++)
    for (int x = 0; x < g.width; x++)
      if ((g.pixels[size_t(y) * g.width + x] >> 24) > 8) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  // An inkless glyph becomes the 1 x 1 empty image.
  if (x1 < 0) return GlyphImage{};
  GlyphImage out;
  out.width = x1 - x0 + 1;
  out.height = y1 - y0 + 1;
  out.pixels.resize(size_t(out.width) * out.height);
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++) out.pixels[size_t(y) * out.width + x] = g.pixels[size_t(y + y0) * g.width + x + x0];
  return out;
}

std::string fontPath(const std::string& file) { return file.find('/') == std::string::npos ? DEJAVU + file : file; }

// Packs glyph images row by row into sheets of 256 x 256 with one pixel between
// neighbours; a new sheet starts when one is full (only when `allowMany`).
std::vector<GlyphSheet> pack(const std::vector<GlyphImage>& glyphs, bool allowMany) {
  // The first pass only places frames, wrapping to a new row when the next glyph would pass x =
  // 256. The second pass copies pixels, with k walking the glyphs across all sheets in the same
  // order.
  std::vector<GlyphSheet> sheets(1);
  int x = 0, y = 0, rowHeight = 0;
  for (const GlyphImage& g : glyphs) {
    if (x + g.width > 256) {
      x = 0;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    if (y + g.height > 256) {
      if (!allowMany) throw std::runtime_error("glyphs do not fit in one 256 x 256 sheet");
      sheets.emplace_back();
      x = 0;
      y = 0;
      rowHeight = 0;
    }
    sheets.back().frames.push_back({x, y, g.width, g.height});
    x += g.width + 1;
    rowHeight = std::max(rowHeight, g.height);
  }
  size_t k = 0;
  for (GlyphSheet& s : sheets) {
    s.pixels.assign(size_t(256) * 256, 0);
    for (const GlyphSheet::Frame& f : s.frames) {
      const GlyphImage& g = glyphs[k++];
      for (int yy = 0; yy < g.height; yy++)
        for (int xx = 0; xx < g.width; xx++)
          s.pixels[size_t(f.top + yy) * 256 + f.left + xx] = g.pixels[size_t(yy) * g.width + xx];
    }
  }
  return sheets;
}

}  // namespace

LineMetrics lineMetrics(const FontStyle& style) {
  Face face(fontPath(style.file), 0, style.pixelSize, style.pixelWidth);
  int ascent = 0, descent = 0;
  // The line is sized from the inked extent of printable ASCII, not from the face's ascender and
  // descender.
  for (int c = 33; c < 127; c++) {
    Face::Bitmap b = face.render(uint32_t(c));
    ascent = std::max(ascent, b.top);
    descent = std::max(descent, b.height - b.top);
  }
  int pad = style.outline ? 1 : 0;
  // An accent ends one row above its drop; the letter under it starts at the
  // drop at the earliest, so a row stays free between them and neither hides
  // the other.
  int headroom = 0;
  if (style.upperAccentDrop > 0 || style.lowerAccentDrop > 0) {
    int capTop = pad + ascent - face.render('H').top;
    int smallTop = pad + ascent - face.render('x').top;
    // Example: with an upper drop of 6 and H's ink starting at row 4, two empty rows are added
    // above every glyph.
    headroom = std::max({0, style.upperAccentDrop - capTop, style.lowerAccentDrop - smallTop});
  }
  return LineMetrics{ascent + pad + headroom, ascent + descent + 2 * pad + headroom, headroom};
}

GlyphSheet buildLatinSheet(const FontStyle& style, int first, int last, bool compose) {
  Face face(fontPath(style.file), 0, style.pixelSize, style.pixelWidth);
  Face symbols(DEJAVU + "DejaVuSans-Bold.ttf", 0, style.pixelSize);
  LineMetrics m = lineMetrics(style);
  // cellFromBitmap adds the outline pad itself, so it is removed here; headroom stays inside the
  // ascent.
  int ascent = m.ascent - (style.outline ? 1 : 0);
  std::vector<GlyphImage> glyphs;
  for (int s = first; s <= last; s++) {
    if (s == 32 || (compose && isComposedSymbol(s))) {
      glyphs.push_back(GlyphImage{1, 1, {0}});
      continue;
    }
    // Bytes below 32 are icons, and 127 is shown as dotless i.
    uint32_t cp = s < 32 ? iconCodepoint(s) : (s == 127 ? 0x0131 : cp1252ToUnicode(s));
    // Icons, and characters the style's face lacks, come from bold DejaVu.
    const Face& f = (s < 32 || !face.has(cp)) ? symbols : face;
    if (cp == 0 || !f.has(cp)) {
      glyphs.push_back(GlyphImage{1, 1, {0}});
      continue;
    }
    Face::Bitmap b = f.render(cp);
    // Letters whose mark rises above the line (the caron of Š and Ž) keep the
    // mark, pressed down onto the letter.
    if (b.top > ascent) b.top = ascent;
    int width = b.advance;
    if (s < 32) {
      // Icons: centred in a square-ish cell on the capital height.
      width = std::max(b.width + 2, style.pixelSize * 3 / 4);
      // The icon is centred on the middle of an estimated capital height of 0.7 × size. With size
      // 16 and ascent 15, capTop = 4 and centreY = 9.
      int capTop = ascent - style.pixelSize * 7 / 10;
      int centreY = capTop + style.pixelSize * 7 / 20;
      b.top = ascent - (centreY - b.height / 2);
      b.left = (width - b.width) / 2;
    }
    GlyphImage g = cellFromBitmap(b, width, ascent, m.height, style.outline);
    if (compose && isAccentSymbol(s)) g = cropToInk(g);
    glyphs.push_back(g);
  }
  // With allowMany false, pack throws if the range overflows one sheet, so front is the only
  // sheet.
  return pack(glyphs, false).front();
}

std::vector<GlyphSheet> buildCodepageSheets(const FontStyle& latinStyle, const std::string& cjkFile,
                                            const std::vector<uint32_t>& codepoints) {
  LineMetrics m = lineMetrics(latinStyle);
  int ascent = m.ascent - (latinStyle.outline ? 1 : 0);
  // The rows of the line between the outline pads, minus the accent headroom.
  int inner = m.height - (latinStyle.outline ? 2 : 0) - m.headroom;
  // The largest size whose ideographs fit the line of the Latin font (below
  // the room kept for the accents).
  Face probe(cjkFile, 0, latinStyle.pixelSize);
  int size = latinStyle.pixelSize;
  // Sizes step down from the Latin size until the probe ideograph stays below the headroom and its
  // depth fits the rows under the baseline with one row of slack. If none fits, the loop stops at
  // 6.
  for (; size > 6; size--) {
    Face f(cjkFile, 0, size);
    Face::Bitmap b = f.render(0x6F22);
    if (b.top <= ascent - m.headroom && b.height - b.top <= inner - (ascent - m.headroom) + 1) break;
  }
  const int width =
      latinStyle.narrowIdeographs ? std::max(1, size * latinStyle.pixelWidth / latinStyle.pixelSize) : 0;
  Face face(cjkFile, 0, size, width);
  std::vector<GlyphImage> glyphs;
  for (uint32_t cp : codepoints) {
    Face::Bitmap b = face.render(cp);
    // The cell takes the advance or the ink's right edge, whichever is wider, so no ink is
    // clipped.
    int width = std::max(b.advance, b.left + b.width);
    glyphs.push_back(cellFromBitmap(b, std::max(1, width), ascent, m.height, latinStyle.outline));
  }
  return pack(glyphs, true);
}

}  // namespace art
