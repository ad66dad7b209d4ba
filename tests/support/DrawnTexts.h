#pragma once
// The texts a font drew, read back from the recording device's kept draws
// (keepDraws): each glyph is a skin of its own, so the buffer it is drawn
// from names it.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/FontQuad.h"
#include "engine/Skin.h"
#include "platform/RecordingGraphicsDevice.h"

// One text as drawn: its symbols without spaces (spaces draw nothing), the
// place of its first glyph and of its last.
struct DrawnText {
  std::string symbols;
  float firstX, x, y;
};

// The texts `font` drew, in drawing order: a glyph whose place does not
// follow on the previous one's to the right on the same height starts a new
// text.
inline std::vector<DrawnText> drawnTexts(const RecordingGraphicsDevice& device, const FontQuad& font) {
  std::map<const DeviceVertexBuffer*, char> glyphs;
  for (int s = 33; s < 127; ++s) {
    const FontQuad::SymbolData* d = font.symbol(uint16_t(s));
    if (d && d->pBaseQuad && d->pBaseQuad->vertices.dxVBuffer) glyphs.emplace(d->pBaseQuad->vertices.dxVBuffer, char(s));
  }
  std::vector<DrawnText> texts;
  for (const RecordingGraphicsDevice::Draw& d : device.draws) {
    auto g = glyphs.find(d.buffer);
    if (g == glyphs.end()) continue;
    const float x = d.world.m[3][0], y = d.world.m[3][1];
    if (texts.empty() || y != texts.back().y || x <= texts.back().x) texts.push_back({"", x, x, y});
    texts.back().symbols += g->second;
    texts.back().x = x;
  }
  return texts;
}

// A text as drawnTexts gives it back.
inline std::string withoutSpaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}
