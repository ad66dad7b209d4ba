#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "platform/GraphicsDevice.h"

// Description flags and capabilities of a display surface.
constexpr uint32_t DDSD_CAPS = 0x00000001;
constexpr uint32_t DDSD_HEIGHT = 0x00000002;
constexpr uint32_t DDSD_WIDTH = 0x00000004;
constexpr uint32_t DDSD_PITCH = 0x00000008;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr uint32_t DDSD_PIXELFORMAT = 0x00001000;
constexpr uint32_t DDSD_CKDESTOVERLAY = 0x00002000;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x00020000;
constexpr uint32_t DDSD_REFRESHRATE = 0x00040000;
constexpr uint32_t DDSD_LINEARSIZE = 0x00080000;

constexpr uint32_t DDSCAPS_BACKBUFFER = 0x00000004;
constexpr uint32_t DDSCAPS_COMPLEX = 0x00000008;
constexpr uint32_t DDSCAPS_FLIP = 0x00000010;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x00001000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x00002000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr uint32_t DDSCAPS_LOCALVIDMEM = 0x10000000;

// What was read of a surface: size, pitch, pixel format and capabilities.
struct SurfaceDesc {
  uint32_t dwFlags = 0;
  uint32_t dwWidth = 0;
  uint32_t dwHeight = 0;
  int32_t lPitch = 0;
  uint32_t dwBackBufferCount = 0;
  uint32_t dwRefreshRate = 0;
  uint32_t dwAlphaBitDepth = 0;
  PixelFormat ddpfPixelFormat;
  uint32_t dwCaps = 0;
  uint32_t dwCaps2 = 0;
};

// One of the two display surfaces of the graphics device: the front surface
// (what the window shows) and the back surface (the render target). It fills
// rectangles, keeps a clip rectangle for fills, and turns pixels of the locked
// back buffer into ARGB colours.
class Surface : public KezBase {
  KEZ_DECLARE_CLASS(Surface)
 public:
  Surface();
  ~Surface() override;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // For the graphics device's `pFrontSurface` / `pBackSurface` only.
  void createAsFront();
  void createAsBack();
  void createClipper();
  // Fills are limited to this rectangle (left, top, right, bottom); null = the whole surface.
  void setClipRect(const int32_t* rect);
  // Fills the rectangle (null = whole surface) with a raw pixel value of the surface's format.
  void fill(const int32_t* rect, uint32_t colour);

  // The back surface's pixels as they are now (top row first); false for the
  // front surface or when the device cannot read them.
  bool lock(LockedRect& desc);
  void unlock();
  // The pixel (x, y) of a locked description as ARGB; 0 outside the surface.
  uint32_t readPixelColor(const LockedRect& desc, int32_t x, int32_t y) const;
  // Row y of a locked description as ARGB into out[0 .. desc.width): what
  // readPixelColor gives for each of its pixels, read a row at a time (a
  // whole picture read pixel by pixel was much of a screenshot's cost).
  // Black for a row outside the picture.
  void readRow(const LockedRect& desc, int32_t y, uint32_t* out) const;
  // Raw pixel -> ARGB by this surface's masks (a full channel is 255, so a
  // format without alpha gives alpha 255).
  uint32_t pixelToColour(uint32_t value) const;
  // Reads the description, computes the channel shifts and logs the surface report.
  void dumpCaps();
  static int countBits(uint32_t mask);

  uint32_t width = 0;
  uint32_t height = 0;
  bool isBack = false;
  bool hasClipper = false;
  int32_t clipRect[4] = {0, 0, 0, 0};
  SurfaceDesc surfaceDesc;
  uint32_t dwRShiftR = 0;
  uint32_t dwGShiftR = 0;
  uint32_t dwBShiftR = 0;
  uint32_t dwAShiftR = 0;
};
