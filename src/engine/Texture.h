#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/KezBase.h"
#include "engine/Surface.h"
#include "platform/GraphicsDevice.h"

class MemoryImageFile;
class MemoryIniFile;
class Skin;

// Loading flags.
constexpr uint32_t TEXTURE_FORCE_ALPHA = 1;    // blend with alpha whatever the image holds
constexpr uint32_t TEXTURE_ALLOW_HALVING = 2;  // halve a too large image instead of cutting a mosaic

// A rectangle in pixels: right and bottom are exclusive.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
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

// One skin of a side file: a rectangle of the image in pixels and the
// correction of its origin.
struct SkinSpec {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t originAdjustX = 0;
  int32_t originAdjustY = 0;
};

// One texture surface of the device with the list of images ("skins") cut
// from it; skin i is element i of `skins`. Skins are addressed in the pixels of
// the source image and measure the image's size in world units, whatever
// surface lies under them: `width` x `height` is the texture's logical size in
// image pixels, which is what texture coordinates are computed from.
//
// A loaded image may be larger than the surface the device grants. It is then
// halved until it fits (TEXTURE_ALLOW_HALVING) or cut into a mosaic of tile
// textures with a one-pixel border, each skin becoming a TextureSkin over the
// tiles. The tiles are children of `subTextures`, in row-major order.
class Texture : public KezBase {
  KEZ_DECLARE_CLASS(Texture)
 public:
  // Loads an image file (TGA, BMP or JPEG) through the engine's file manager
  // and cuts it into the skins its side file (`name` + ".ini") lists, or one
  // skin of the whole image when there is none. `format` 0 is A8R8G8B8.
  Texture(const std::string& name, uint32_t flags, D3DX_SURFACEFORMAT format);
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
  // Builds `skins` from the side file `sideName`, or one Quad over the
  // requested size when the file manager does not find it. A side file whose
  // sections do not describe rectangles inside the image is fatal, naming the
  // file and the section.
  void loadSkins(const std::string& sideName);
  // Writes a rectangle of the image (null: the whole image) into the surface at
  // `destPoint` (null: (0, 0)), converting to the surface's pixel layout.
  void copyImageData(const MemoryImageFile& image, const PixelRect* sourceRect, const PixelPoint* destPoint);
  // Pixel rectangle -> texture coordinates (divided by the logical size).
  UVRect getUVRect(const PixelRect& rect) const;
  // Fills a rectangle of the surface (cut to the surface) with white of alpha 0
  // (the sum of the colour masks) or with 0. Returns the result code.
  long fillRect(const PixelRect& rect, bool white);
  // Makes the surface the texture of stage 0 and counts it once per frame in
  // the frame statistics (textures used, texture bytes used).
  void select();

  // Reads the skins of a parsed side file: sections "Skin 0" to "Skin n-1", n
  // being the number of sections, each with "left", "top", "width", "height"
  // and the optional "origin_adjust_x" and "origin_adjust_y". Every rectangle
  // must lie inside the image of `imageWidth` x `imageHeight` pixels, with no
  // negative value. False with the reason in `problem` (naming `fileName` and
  // the section) on the first section that does not.
  static bool parseSideFile(const MemoryIniFile& ini, const std::string& fileName, int32_t imageWidth,
                            int32_t imageHeight, std::vector<SkinSpec>& out, std::string& problem);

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
  // Cuts the image into tiles of the granted size and rebuilds every skin as
  // a mosaic over them.
  void buildMosaic(const MemoryImageFile& image, D3DX_SURFACEFORMAT format);
};
