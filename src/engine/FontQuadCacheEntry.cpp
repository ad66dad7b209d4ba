/*
 * Keeps one row of a shared cache texture holding an assembled text: fillCache clears the row,
 * copies each glyph in with the same pen advance FontQuad measures with, and shrinks the entry's
 * quad to the drawn area; draw shows that quad and stamps the frame for the reuse test. Copying is
 * done on the CPU: a GlyphCopier locks the target and each distinct source surface once per fill
 * and unlocks them when it goes, which the block in fillCache ends before the quad is resized.
 * Pixels move raw when layouts match, otherwise channel by channel.
 */
#include "engine/FontQuadCacheEntry.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/Quad.h"
#include "engine/Renderable.h"
#include "engine/Texture.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(FontQuadCacheEntry, "FontQuadCacheEntry", KezBase);

namespace {

int lowestBit(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
// For a contiguous mask such as 0x07E0: 32 - 21 - 5 = 6 bits.
int bitWidth(uint32_t mask) { return mask ? 32 - __builtin_clz(mask) - __builtin_ctz(mask) : 0; }

uint32_t readPixel(const LockedRect& r, int32_t x, int32_t y) {
  // Only 32- and 16-bit layouts occur here; usable() rejects the others before any read.
  const uint8_t* p = r.bits + y * r.pitch + x * int32_t(r.format.rgbBitCount / 8);
  if (r.format.rgbBitCount == 32) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void writePixel(const LockedRect& r, int32_t x, int32_t y, uint32_t v) {
  uint8_t* p = r.bits + y * r.pitch + x * int32_t(r.format.rgbBitCount / 8);
  if (r.format.rgbBitCount == 32) {
    std::memcpy(p, &v, 4);
  } else {
    uint16_t s = uint16_t(v);
    std::memcpy(p, &s, 2);
  }
}

// A raw pixel of one layout in another, channel by channel (a missing source
// alpha channel reads as opaque).
uint32_t convert(uint32_t v, const PixelFormat& from, const PixelFormat& to) {
  const uint32_t fm[4] = {from.rBitMask, from.gBitMask, from.bBitMask, from.aBitMask};
  const uint32_t tm[4] = {to.rBitMask, to.gBitMask, to.bBitMask, to.aBitMask};
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    if (!tm[c]) continue;
    uint32_t value8 = 255;
    if (fm[c]) {
      int w = bitWidth(fm[c]);
      uint32_t raw = (v & fm[c]) >> lowestBit(fm[c]);
      // A 6-bit green of 32 widens to 32 * 255 / 63 = 129; a wider channel keeps its top 8 bits.
      value8 = w >= 8 ? raw >> (w - 8) : raw * 255u / ((1u << w) - 1u);
    }
    int tw = bitWidth(tm[c]);
    // To a 5-bit channel, 129 becomes 129 >> 3 = 16.
    out |= ((tw >= 8 ? value8 << (tw - 8) : value8 >> (8 - tw)) << lowestBit(tm[c])) & tm[c];
  }
  return out;
}

bool sameLayout(const PixelFormat& a, const PixelFormat& b) {
  return a.rgbBitCount == b.rgbBitCount && a.rBitMask == b.rBitMask && a.gBitMask == b.gBitMask &&
         a.bBitMask == b.bBitMask && a.aBitMask == b.aBitMask;
}

bool usable(const LockedRect& r) { return r.bits && (r.format.rgbBitCount == 32 || r.format.rgbBitCount == 16); }

// The copy of a glyph into a cache row, as the fatal report quotes it.
constexpr const char* GLYPH_COPY =
    "pQuad->getTexture()->dxTexture->BltFast( destRect.left,destRect.top, "
    "((Quad*)pFontQuad->symbolData[c].pBaseQuad)->getTexture()->dxTexture, "
    "((Quad*)pFontQuad->symbolData[c].pBaseQuad)->getRectCoords(), DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT)";

// Copies the glyphs of one text into a cache row. Each surface is locked once
// for the whole text, at its first glyph, and unlocked when the copier goes.
class GlyphCopier {
 public:
  explicit GlyphCopier(DeviceTexture* target) : target_(target) {}
  ~GlyphCopier() {
    for (auto& [t, r] : sources_)
      if (r.bits) t->unlockUnchanged();
    if (targetLocked_) target_->unlock();
  }
  GlyphCopier(const GlyphCopier&) = delete;
  GlyphCopier& operator=(const GlyphCopier&) = delete;

  // Copies the glyph's rectangle to (x, row top), cut to the source and to the
  // row; the device's result code, D3D_OK when the glyph was copied.
  long copy(const Skin* glyph, int32_t x, const PixelRect& row) {
    const Quad* quad = dynamic_cast<const Quad*>(glyph);
    DeviceTexture* source = quad && quad->getTexture() ? quad->getTexture()->dxTexture : nullptr;
    if (!source || !target_) return DDERR_INVALIDPARAMS;
    if (!targetLocked_) {
      if (!target_->lock(dst_)) return DDERR_SURFACELOST;
      targetLocked_ = true;
    }
    auto it = sources_.find(source);
    // A failed lock is not stored, so a later glyph on the same source tries again.
    if (it == sources_.end()) {
      LockedRect r;
      if (!source->lock(r)) return DDERR_SURFACELOST;
      it = sources_.emplace(source, r).first;
    }
    const LockedRect& src = it->second;
    if (!usable(src) || !usable(dst_)) return DDERR_INVALIDPARAMS;
    const PixelRect& rc = *quad->getRectCoords();
    int32_t sx = std::max(rc.left, 0), sy = std::max(rc.top, 0);
    int32_t ex = std::min({rc.right, src.width, sx + (std::min(dst_.width, row.right) - x)});
    int32_t ey = std::min({rc.bottom, src.height, sy + (std::min(dst_.height, row.bottom) - row.top)});
    // Compared once per glyph so matching layouts skip the per-pixel conversion.
    bool same = sameLayout(src.format, dst_.format);
    for (int32_t y = sy; y < ey; ++y)
      for (int32_t px = sx; px < ex; ++px) {
        uint32_t v = readPixel(src, px, y);
        writePixel(dst_, x + (px - sx), row.top + (y - sy), same ? v : convert(v, src.format, dst_.format));
      }
    return D3D_OK;
  }

 private:
  DeviceTexture* target_;
  LockedRect dst_;
  bool targetLocked_ = false;
  std::map<DeviceTexture*, LockedRect> sources_;
};

}  // namespace

FontQuadCacheEntry::FontQuadCacheEntry(FontQuad* owner, Texture* texture, const PixelRect& row)
    : font(owner), rowRect(row) {
  // The quad first covers the whole texture, then is cut to this row.
  quad = new Quad();
  quad->texture = texture;
  quad->fitToTexture();
  quad->setPixelRect(row.left, row.top, row.right, row.bottom);
}

// Only the quad is owned; the texture belongs to the font's cacheTextures.
FontQuadCacheEntry::~FontQuadCacheEntry() { delete quad; }

void FontQuadCacheEntry::fillCache(const char* newText) {
  Texture* cache = quad->getTexture();
  // Clears the whole row, so nothing of the previous text remains.
  cache->fillRect(rowRect, font->bClearToWhite != 0);
  // Set before copying, so findCacheEntry matches this text from now on.
  text = newText;

  int32_t pen = rowRect.left, right = rowRect.left, bottom = rowRect.top;
  {
    GlyphCopier copier(cache->dxTexture);
    for (int32_t i = 0; newText[i]; ++i) {
      uint16_t s = FontQuad::nextChar(newText, i);
      const FontQuad::SymbolData* d = font->symbol(s);
      int32_t w = 0, h = 0;
      font->getSymbolSize(s, w, h);
      if (d && d->pBaseQuad) {
        // A glyph that cannot be copied would leave a hole in every later
        // draw of the text: the device's failure is fatal.
        long result = copier.copy(d->pBaseQuad, pen, rowRect);
        if (result != D3D_OK) KEZ_CALL_FAILED(ErrorManager::hresultToString(result), GLYPH_COPY);
      }
      // right ends at the last glyph's edge, without the spacing after it; bottom is the tallest
      // glyph.
      right = pen + w;
      bottom = std::max(bottom, rowRect.top + h);
      pen += w + (d ? d->spacing : 0);
    }
  }

  // Kept within the row so the quad never shows the row below.
  quad->setPixelRect(rowRect.left, rowRect.top, std::min(right, rowRect.right), std::min(bottom, rowRect.bottom));
  quad->setAnchor(7);
}

void FontQuadCacheEntry::draw(const Matrix4& world, uint32_t colour) {
  Renderable working;
  FontQuad::prepareWorking(working, world, colour);
  FontQuad::drawGlyph(working, quad, 0.0f, 0.0f);
  // Stamped after drawing; getFreeCacheEntry counts the time to live from this frame.
  lastUsedFrame = kez ? kez->frameCount : 0;
}
