/*
 * Implements the font: source textures fill a fixed table of symbol entries, buildFont composes
 * accented letters from those entries, and measuring, accent drawing, direct drawing and cache
 * filling all walk a text with nextChar and advance a pen by glyph width plus spacing, so sizes,
 * accents and cached rows line up. drawText aligns the text, then tries the glyph cache through
 * drawCached, which may split the text or decline, before drawing glyph by glyph. Cache rows live
 * in cacheEntries and their textures in cacheTextures; a row is reused once it has gone
 * cacheTTLframes frames without a draw.
 */
#include "engine/FontQuad.h"

#include <cstring>

#include "engine/FontQuadCacheEntry.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Quad.h"
#include "engine/Renderable.h"
#include "engine/SettingsSection.h"
#include "engine/Texture.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(FontQuad, "FontQuad", KezBase);

namespace {

// Offset value that makes setCompositeChar compute the accent position; buildFont passes it for
// every offset except the vertical one of codes 199 and 231.
constexpr int32_t COMPUTED = -999;
// The settings file may ask for a time to live from 0 to this many frames.
constexpr int32_t MAX_TTL_FRAMES = 1000;

// The accented letters: base symbol, then the composed code for the accents
// grave 96, acute 180, circumflex 136, tilde 152, diaeresis 168, ring 176 and
// cedilla 184 (0 where the letter has none).
struct Composition {
  int32_t base;
  int32_t codes[7];
};
// Same column order as Composition::codes, so codes[i] pairs with ACCENTS[i].
constexpr int32_t ACCENTS[7] = {96, 180, 136, 152, 168, 176, 184};
// Row 'E', for example, makes 200 = E with 96, 201 = E with 180, 202 = E with 136 and 203 = E with
// 168; setCompositeChar treats base 127 as lowercase.
constexpr Composition COMPOSITIONS[] = {
    {'A', {192, 193, 194, 195, 196, 197, 0}}, {'C', {0, 0, 0, 0, 0, 0, 199}},
    {'E', {200, 201, 202, 0, 203, 0, 0}},     {'I', {204, 205, 206, 0, 207, 0, 0}},
    {'N', {0, 0, 0, 209, 0, 0, 0}},           {'O', {210, 211, 212, 213, 214, 0, 0}},
    {'U', {217, 218, 219, 0, 220, 0, 0}},     {'Y', {0, 221, 0, 0, 159, 0, 0}},
    {'a', {224, 225, 226, 227, 228, 229, 0}}, {'c', {0, 0, 0, 0, 0, 0, 231}},
    {'e', {232, 233, 234, 0, 235, 0, 0}},     {127, {236, 237, 238, 0, 239, 0, 0}},
    {'n', {0, 0, 0, 241, 0, 0, 0}},           {'o', {242, 243, 244, 245, 246, 0, 0}},
    {'u', {249, 250, 251, 0, 252, 0, 0}},     {'y', {0, 253, 0, 0, 255, 0, 0}},
};

}  // namespace

// The containers exist from construction on, so the count and search functions can walk them.
FontQuad::FontQuad() {
  cacheTextures = new KezBase();
  cacheEntries = new KezBase();
  SettingsSection s(getClassInfo()->name);
  // Default 2 frames, kept within 0 to MAX_TTL_FRAMES.
  cacheTTLframes = s.readInt("cacheTTLframes", 2, 0, MAX_TTL_FRAMES);
}

FontQuad::~FontQuad() {
  KEZ_LOG("Cache usage: %d textures (%d entries).", cacheTextureCount(), cacheEntryCount());
  if (kez && !kez->debugOff)
    for (KezBase* e = cacheEntries->firstKezChild(); e; e = e->nextKezSibling())
      KEZ_LOG("Contents: %s", static_cast<FontQuadCacheEntry*>(e)->text.c_str());
  // Entries go before textures because each entry's quad points at one of the cache textures.
  delete cacheEntries;
  cacheEntries = nullptr;
  delete cacheTextures;
  cacheTextures = nullptr;
}

