/*
 * Draws text on the graphics device using a small built-in bitmap font. The GLYPHS table is
 * painted once into a 128 by 128 texture atlas. drawText turns each string into textured quads in
 * a vertex buffer and draws them in back-buffer pixel coordinates, saving the device's transforms
 * and states beforehand and restoring them afterwards. prepare creates the atlas and buffer lazily
 * for one device, and they are released when the device changes, on focus loss or on destruction.
 * textOut is the formatted entry point and finds the current device itself.
 */
#include "engine/FontGDI.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "platform/GraphicsDevice.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(FontGDI, "FontGDI", KezBase);

namespace {

// Printable ASCII from 32 to 126, five pixels per row, rows top down separated
// by blanks: seven rows down to the base line, then up to two descender rows.
const char* const GLYPHS[95] = {
    "..... ..... ..... ..... ..... ..... .....",  // space
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..",  // !
    ".#.#. .#.#. ..... ..... ..... ..... .....",  // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",  // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#..",  // $
    "##... ##..# ...#. ..#.. .#... #..## ...##",  // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#",  // &
    "..#.. ..#.. .#... ..... ..... ..... .....",  // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#.",  // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",  // )
    "..... ..#.. #.#.# .###. #.#.# ..#.. .....",  // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. .....",  // +
    "..... ..... ..... ..... ..... ..#.. ..#.. .#...",  // ,
    "..... ..... ..... ##### ..... ..... .....",  // -
    "..... ..... ..... ..... ..... .##.. .##..",  // .
    "..... ....# ...#. ..#.. .#... #.... .....",  // /
    ".###. #...# #..## #.#.# ##..# #...# .###.",  // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",  // 1
    ".###. #...# ....# ...#. ..#.. .#... #####",  // 2
    "##### ...#. ..#.. ...#. ....# #...# .###.",  // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#.",  // 4
    "##### #.... ####. ....# ....# #...# .###.",  // 5
    "..##. .#... #.... ####. #...# #...# .###.",  // 6
    "##### ....# ...#. ..#.. .#... .#... .#...",  // 7
    ".###. #...# #...# .###. #...# #...# .###.",  // 8
    ".###. #...# #...# .#### ....# ...#. .##..",  // 9
    "..... .##.. .##.. ..... .##.. .##.. .....",  // :
    "..... .##.. .##.. ..... .##.. ..#.. .#...",  // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#.",  // <
    "..... ..... ##### ..... ##### ..... .....",  // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#...",  // >
    ".###. #...# ....# ...#. ..#.. ..... ..#..",  // ?
    ".###. #...# ....# .##.# #.#.# #.#.# .###.",  // @
    ".###. #...# #...# ##### #...# #...# #...#",  // A
    "####. #...# #...# ####. #...# #...# ####.",  // B
    ".###. #...# #.... #.... #.... #...# .###.",  // C
    "###.. #..#. #...# #...# #...# #..#. ###..",  // D
    "##### #.... #.... ####. #.... #.... #####",  // E
    "##### #.... #.... ####. #.... #.... #....",  // F
    ".###. #...# #.... #.### #...# #...# .####",  // G
    "#...# #...# #...# ##### #...# #...# #...#",  // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",  // I
    "..### ...#. ...#. ...#. ...#. #..#. .##..",  // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...#",  // K
    "#.... #.... #.... #.... #.... #.... #####",  // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...#",  // M
    "#...# #...# ##..# #.#.# #..## #...# #...#",  // N
    ".###. #...# #...# #...# #...# #...# .###.",  // O
    "####. #...# #...# ####. #.... #.... #....",  // P
    ".###. #...# #...# #...# #.#.# #..#. .##.#",  // Q
    "####. #...# #...# ####. #.#.. #..#. #...#",  // R
    ".#### #.... #.... .###. ....# ....# ####.",  // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",  // T
    "#...# #...# #...# #...# #...# #...# .###.",  // U
    "#...# #...# #...# #...# #...# .#.#. ..#..",  // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",  // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...#",  // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",  // Y
    "##### ....# ...#. ..#.. .#... #.... #####",  // Z
    ".###. .#... .#... .#... .#... .#... .###.",  // [
    "..... #.... .#... ..#.. ...#. ....# .....",  // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###.",  // ]
    "..#.. .#.#. #...# ..... ..... ..... .....",  // ^
    "..... ..... ..... ..... ..... ..... #####",  // _
    ".#... ..#.. ..... ..... ..... ..... .....",  // `
    "..... ..... .###. ....# .#### #...# .####",  // a
    "#.... #.... #.##. ##..# #...# #...# ####.",  // b
    "..... ..... .###. #.... #.... #...# .###.",  // c
    "....# ....# .##.# #..## #...# #...# .####",  // d
    "..... ..... .###. #...# ##### #.... .###.",  // e
    "..##. .#..# .#... ###.. .#... .#... .#...",  // f
    "..... ..... .#### #...# #...# .#### ....# #...# .###.",  // g
    "#.... #.... #.##. ##..# #...# #...# #...#",  // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",  // i
    "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##..",  // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#.",  // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",  // l
    "..... ..... ##.#. #.#.# #.#.# #...# #...#",  // m
    "..... ..... #.##. ##..# #...# #...# #...#",  // n
    "..... ..... .###. #...# #...# #...# .###.",  // o
    "..... ..... ####. #...# #...# ####. #.... #.... #....",  // p
    "..... ..... .#### #...# #...# .#### ....# ....# ....#",  // q
    "..... ..... #.##. ##..# #.... #.... #....",  // r
    "..... ..... .###. #.... .###. ....# ####.",  // s
    ".#... .#... ###.. .#... .#... .#..# ..##.",  // t
    "..... ..... #...# #...# #...# #..## .##.#",  // u
    "..... ..... #...# #...# #...# .#.#. ..#..",  // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#.",  // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...#",  // x
    "..... ..... #...# #...# #...# .#### ....# #...# .###.",  // y
    "..... ..... ##### ...#. ..#.. .#... #####",  // z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#.",  // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",  // |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#...",  // }
    "..... ..... .#... #.#.# ...#. ..... .....",  // ~
};

// Glyphs cover codes 32 to 126, one table string per code in order, so code c uses GLYPHS[c - 32]
// and atlas slot c - 32.
constexpr int FIRST_GLYPH = 32;
constexpr int LAST_GLYPH = 126;
// Each glyph has nine rows: seven down to the base line plus two descender rows. Strings with
// fewer rows leave the lower rows clear.
constexpr int GLYPH_ROWS = 9;
// Glyph pixels start one line below the slot's top, and drawText offsets its quads by the same
// amount times scale.
constexpr int GLYPH_TOP = 1;  // first pixel line of a glyph within its cell
// The atlas: 16 glyphs per row in slots of 8 x 16 pixels.
constexpr int SLOT_W = 8, SLOT_H = 16, SLOTS_PER_ROW = 16;
// The 95 glyphs at 16 per row fill 6 rows of 16 pixels, which is 96 lines, and 16 slots of 8
// pixels fill the 128-pixel width.
constexpr int ATLAS_SIZE = 128;
// Opaque white. Used as the vertex colour, it leaves the texture's colour and alpha unchanged
// under modulation.
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// Pixel coordinates (y downward, origin top left of the back buffer) to the
// device's clip space, depth unchanged.
Matrix4 pixelProjection(int32_t width, int32_t height) {
  // Example with a width of 640: x = 320 gives 320 * 2 / 640 - 1 = 0, the centre. y = 0 gives +1
  // and y = height gives -1, which flips the downward pixel axis. The translation sits in the
  // fourth row, the layout for row vectors multiplied on the left.
  Matrix4 m = {};
  m.m[0][0] = 2.0f / float(width);
  m.m[1][1] = -2.0f / float(height);
  m.m[2][2] = 1.0f;
  m.m[3][0] = -1.0f;
  m.m[3][1] = 1.0f;
  m.m[3][3] = 1.0f;
  return m;
}

Matrix4 identity() {
  Matrix4 m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Writes the glyphs into a locked 32-bit ARGB surface: white opaque pixels on
// transparent black.
void paintAtlas(const LockedRect& r) {
  // Clears each row across its width. Rows are pitch bytes apart, which may be more than width *
  // 4, so the surface is addressed row by row.
  for (int32_t y = 0; y < r.height; ++y) std::memset(r.bits + y * r.pitch, 0, size_t(r.width) * 4);
  for (int c = FIRST_GLYPH; c <= LAST_GLYPH; ++c) {
    int slot = c - FIRST_GLYPH;
    // Example: 'A' (65) is slot 33, in slot column 1 and slot row 2, so its pixels start at x 8
    // and y 2 * 16 + 1 = 33.
    int left = (slot % SLOTS_PER_ROW) * SLOT_W, top = (slot / SLOTS_PER_ROW) * SLOT_H + GLYPH_TOP;
    const char* p = GLYPHS[slot];
    // Each row of a string is up to five characters ended by spaces, and the loop stops at the end
    // of the string, so a seven-row glyph leaves its descender rows transparent.
    for (int row = 0; row < GLYPH_ROWS && *p; ++row) {
      for (int col = 0; col < 5 && *p && *p != ' '; ++col, ++p) {
        // Pixels that fall outside the locked surface are skipped, so a surface smaller than the
        // slot layout is never written past its edges.
        if (*p != '#' || top + row >= r.height || left + col >= r.width) continue;
        reinterpret_cast<uint32_t*>(r.bits + (top + row) * r.pitch)[left + col] = WHITE;
      }
      while (*p == ' ') ++p;
    }
  }
}

// Device states the font changes, saved and put back around a draw.
struct SavedStates {
  // Reads every transform, every render state, the stage-0 texture stage states and the bound
  // texture, so any change made while the object lives can be undone.
  explicit SavedStates(GraphicsDevice& d) : device(d) {
    for (uint32_t i = 0; i < TRANSFORMSTATE_COUNT; ++i) transforms[i] = d.getTransform(D3DTRANSFORMSTATETYPE(i));
    for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i) render[i] = d.getRenderState(D3DRENDERSTATETYPE(i));
    for (uint32_t i = 0; i < TEXTURESTAGESTATE_COUNT; ++i) stage[i] = d.getTextureStageState(0, D3DTEXTURESTAGESTATETYPE(i));
    texture = d.getTexture();
  }
  // Transforms are always written back; render and stage states are written only where they now
  // differ, which skips calls for states the draw left alone.
  ~SavedStates() {
    for (uint32_t i = 0; i < TRANSFORMSTATE_COUNT; ++i) device.setTransform(D3DTRANSFORMSTATETYPE(i), transforms[i]);
    for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i)
      if (device.getRenderState(D3DRENDERSTATETYPE(i)) != render[i])
        device.setRenderState(D3DRENDERSTATETYPE(i), render[i]);
    for (uint32_t i = 0; i < TEXTURESTAGESTATE_COUNT; ++i)
      if (device.getTextureStageState(0, D3DTEXTURESTAGESTATETYPE(i)) != stage[i])
        device.setTextureStageState(0, D3DTEXTURESTAGESTATETYPE(i), stage[i]);
    // Restores only stage 0's texture, the only stage drawText binds.
    device.setTexture(0, texture);
  }
  SavedStates(const SavedStates&) = delete;
  SavedStates& operator=(const SavedStates&) = delete;

