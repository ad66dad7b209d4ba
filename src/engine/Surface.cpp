/*
 * Describes the engine's front and back display surfaces and does their pixel work through the
 * graphics device: fills go through its clear, and reads go through its back-buffer lock. Only the
 * back surface does either. createAsFront or createAsBack sets the size from the screen and the
 * capability flags. dumpCaps then sets the pixel format by the screen depth, the pitch and the
 * channel shifts, and logs a report. pixelToColour, and through it fills and colour reads, depends
 * on the masks and shifts that dumpCaps stores.
 */
#include "engine/Surface.h"

#include <algorithm>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Surface, "Surface", KezBase);

namespace {
KezGraphics* surfaceGraphics() { return kez ? kez->pKezGraphics : nullptr; }

// __builtin_ctz is undefined for 0, so an empty mask gets shift 0 here.
uint32_t lowestBit(uint32_t mask) { return mask ? uint32_t(__builtin_ctz(mask)) : 0; }
}  // namespace

Surface::Surface() = default;

Surface::~Surface() = default;

void Surface::createAsFront() {
  KezGraphics* g = surfaceGraphics();
  // Without graphics the size is 0 by 0.
  width = g ? uint32_t(g->screenWidth) : 0;
  height = g ? uint32_t(g->screenHeight) : 0;
  KEZ_LOG("Creating front buffer...");
  isBack = false;
  // The window shows what present copies into it: the front surface is the
  // window's picture, described with the back buffer's format.
  surfaceDesc = SurfaceDesc();
  surfaceDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  surfaceDesc.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  // In full screen the front surface is a flip chain with the configured back-buffer count. In a
  // window it gets a clipper instead.
  if (g && g->bFullScreen) {
    surfaceDesc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    surfaceDesc.dwBackBufferCount = uint32_t(g->backBufferCount);
    surfaceDesc.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_FRONTBUFFER;
  } else {
    createClipper();
  }
  // This call does nothing for the front surface, because fill returns early unless isBack.
  fill(nullptr, 0);
  dumpCaps();
}

void Surface::createAsBack() {
  KEZ_LOG("Creating back buffer...");
  KezGraphics* g = surfaceGraphics();
  width = g ? uint32_t(g->screenWidth) : 0;
  height = g ? uint32_t(g->screenHeight) : 0;
  isBack = true;
  surfaceDesc = SurfaceDesc();
  surfaceDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  // The back surface is the flip chain's back buffer in full screen and a plain offscreen surface
  // in a window.
  surfaceDesc.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM |
                       (g && g->bFullScreen ? DDSCAPS_BACKBUFFER : DDSCAPS_OFFSCREENPLAIN);
  // createClipper has to come after width and height are set, because setClipRect(nullptr) copies
  // them into the clip rectangle.
  createClipper();
  fill(nullptr, 0);
  dumpCaps();
}

void Surface::createClipper() {
  hasClipper = true;
  setClipRect(nullptr);
}

void Surface::setClipRect(const int32_t* rect) {
  // The four values (left, top, right, bottom) are copied; the pointer is not kept.
  if (rect) std::copy(rect, rect + 4, clipRect);
  else {
    clipRect[0] = clipRect[1] = 0;
    clipRect[2] = int32_t(width);
    clipRect[3] = int32_t(height);
  }
}

void Surface::fill(const int32_t* rect, uint32_t colour) {
  KezGraphics* g = surfaceGraphics();
  // Only the back surface holds pixels of its own; the window's picture is
  // replaced at every present.
  if (!isBack || !g || !g->dxDevice) return;
  int32_t r[4] = {0, 0, int32_t(width), int32_t(height)};
  if (rect) std::copy(rect, rect + 4, r);
  if (hasClipper) {
    // The fill rectangle is intersected with the clip. For example, {-10, 0, 50, 50} with the clip
    // at the whole 800×600 surface clears {0, 0, 50, 50}. A rectangle wholly outside the clip ends
    // up empty and clears nothing.
    r[0] = std::max(r[0], clipRect[0]);
    r[1] = std::max(r[1], clipRect[1]);
    r[2] = std::min(r[2], clipRect[2]);
    r[3] = std::min(r[3], clipRect[3]);
    if (r[2] <= r[0] || r[3] <= r[1]) return;
  }
  // colour is a raw value in the surface's format, so the device's clear is given the ARGB that
  // pixelToColour makes of it.
  g->dxDevice->clear(r, D3DCLEAR_TARGET, pixelToColour(colour), 1.0f, 0);
}

bool Surface::lock(LockedRect& desc) {
  KezGraphics* g = surfaceGraphics();
  // Locking and unlocking act only on the back surface; for the front surface lock returns false.
  if (!isBack || !g || !g->dxDevice) return false;
  return g->dxDevice->lockBackBuffer(desc);
}