int32_t FontQuad::cacheTextureCount() const { return cacheTextures ? int32_t(cacheTextures->count()) : 0; }
int32_t FontQuad::cacheEntryCount() const { return cacheEntries ? int32_t(cacheEntries->count()) : 0; }

// ---- glyphs ----

void FontQuad::addSourceTexture(Texture* source, uint16_t firstSymbol) {
  // 0xFFFF keeps nextSymbolToLoad where the previous source ended, so several textures fill
  // consecutive symbols.
  if (firstSymbol != 0xFFFF) nextSymbolToLoad = firstSymbol;
  if (!firstSource) firstSource = source;
  for (Skin* frame : source->skins) {
    // The frame that falls on symbol 32 is used up without becoming a glyph, so the space keeps
    // the spaceWidth advance; the counter still moves on.
    if (nextSymbolToLoad != 32) {
      KEZ_ASSERT(nextSymbolToLoad<NUMSYMBOLS);
      SymbolData& d = symbolData[nextSymbolToLoad];
      frame->setAnchor(7);
      d.pBaseQuad = frame;
      d.spacing = defaultSpacing;
    }
    ++nextSymbolToLoad;
  }
  // Recomputed after each source, since new glyphs can be taller or fill 'A', 'a' or '0'.
  updateMetrics();
}

// maxHeight is the tallest glyph in the table (symbols without a glyph count as 0 high); capHeight
// comes from the first of 'A', 'a', '0' with a glyph, and stays as it was when none has one.
void FontQuad::updateMetrics() {
  int32_t w = 0, h = 0;
  maxHeight = 0;
  for (int32_t s = 0; s < NUMSYMBOLS; ++s) {
    getSymbolSize(uint16_t(s), w, h);
    if (h > maxHeight) maxHeight = h;
  }
  for (int c : {'A', 'a', '0'})
    if (Skin* q = symbolData[c].pBaseQuad) {
      capHeight = int32_t(q->height);
      break;
    }
}

void FontQuad::setCompositeChar(int32_t c, int32_t base, int32_t accent, int32_t accentX, int32_t accentY) {
  // Codes come from the program itself (the accent table, the loader), never from a text.
  KEZ_ASSERT(c >= 0 && c < NUMSYMBOLS && base >= 0 && base < NUMSYMBOLS && accent >= 0 && accent < NUMSYMBOLS);
  SymbolData& d = symbolData[c];
  // The composite shares the base's frame, so measuring and cache rows treat it as the base
  // letter; its accent is drawn separately by drawAccents.
  d.pBaseQuad = symbolData[base].pBaseQuad;
  d.pAccentQuad = symbolData[accent].pBaseQuad;
  KEZ_ASSERT(symbolData[c].pAccentQuad!=NULL);
  float baseWidth = d.pBaseQuad ? d.pBaseQuad->width : 0.0f;
  // Centres the accent: a base 7 wide and an accent 3 wide give (7 + 1 - 3) * 0.5 = 2.5, truncated
  // to 2.
  if (accentX == COMPUTED) accentX = int32_t((baseWidth + 1.0 - d.pAccentQuad->width) * 0.5);
  if (accentY == COMPUTED) {
    bool lower = (base >= 'a' && base <= 'z') || base == 127;
    // An accent 4 high over a lowercase base with lowerAccentBase 2 gives 4 - 2 + 1 = 3.
    accentY = int32_t(d.pAccentQuad->height - (lower ? lowerAccentBase : upperAccentBase) + 1.0);
  }
  d.accentX = accentX;
  d.accentY = accentY;
  // The accented letter advances exactly like its base.
  d.spacing = symbolData[base].spacing;
}

void FontQuad::buildFont() {
  for (const Composition& row : COMPOSITIONS)
    for (int i = 0; i < 7; ++i)
      if (int32_t c = row.codes[i]) setCompositeChar(c, row.base, ACCENTS[i], COMPUTED, (c == 199 || c == 231) ? 0 : COMPUTED);
}

