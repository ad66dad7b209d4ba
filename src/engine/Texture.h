#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/KezBase.h"
#include "engine/Surface.h"
#include "platform/GraphicsDevice.h"

class Skin;

// A rectangle in pixels: right and bottom are exclusive.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// A point in pixels.
struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Texture coordinates of a rectangle's edges.
struct UVRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// One texture surface of the device with the list of images ("skins") cut
// from it; skin i is element i of `skins`. Skins are addressed in the pixels of
// the source image and measure the image's size in world units, whatever
// surface lies under them: `width` x `height` is the texture's logical size in
// image pixels, which is what texture coordinates are computed from.
class Texture : public KezBase {
  KEZ_DECLARE_CLASS(Texture)
 public:
  // An empty texture of (at least) the size asked, with one Quad skin covering
  // the requested size. Its pixels are undefined until written.
  Texture(int32_t w, int32_t h, D3DX_SURFACEFORMAT format);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Creates the device surface: sets the requested, granted and logical sizes
  // and reads the surface description. With the 256 x 256 simulation on, the
  // surface is asked for at exactly 256 x 256; with 16-bit textures the format
  // becomes A4R4G4B4 (alpha) or A1R5G5B5. A device that grants nothing is fatal.
  void createEmptyTexture(int32_t w, int32_t h, D3DX_SURFACEFORMAT format);
  // Pixel rectangle -> texture coordinates (divided by the logical size).
  UVRect getUVRect(const PixelRect& rect) const;
  // Fills a rectangle of the surface (cut to the surface) with white of alpha 0
  // (the sum of the colour masks) or with 0. Returns the result code.
  long fillRect(const PixelRect& rect, bool white);
  // Makes the surface the texture of stage 0 and counts it once per frame in
  // the frame statistics (textures used, texture bytes used).
  void select();

  int32_t width = 0;
  int32_t height = 0;
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;
  DeviceTexture* dxTexture = nullptr;
  std::vector<Skin*> skins;
  uint8_t hasAlpha = 1;
  SurfaceDesc surfaceDesc;
  KezBase* subTextures = nullptr;
  int32_t lastUsedFrame = 0;
  int32_t realWidth = 0;
  int32_t realHeight = 0;
  int32_t scaleFactor = 1;

 protected:
  Texture();
  void deleteSkins();
};