  GraphicsDevice& device;
  Matrix4 transforms[TRANSFORMSTATE_COUNT];
  uint32_t render[RENDERSTATE_COUNT];
  uint32_t stage[TEXTURESTAGESTATE_COUNT];
  DeviceTexture* texture;
};

// Skips the device call when the state already holds the value.
void setIfDifferent(GraphicsDevice& d, D3DRENDERSTATETYPE s, uint32_t v) {
  if (d.getRenderState(s) != v) d.setRenderState(s, v);
}
void setIfDifferent(GraphicsDevice& d, D3DTEXTURESTAGESTATETYPE s, uint32_t v) {
  if (d.getTextureStageState(0, s) != v) d.setTextureStageState(0, s, v);
}

}  // namespace

FontGDI::FontGDI(const LOGFONTA* description) {
  // Without a description, the font member keeps its initial value.
  if (description) font = *description;
  int32_t height = std::abs(font.lfHeight);
  // scale is the whole number of cell heights the requested height covers, at least 1: a height of
  // 2.5 cells gives scale 2. The sign of lfHeight is ignored.
  scale = height > CELL_HEIGHT ? height / CELL_HEIGHT : 1;
}

FontGDI::~FontGDI() { releaseDeviceObjects(); }

// Space (32) and every byte outside 33..126 have no glyph and make no quad, although drawText
// still advances the pen for them.
bool FontGDI::hasGlyph(uint8_t c) { return c > FIRST_GLYPH && c <= LAST_GLYPH; }