// Bytes 0xFF 0x81 0x02 give 256 + (1 << 7 | 2) = 386, and index moves two bytes on so the caller's
// ++ passes the whole escape. Only seven bits of each byte count, so codes reach 256 + 16383, most
// past NUMSYMBOLS.
uint16_t FontQuad::nextChar(const char* text, int32_t& index) {
  uint8_t b = uint8_t(text[index]);
  if (b != 0xFF) return b;
  // An escape needs two more bytes before the end of the text.
  if (text[index + 1] == 0) return NO_SYMBOL;
  // 0xFF plus one byte: index moves to that byte, so the caller's step again lands on the
  // terminator and never past it.
  if (text[index + 2] == 0) {
    ++index;
    return NO_SYMBOL;
  }
  uint8_t b1 = uint8_t(text[index + 1]), b2 = uint8_t(text[index + 2]);
  index += 2;
  return uint16_t(256 + (((b1 & 0x7F) << 7) | (b2 & 0x7F)));
}

int32_t FontQuad::countSymbols(const char* text) {
  int32_t n = 0;
  for (int32_t i = 0; text[i]; ++i) {
    nextChar(text, i);
    ++n;
  }
  return n;
}

// A symbol past the table or never filled measures spaceWidth wide and 0 high.
void FontQuad::getSymbolSize(uint16_t s, int32_t& width, int32_t& height) const {
  const SymbolData* d = symbol(s);
  if (d && d->pBaseQuad) {
    width = int32_t(d->pBaseQuad->width);
    height = int32_t(d->pBaseQuad->height);
  } else {
    width = spaceWidth;
    height = 0;
  }
}

void FontQuad::getTextSize(const char* text, int32_t* maxWidth, int32_t& width, int32_t& height) const {
  width = height = 0;
  for (int32_t i = 0; text[i]; ++i) {
    int32_t start = i;
    uint16_t s = nextChar(text, i);
    const SymbolData* d = symbol(s);
    int32_t w = 0, h = 0;
    getSymbolSize(s, w, h);
    // Spacing is added only inside the table; NO_SYMBOL and codes past NUMSYMBOLS advance by
    // spaceWidth alone.
    int32_t step = w + (d ? d->spacing : 0);
    width += step;
    if (h > height) height = h;
    // Glyphs 5 wide with spacing 1 and *maxWidth 10: the first symbol gives 6, the second 12, so
    // width drops back to 6 and *maxWidth becomes 1.
    if (maxWidth && width > *maxWidth) {
      width -= step;
      // The bytes that fit: a cut here never splits an escape.
      *maxWidth = start;
      return;
    }
  }
}

// ---- drawing ----

void FontQuad::prepareWorking(Renderable& working, const Matrix4& world, uint32_t colour) {
  working.bSkipVisibility = 1;
  working.colour = colour;
  working.setPostMatrix(world);
}

void FontQuad::drawGlyph(Renderable& working, Skin* skin, float x, float y) {
  Vector3 position(x, y, 0.0f);
  working.setTransform(skin, &position, nullptr, nullptr);
  working.draw();
}

// Uses the same pen advance as getTextSize, so each accent sits at its letter's pen position plus
// accentX, at height accentY.
void FontQuad::drawAccents(const Matrix4& world, uint32_t colour, const char* text) {
  Renderable working;
  prepareWorking(working, world, colour);
  int32_t pen = 0;
  for (int32_t i = 0; text[i]; ++i) {
    uint16_t s = nextChar(text, i);
    const SymbolData* d = symbol(s);
    if (d && d->pAccentQuad)
      drawGlyph(working, d->pAccentQuad, float(pen + d->accentX), float(d->accentY));
    int32_t w = 0, h = 0;
    getSymbolSize(s, w, h);
    pen += w + (d ? d->spacing : 0);
  }
}

