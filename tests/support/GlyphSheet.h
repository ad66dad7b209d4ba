#pragma once

class Texture;

// A glyph sheet made in memory for font tests: frames for the symbols
// `firstSymbol` to `lastSymbol` in order, 16 cells of 16 x 16 pixels per row.
// Symbol s is an opaque white rectangle of glyphWidth(s) x glyphHeight(s)
// pixels (or `heightOverride` high), the rest of the sheet transparent. The
// accents (96, 136, 152, 168, 176, 180, 184) are 3 x 3. Needs the engine's device.
bool isAccentSymbol(int s);
int glyphWidth(int s);
int glyphHeight(int s);
Texture* makeGlyphSheet(int firstSymbol, int lastSymbol, int heightOverride = 0);