int32_t FontGDI::textWidth(const char* text) const {
  // Every byte counts as one full cell, matching drawText's pen advance, so the width also holds
  // for spaces and bytes without a glyph.
  return text ? int32_t(std::strlen(text)) * CELL_WIDTH * scale : 0;
}

void FontGDI::releaseDeviceObjects() {
  GraphicsDevice* d = kez && kez->pKezGraphics ? kez->pKezGraphics->dxDevice : nullptr;
  // Unbinding the atlas from the current device before deleting it keeps that device from holding
  // a deleted texture.
  if (d && atlas && d->getTexture() == atlas) d->setTexture(0, nullptr);
  delete buffer;
  buffer = nullptr;
  bufferQuads = 0;
  delete atlas;
  atlas = nullptr;
  // Clearing owner makes the next prepare treat whatever device it gets as new.
  owner = nullptr;
}

void FontGDI::onApplicationFocusLost() { releaseDeviceObjects(); }

// Makes the atlas and a vertex buffer of at least `quads` quads on `device`.
bool FontGDI::prepare(GraphicsDevice& device, int32_t quads) {
  // Objects made for another device are released first, then made again for this one.
  if (owner != &device) releaseDeviceObjects();
  owner = &device;
  if (!atlas) {
    atlas = device.createTexture(ATLAS_SIZE, ATLAS_SIZE, D3DX_SF_A8R8G8B8);
    if (!atlas) return false;
    LockedRect r;
    bool locked = atlas->lock(r);
    // paintAtlas writes 32-bit pixels, so a surface of any other depth is discarded and the draw
    // gives up.
    if (!locked || r.format.rgbBitCount != 32) {
      if (locked) atlas->unlock();
      delete atlas;
      atlas = nullptr;
      return false;
    }
    paintAtlas(r);
    atlas->unlock();
  }
  // The buffer only grows, to at least 64 quads of six vertices each, two triangles with no index
  // buffer. Example: 10 glyphs get 64 quads (384 vertices), while 100 glyphs get exactly 100.
  if (bufferQuads < quads) {
    delete buffer;
    bufferQuads = 0;
    int32_t wanted = quads < 64 ? 64 : quads;
    buffer = device.createVertexBuffer(wanted * 6, D3DVBCAPS_WRITEONLY);
    // If creation fails, bufferQuads stays 0, so the next call tries again.
    if (!buffer) return false;
    bufferQuads = wanted;
  }
  return true;
}