void FontQuad::drawDirect(const Matrix4& world, uint32_t colour, const char* text) {
  // Accents go first here as in drawCached, so in both paths the letters are drawn over their
  // accents.
  drawAccents(world, colour, text);
  Renderable working;
  prepareWorking(working, world, colour);
  int32_t pen = 0;
  for (int32_t i = 0; text[i]; ++i) {
    uint16_t s = nextChar(text, i);
    const SymbolData* d = symbol(s);
    if (d && d->pBaseQuad) drawGlyph(working, d->pBaseQuad, float(pen), 0.0f);
    int32_t w = 0, h = 0;
    getSymbolSize(s, w, h);
    pen += w + (d ? d->spacing : 0);
  }
}

// Draws through the cache; false when the text cannot be cached (it is then drawn directly).
bool FontQuad::drawCached(const Matrix4& world, uint32_t colour, const char* text, int32_t width) {
  // A cache row is TEXTURE_SIZE pixels wide, so a text that wide or wider cannot fit in one.
  if (width >= FontQuadCacheEntry::TEXTURE_SIZE) {
    // Too wide for a row: split near the middle, at the start of a symbol,
    // and draw each part (each may be split again).
    int32_t length = int32_t(std::strlen(text)), mid = 0;
    // Since nextChar moves i over an escape, mid only ever holds a symbol's first byte. 'ABCDEFGH'
    // (length 8) stops after i = 4, so 'ABCD' and 'EFGH' are drawn.
    for (int32_t i = 0; text[i] && i <= length / 2; ++i) {
      if (i > 0) mid = i;
      nextChar(text, i);
    }
    // One symbol reaching past the middle leaves mid at 0, and the caller draws the text directly.
    if (mid <= 0) return false;
    std::string first(text, size_t(mid));
    // Flags are 0 for both parts because the alignment is already in world.
    drawText(world, colour, 0, first.c_str());
    int32_t w = 0, h = 0;
    getTextSize(first.c_str(), nullptr, w, h);
    // The second part starts at the first part's measured width, offset in the same order as
    // drawText's pen point.
    drawText(matrixMultiply(matrixTranslation(float(w), 0.0f, 0.0f), world), colour, 0, text + mid);
    return true;
  }
  FontQuadCacheEntry* entry = findCacheEntry(text);
  // Null when no cache texture can be made: no source, no device texture, or glyphs taller than a
  // texture.
  if (!entry) return false;
  // Cache rows hold only base glyphs, so accents are still drawn directly.
  drawAccents(world, colour, text);
  entry->draw(world, colour);
  return true;
}

void FontQuad::drawText(const Matrix4& world, uint32_t colour, uint32_t flags, const char* text) {
  if (!text) return;
  int32_t width = 0, height = 0;
  getTextSize(text, nullptr, width, height);
  int32_t x = 0, y = 0;
  // A text 37 wide with CENTER_X starts at x = -18 (integer halving); with RIGHT as well, x is -18
  // - 37.
  if (flags & CENTER_X) x -= width / 2;
  if (flags & RIGHT) x -= width;
  // Vertical flags use the font's maxHeight and capHeight, not the height measured for this text.
  if (flags & CENTER_Y) y += maxHeight / 2;
  if (flags & BOTTOM) y += maxHeight;
  if (flags & BASELINE) y += capHeight;
  // The pen point, then the carrier's transform.
  Matrix4 placed = matrixMultiply(matrixTranslation(float(x), float(y), 0.0f), world);

  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  // Texts under four bytes, NO_CACHE, bUseCache off, no graphics object or a disabled font cache
  // all take the direct path.
  bool cacheOn = bUseCache && g && g->bEnableFontCache && !(flags & NO_CACHE) && std::strlen(text) >= 4;
  // drawCached draws nothing before returning false, so the direct path never draws a text twice.
  if (cacheOn && drawCached(placed, colour, text, width)) return;
  drawDirect(placed, colour, text);
}

void FontQuad::drawTextAt(float x, float y, float z, uint32_t colour, uint32_t flags, const char* text) {
  drawText(matrixTranslation(x, y, z), colour, flags, text);
}

bool FontQuad::shadowsShown() {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  return !(g && g->bBrokenAlphaOp) && getDetailLevelOption() >= 1;
}