void Surface::unlock() {
  KezGraphics* g = surfaceGraphics();
  if (isBack && g && g->dxDevice) g->dxDevice->unlockBackBuffer();
}

uint32_t Surface::readPixelColor(const LockedRect& desc, int32_t x, int32_t y) const {
  // A point outside the locked picture reads as black instead of memory beyond it.
  if (!desc.bits || x < 0 || y < 0 || x >= desc.width || y >= desc.height) return 0;
  // Bytes are assembled little-endian. Any depth other than 32 or 24 bits is read as 16 bits.
  uint32_t bits = desc.format.rgbBitCount;
  const uint8_t* p = desc.bits + size_t(y) * size_t(desc.pitch) + size_t(x) * (bits / 8);
  uint32_t value;
  if (bits == 32) value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  else if (bits == 24) value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  else value = uint32_t(p[0]) | uint32_t(p[1]) << 8;
  return pixelToColour(value);
}

void Surface::readRow(const LockedRect& desc, int32_t y, uint32_t* out) const {
  // Nothing is written when the width is not positive. An outside row gives zeros, which is black
  // with alpha 0.
  if (desc.width <= 0) return;
  const size_t n = size_t(desc.width);
  if (!desc.bits || y < 0 || y >= desc.height) {
    std::fill(out, out + n, 0u);
    return;
  }
  const uint32_t bits = desc.format.rgbBitCount;
  const uint8_t* p = desc.bits + size_t(y) * size_t(desc.pitch);
  const PixelFormat& f = surfaceDesc.ddpfPixelFormat;
  // Eight bits a channel in their usual places: each channel is its byte.
  if (bits == 32 && f.rBitMask == 0x00FF0000 && f.gBitMask == 0x0000FF00 && f.bBitMask == 0x000000FF &&
      (f.aBitMask == 0 || f.aBitMask == 0xFF000000) && dwRShiftR == 16 && dwGShiftR == 8 && dwBShiftR == 0 &&
      (f.aBitMask == 0 || dwAShiftR == 24)) {
    // This fast path gives the same result as pixelToColour. With 8-bit channels its scale factor
    // is 1. A format without alpha gets alpha 255, which here comes from OR-ing 0xFF000000.
    const uint32_t opaque = f.aBitMask ? 0u : 0xFF000000u;
    for (size_t x = 0; x < n; ++x, p += 4)
      out[x] = (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) | opaque;
    return;
  }
  // Every other format uses readPixelColor's byte assembly, stepping bits/8 bytes per pixel.
  const size_t step = bits / 8;
  for (size_t x = 0; x < n; ++x, p += step) {
    uint32_t value;
    if (bits == 32) value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    else if (bits == 24) value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else value = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    out[x] = pixelToColour(value);
  }
}

uint32_t Surface::pixelToColour(uint32_t value) const {
  const PixelFormat& f = surfaceDesc.ddpfPixelFormat;
  const uint32_t masks[4] = {f.rBitMask, f.gBitMask, f.bBitMask, f.aBitMask};
  const uint32_t shifts[4] = {dwRShiftR, dwGShiftR, dwBShiftR, dwAShiftR};
  // These are the output positions in ARGB: red at bit 16, green at 8, blue at 0 and alpha at 24.
  const int outShift[4] = {16, 8, 0, 24};
  uint32_t colour = 0;
  for (int c = 0; c < 4; ++c) {
    uint32_t m = masks[c], channel;
    if ((value & m) == m) {
      channel = 255;  // also for an empty mask: a format without alpha is opaque
    } else {
      // A partial channel is scaled by 256/(maximum + 1). For R5G6B5 red (mask 0xF800, shift 11,
      // maximum 31) the factor is 8, so 16 gives 128. A full 31 takes the branch above and gives
      // 255 rather than 248. Green's 6 bits get factor 4.
      channel = ((value & m) >> shifts[c]) * (256 / ((m >> shifts[c]) + 1));
      channel &= 0xFF;
    }
    colour |= channel << outShift[c];
  }
  return colour;
}

int Surface::countBits(uint32_t mask) { return __builtin_popcount(mask); }

