#pragma once
#include <cstdint>

#include "engine/KezBase.h"

class GraphicsDevice;
class DeviceTexture;
class DeviceVertexBuffer;

// The few fields of a font description the debug font looks at; the rest are
// kept so a description can be passed through unchanged.
struct LOGFONTA {
  int32_t lfHeight = 12;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 1;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

// Plain white debug text in back-buffer pixels (y downward, (x, y) the top
// left of the text), for the console and the frame's statistics lines.
//
// The font is a small built-in bitmap font (5 x 7 glyphs with descenders in a
// 6 x 12 cell, printable ASCII; other bytes advance without drawing). It is
// drawn as textured quads through the graphics device, outside any camera:
// every device state it changes is put back afterwards, so it may be drawn in
// or outside a scene. A description taller than 12 pixels scales the cells by
// whole multiples. Without a device nothing is drawn.
class FontGDI : public KezBase {
  KEZ_DECLARE_CLASS(FontGDI)
 public:
  static constexpr int CELL_WIDTH = 6;
  static constexpr int CELL_HEIGHT = 12;

  // Null gives the default description (height 12).
  explicit FontGDI(const LOGFONTA* description = nullptr);
  ~FontGDI() override;
  FontGDI(const FontGDI&) = delete;
  FontGDI& operator=(const FontGDI&) = delete;

  // printf-style text on the engine's device; a null font draws nothing.
  static void textOut(FontGDI* font, int32_t x, int32_t y, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // The text as it stands on a given device.
  void drawText(GraphicsDevice& device, int32_t x, int32_t y, const char* text);

  // Pixel size of a text: CELL_WIDTH x scale per byte, CELL_HEIGHT x scale high.
  int32_t textWidth(const char* text) const;
  int32_t cellScale() const { return scale; }
  // Whether the font draws anything for this byte.
  static bool hasGlyph(uint8_t c);

  // The device copies are dropped with the device and made again on the next draw.
  void onApplicationFocusLost() override;

  LOGFONTA font;

 private:
  bool prepare(GraphicsDevice& device, int32_t quads);
  void releaseDeviceObjects();

  int32_t scale = 1;
  GraphicsDevice* owner = nullptr;  // device the copies below were made on
  DeviceTexture* atlas = nullptr;
  DeviceVertexBuffer* buffer = nullptr;
  int32_t bufferQuads = 0;
};