void FontQuad::drawTextShadowedAt(float x, float y, float z, uint32_t colour, uint32_t flags, const char* text,
                                  float dx, float dy, float dz, uint32_t shadowColour) {
  if (shadowsShown()) drawTextAt(x + dx, y + dy, z + dz, shadowColour, flags, text);
  drawTextAt(x, y, z, colour, flags, text);
}

void FontQuad::drawTextShadowed(const Matrix4& world, uint32_t colour, uint32_t flags, const char* text, float dx,
                                float dy, float dz, uint32_t shadowColour) {
  // The shadow offset is applied after world here, whereas drawTextShadowedAt adds it to the point
  // itself.
  if (shadowsShown()) drawText(matrixMultiply(world, matrixTranslation(dx, dy, dz)), shadowColour, flags, text);
  drawText(world, colour, flags, text);
}

void FontQuad::drawTextEx(Renderable* renderable, uint32_t flags, const char* text) {
  if (renderable) drawText(renderable->worldMatrix, renderable->colour, flags, text);
}

void FontQuad::drawTextShadowed(Renderable* renderable, uint32_t flags, const char* text, float dx, float dy,
                                float dz, uint32_t shadowColour) {
  if (!renderable) return;
  if (shadowsShown()) {
    // The renderable is moved and recoloured for the shadow, then given back its position and
    // colour.
    Vector3 p = renderable->position;
    uint32_t colour = renderable->colour;
    renderable->setPosition(p.x + dx, p.y + dy, p.z + dz);
    renderable->colour = shadowColour;
    drawTextEx(renderable, flags, text);
    renderable->setPosition(p.x, p.y, p.z);
    renderable->colour = colour;
  }
  drawTextEx(renderable, flags, text);
}

// ---- glyph cache ----

FontQuadCacheEntry* FontQuad::createCacheTexture() {
  // Rows are maxHeight + 1 pixels tall: with maxHeight 15, row r spans y = 16r to 16r + 16.
  int32_t rows = FontQuadCacheEntry::TEXTURE_SIZE / (maxHeight + 1);
  if (!firstSource || rows <= 0) return nullptr;
  if (!firstSource->dxTexture) return nullptr;
  Texture* t = new Texture(FontQuadCacheEntry::TEXTURE_SIZE, FontQuadCacheEntry::TEXTURE_SIZE,
                           firstSource->dxTexture->format());
  // The texture and its rows become children of the containers the destructor deletes.
  cacheTextures->addChild(t);
  KEZ_LOG("Creating new cache texture (%d cache entries).", rows);
  FontQuadCacheEntry* first = nullptr;
  for (int32_t r = 0; r < rows; ++r) {
    PixelRect rect{0, r * (maxHeight + 1), FontQuadCacheEntry::TEXTURE_SIZE, (r + 1) * (maxHeight + 1)};
    auto* e = new FontQuadCacheEntry(this, t, rect);
    cacheEntries->addChild(e);
    if (!first) first = e;
  }
  // Only the first row is returned; later getFreeCacheEntry scans find the rest.
  return first;
}

FontQuadCacheEntry* FontQuad::getFreeCacheEntry() {
  int32_t frame = kez ? kez->frameCount : 0;
  for (KezBase* e = cacheEntries->firstKezChild(); e; e = e->nextKezSibling()) {
    auto* entry = static_cast<FontQuadCacheEntry*>(e);
    // With cacheTTLframes 2, an entry last drawn in frame 10 is free again from frame 13.
    if (frame > entry->lastUsedFrame + cacheTTLframes) return entry;
  }
  return createCacheTexture();
}

FontQuadCacheEntry* FontQuad::findCacheEntry(const char* text) {
  for (KezBase* e = cacheEntries->firstKezChild(); e; e = e->nextKezSibling()) {
    auto* entry = static_cast<FontQuadCacheEntry*>(e);
    // Matches the whole text byte for byte; the entry's frame stamp changes only when it is drawn.
    if (entry->text == text) return entry;
  }
  FontQuadCacheEntry* entry = getFreeCacheEntry();
  if (entry) {
    entry->fillCache(text);
    ++cacheFills;
  }
  return entry;
}