void FontGDI::drawText(GraphicsDevice& device, int32_t x, int32_t y, const char* text) {
  if (!text) return;
  int32_t quads = 0;
  // Drawable characters are counted first to size the buffer; a string with none draws nothing and
  // creates no device objects.
  for (const char* p = text; *p; ++p)
    if (hasGlyph(uint8_t(*p))) ++quads;
  if (quads == 0) return;
  if (!prepare(device, quads)) return;
  int32_t bw = device.backBufferWidth(), bh = device.backBufferHeight();
  // A back buffer without a positive size would make pixelProjection divide by zero.
  if (bw <= 0 || bh <= 0) return;

  Vertex* v = nullptr;
  if (!buffer->lock(v)) return;
  const float tw = float(atlas->width()), th = float(atlas->height());
  // A quad covers the glyph's 5 by 9 texels, stretched by scale in both directions.
  const int32_t cw = 5 * scale, ch = GLYPH_ROWS * scale;
  int32_t n = 0, pen = x;
  for (const char* p = text; *p; ++p, pen += CELL_WIDTH * scale) {
    uint8_t c = uint8_t(*p);
    if (!hasGlyph(c)) continue;
    int slot = c - FIRST_GLYPH;
    // Texture coordinates for 'A' in the 128-pixel atlas: u0 = 8 / 128 = 0.0625, v0 = 33 / 128, u1
    // = 13 / 128 and v1 = 42 / 128.
    float u0 = float((slot % SLOTS_PER_ROW) * SLOT_W) / tw, v0 = float((slot / SLOTS_PER_ROW) * SLOT_H + GLYPH_TOP) / th;
    float u1 = u0 + 5.0f / tw, v1 = v0 + float(GLYPH_ROWS) / th;
    float x0 = float(pen), y0 = float(y + GLYPH_TOP * scale), x1 = x0 + float(cw), y1 = y0 + float(ch);
    // The quad is two triangles, (x0,y0),(x1,y0),(x0,y1) and (x1,y0),(x1,y1),(x0,y1). Culling is
    // turned off below, so their winding does not matter.
    Vertex quad[6] = {{x0, y0, 0, WHITE, u0, v0}, {x1, y0, 0, WHITE, u1, v0}, {x0, y1, 0, WHITE, u0, v1},
                      {x1, y0, 0, WHITE, u1, v0}, {x1, y1, 0, WHITE, u1, v1}, {x0, y1, 0, WHITE, u0, v1}};
    std::memcpy(v + n * 6, quad, sizeof quad);
    ++n;
  }
  buffer->unlock();

  // States are saved after the buffer work and before any change. The destructor runs at the end
  // of drawText, restoring the device after the draw call.
  SavedStates saved(device);
  device.setTransform(D3DTRANSFORMSTATE_WORLD, identity());
  device.setTransform(D3DTRANSFORMSTATE_VIEW, identity());
  // Identity world and view transforms plus the pixel projection let the vertices use back-buffer
  // pixels directly.
  device.setTransform(D3DTRANSFORMSTATE_PROJECTION, pixelProjection(bw, bh));
  // Blending with the atlas alpha keeps the transparent surroundings of each glyph from covering
  // what lies underneath.
  setIfDifferent(device, D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  setIfDifferent(device, D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  setIfDifferent(device, D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  setIfDifferent(device, D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  setIfDifferent(device, D3DTSS_COLOROP, D3DTOP_MODULATE);
  setIfDifferent(device, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  setIfDifferent(device, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  setIfDifferent(device, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  setIfDifferent(device, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  setIfDifferent(device, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // Point filtering keeps the scaled pixels sharp, and clamping keeps samples at the atlas border
  // from wrapping to the opposite side.
  setIfDifferent(device, D3DTSS_MAGFILTER, D3DTFG_POINT);
  setIfDifferent(device, D3DTSS_MINFILTER, D3DTFN_POINT);
  setIfDifferent(device, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  setIfDifferent(device, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device.setTexture(0, atlas);
  // Draws n * 6 vertices from the start of the buffer as a triangle list.
  device.drawPrimitiveVB(D3DPT_TRIANGLELIST, buffer, 0, n * 6, 0);
}

void FontGDI::textOut(FontGDI* font, int32_t x, int32_t y, const char* format, ...) {
  // A null font draws nothing, and the format is not evaluated.
  if (!font) return;
  va_list ap;
  va_start(ap, format);
  std::string text = Kez::vformat(format, ap);
  va_end(ap);
  // No device (before start-up or while it is being rebuilt): nothing to draw on.
  GraphicsDevice* device = kez && kez->pKezGraphics ? kez->pKezGraphics->dxDevice : nullptr;
  if (!device) return;
  font->drawText(*device, x, y, text.c_str());
}
