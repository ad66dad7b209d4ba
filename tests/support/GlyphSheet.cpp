/*
 * Builds a font-test glyph sheet in memory: a transparent 256 x 256 texture with one white
 * rectangle per symbol and a Quad frame over each, so skin i is symbol firstSymbol + i.
 */
#include "GlyphSheet.h"

#include <cstdint>
#include <cstring>

#include "engine/Quad.h"
#include "engine/Texture.h"

bool isAccentSymbol(int s) { return s == 96 || s == 136 || s == 152 || s == 168 || s == 176 || s == 180 || s == 184; }
// Width runs from 3 to 8; for example 'A' (65) gives 4 + 0 = 4 and 'a' (97) gives 4 + 2 = 6.
int glyphWidth(int s) { return isAccentSymbol(s) ? 3 : 4 + s % 5; }
int glyphHeight(int s) { return isAccentSymbol(s) ? 3 : (s >= 'a' && s <= 'z') ? 7 : 10; }

Texture* makeGlyphSheet(int firstSymbol, int lastSymbol, int heightOverride) {
  auto* t = new Texture(256, 256, D3DX_SF_A8R8G8B8);
  // Any skins the new texture already holds are removed so that skin indices line up with symbols.
  for (Skin* s : t->skins) delete s;
  t->skins.clear();
  LockedRect r;
  if (!t->dxTexture || !t->dxTexture->lock(r)) return t;
  for (int y = 0; y < r.height; ++y) std::memset(r.bits + y * r.pitch, 0, size_t(r.width) * 4);
  for (int s = firstSymbol; s <= lastSymbol; ++s) {
    // Cell 17, for example, lies at left 16, top 16.
    int cell = s - firstSymbol, left = (cell % 16) * 16, top = (cell / 16) * 16;
    int w = glyphWidth(s), h = heightOverride ? heightOverride : glyphHeight(s);
    for (int y = top; y < top + h && y < r.height; ++y)
      for (int x = left; x < left + w; ++x) reinterpret_cast<uint32_t*>(r.bits + y * r.pitch)[x] = 0xFFFFFFFFu;
    auto* q = new Quad();
    q->texture = t;
    q->fitToTexture();
    q->setPixelRect(left, top, left + w, top + h);
    t->skins.push_back(q);
  }
  t->dxTexture->unlock();
  return t;
}