void Surface::dumpCaps() {
  KezGraphics* g = surfaceGraphics();
  surfaceDesc.dwWidth = width;
  surfaceDesc.dwHeight = height;
  // The description is set here, not read from the device. A 16-bit screen gives R5G6B5 and any
  // other depth gives X8R8G8B8. The pitch is the width times the bytes per pixel, for example 800
  // × 4 = 3200.
  surfaceDesc.ddpfPixelFormat = PixelFormat::of(g && g->bpp == 16 ? D3DX_SF_R5G6B5 : D3DX_SF_X8R8G8B8);
  surfaceDesc.lPitch = int32_t(width * (surfaceDesc.ddpfPixelFormat.rgbBitCount / 8));
  const PixelFormat& f = surfaceDesc.ddpfPixelFormat;
  // Each shift is the lowest set bit of its mask, for example 11 for R5G6B5 red and 16 for
  // X8R8G8B8 red.
  dwRShiftR = lowestBit(f.rBitMask);
  dwGShiftR = lowestBit(f.gBitMask);
  dwBShiftR = lowestBit(f.bBitMask);
  dwAShiftR = lowestBit(f.aBitMask);

  const SurfaceDesc& d = surfaceDesc;
  KezGraphics::logCount("dwWidth", d.dwWidth);
  KezGraphics::logCount("dwHeight", d.dwHeight);
  // Optional fields are logged only when their flag is set. The linear size is reported as pitch
  // times height.
  if (d.dwFlags & DDSD_PITCH) KezGraphics::logCount("lPitch", uint32_t(d.lPitch));
  if (d.dwFlags & DDSD_LINEARSIZE) KezGraphics::logCount("dwLinearSize", uint32_t(d.lPitch) * d.dwHeight);
  KezGraphics::logCount("dwBackBufferCount", d.dwBackBufferCount);
  if (d.dwFlags & DDSD_MIPMAPCOUNT) KezGraphics::logCount("dwMipMapCount", 0);
  if (d.dwFlags & DDSD_REFRESHRATE) KezGraphics::logCount("dwRefreshRate", d.dwRefreshRate);
  KezGraphics::logCount("dwAlphaBitDepth", d.dwAlphaBitDepth);
  KezGraphics::logCount("dwReserved", 0);
  // No colour keys are used: every key is 0.
  if (d.dwFlags & DDSD_CKDESTOVERLAY) {
    KezGraphics::logColorKey("ddckCKDestOverlay.dwColorSpaceLowValue", 0);
    KezGraphics::logColorKey("ddckCKDestOverlay.dwColorSpaceHighValue", 0);
  } else {
    KezGraphics::logColorKey("dwEmptyFaceColor", 0);
  }
  // Each remaining colour key is logged as a low and high value of 0.
  for (const char* key : {"ddckCKDestBlt", "ddckCKSrcOverlay", "ddckCKSrcBlt"}) {
    KezGraphics::logColorKey((std::string(key) + ".dwColorSpaceLowValue").c_str(), 0);
    KezGraphics::logColorKey((std::string(key) + ".dwColorSpaceHighValue").c_str(), 0);
  }
  KEZ_LOG("ddpfPixelFormat: %s", KezGraphics::getSurfaceFormatName(f.toSurfaceFormat()).c_str());
  KEZ_LOG(" Number of red bits: %d", countBits(f.rBitMask));
  KEZ_LOG(" Number of green bits: %d", countBits(f.gBitMask));
  KEZ_LOG(" Number of blue bits: %d", countBits(f.bBitMask));
  KEZ_LOG(" Number of alpha bits: %d", countBits(f.aBitMask));
  KEZ_LOG(" dwRShiftR: %d", int(dwRShiftR));
  KEZ_LOG(" dwGShiftR: %d", int(dwGShiftR));
  KEZ_LOG(" dwBShiftR: %d", int(dwBShiftR));
  KEZ_LOG(" dwAShiftR: %d", int(dwAShiftR));
  // Each listed capability is logged with whether dwCaps has it; the dwCaps2 flags are logged as
  // clear.
  KezGraphics::logFlagWord("ddsCaps.dwCaps", {{"DDSCAPS_BACKBUFFER", (d.dwCaps & DDSCAPS_BACKBUFFER) != 0},
                                              {"DDSCAPS_COMPLEX", (d.dwCaps & DDSCAPS_COMPLEX) != 0},
                                              {"DDSCAPS_FLIP", (d.dwCaps & DDSCAPS_FLIP) != 0},
                                              {"DDSCAPS_FRONTBUFFER", (d.dwCaps & DDSCAPS_FRONTBUFFER) != 0},
                                              {"DDSCAPS_OFFSCREENPLAIN", (d.dwCaps & DDSCAPS_OFFSCREENPLAIN) != 0},
                                              {"DDSCAPS_PRIMARYSURFACE", (d.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0},
                                              {"DDSCAPS_SYSTEMMEMORY", (d.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0},
                                              {"DDSCAPS_TEXTURE", (d.dwCaps & DDSCAPS_TEXTURE) != 0},
                                              {"DDSCAPS_3DDEVICE", (d.dwCaps & DDSCAPS_3DDEVICE) != 0},
                                              {"DDSCAPS_VIDEOMEMORY", (d.dwCaps & DDSCAPS_VIDEOMEMORY) != 0},
                                              {"DDSCAPS_LOCALVIDMEM", (d.dwCaps & DDSCAPS_LOCALVIDMEM) != 0}});
  KezGraphics::logFlagWord("ddsCaps.dwCaps2", {{"DDSCAPS2_TEXTUREMANAGE", false}, {"DDSCAPS2_OPAQUE", false}});
  KezGraphics::logCount("dwTextureStage", 0);
}
