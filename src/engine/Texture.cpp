/*
 * Loads images into device textures and cuts them into skins, which are Quad pieces of a texture.
 * A named texture reads its image and an optional side file of skin rectangles. It then takes one
 * of three paths by what the device gave createEmptyTexture: copy the image whole, halve the image
 * until it fits, or split it into bordered tiles. The tiles are child textures under subTextures,
 * and each skin is replaced by a TextureSkin grid of tile quads. select binds the texture and
 * counts it once per frame in the engine's frame counters.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <cstring>

#include "engine/ErrorManager.h"
#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/MemoryImageFile.h"
#include "engine/MemoryIniFile.h"
#include "engine/Quad.h"
#include "engine/TextureSkin.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Texture, "Texture", KezBase);

namespace {
KezGraphics* textureGraphics() { return kez ? kez->pKezGraphics : nullptr; }
}  // namespace

Texture::Texture() {
  // This child object collects the mosaic tiles that buildMosaic makes.
  subTextures = new KezBase();
  addChild(subTextures);
}

Texture::Texture(const std::string& name, uint32_t flags, D3DX_SURFACEFORMAT format) : Texture() {
  KEZ_LOG("Loading texture '%s'...", name.c_str());
  MemoryImageFile image(name);
  // Set before createEmptyTexture, which picks the 16-bit format by it: A4R4G4B4 with alpha,
  // A1R5G5B5 without.
  hasAlpha = image.hasAlpha || (flags & TEXTURE_FORCE_ALPHA) ? 1 : 0;
  if (format == D3DX_SF_UNKNOWN) format = D3DX_SF_A8R8G8B8;
  createEmptyTexture(image.width, image.height, format);
  if (realWidth >= image.width && realHeight >= image.height) {
    loadSkins(name + ".ini");
    copyImageData(image, nullptr, nullptr);
  } else if (flags & TEXTURE_ALLOW_HALVING) {
    while (realWidth < image.width || realHeight < image.height) {
      image.halveSize();
      scaleFactor *= 2;
    }
    // createEmptyTexture set width to the real size, so it is restored here in loaded-image
    // pixels. With realWidth 256 and scaleFactor 4, width is 1024. A skin edge at x 512 then maps
    // through getUVRect to u 0.5, which is texel 128 of the halved copy.
    width = realWidth * scaleFactor;
    height = realHeight * scaleFactor;
    loadSkins(name + ".ini");
    copyImageData(image, nullptr, nullptr);
  } else {
    // The texture's own surface stays allocated but unused: the skins draw
    // from the tiles.
    loadSkins(name + ".ini");
    // buildMosaic rebuilds the skins loaded just above from their rectangles, so loadSkins has to
    // run first.
    buildMosaic(image, format);
  }
}

// Makes a blank texture with one skin covering the requested size; buildMosaic makes its tiles
// this way.
Texture::Texture(int32_t w, int32_t h, D3DX_SURFACEFORMAT format) : Texture() {
  createEmptyTexture(w, h, format);
  Quad* q = new Quad();
  q->texture = this;
  q->setPixelRect(0, 0, requestedWidth, requestedHeight);
  skins.push_back(q);
}

Texture::~Texture() {
  deleteSkins();
  KezGraphics* g = textureGraphics();
  // If stage 0 of the device still holds this texture, it is unbound before deletion so the device
  // keeps no pointer to freed memory.
  if (g && g->dxDevice && g->dxDevice->getTexture() == dxTexture) g->dxDevice->setTexture(0, nullptr);
  delete dxTexture;
  dxTexture = nullptr;
}

void Texture::deleteSkins() {
  for (Skin* s : skins) delete s;
  skins.clear();
}

void Texture::createEmptyTexture(int32_t w, int32_t h, D3DX_SURFACEFORMAT format) {
  KEZ_LOG(" Requesting texture: %dx%d, format %s.", w, h, KezGraphics::getSurfaceFormatName(format).c_str());
  // All sizes start at the request. When 256×256 hardware is simulated, the real size becomes 256.
  // Everything then follows what the device actually made.
  width = requestedWidth = realWidth = w;
  height = requestedHeight = realHeight = h;
  KezGraphics* g = textureGraphics();
  if (g && g->bSimulate256x256TextureHW) realWidth = realHeight = 256;
  // In 16-bit texture mode the requested format is replaced by the choice that depends on
  // hasAlpha.
  if (g && g->textureBPP == 16) format = hasAlpha ? D3DX_SF_A4R4G4B4 : D3DX_SF_A1R5G5B5;
  // Any texture made earlier is deleted, so calling this again replaces it.
  delete dxTexture;
  dxTexture = g && g->dxDevice ? g->dxDevice->createTexture(realWidth, realHeight, format) : nullptr;
  if (!dxTexture)
    ErrorManager::callFailed(ErrorManager::hresultToString(DDERR_GENERIC),
                             "D3DXCreateTexture( kez->pKezGraphics->dxDevice, &tFlags, "
                             "(LPDWORD)&realWidth, (LPDWORD)&realHeight, "
                             "&tSurfaceFormat, NULL, &dxTexture, &tNumMipMaps )",
                             "Texture::createEmptyTexture", "engine\\Texture", __LINE__);
  // The device may return a different size than requested, so the real size is read back from the
  // texture and the logical size follows it.
  realWidth = dxTexture->width();
  realHeight = dxTexture->height();
  width = realWidth;
  height = realHeight;
  if (realWidth != w || realHeight != h) KEZ_LOG(" Note! Texture has been resized to %dx%d.", realWidth, realHeight);
  if (dxTexture->format() != format)
    KEZ_LOG(" Note! Texture format has changed to %s.", KezGraphics::getSurfaceFormatName(dxTexture->format()).c_str());
  PixelFormat pf = PixelFormat::of(dxTexture->format());
  surfaceDesc = SurfaceDesc();
  surfaceDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  surfaceDesc.dwWidth = uint32_t(realWidth);
  surfaceDesc.dwHeight = uint32_t(realHeight);
  // The pitch is taken as rows packed without padding: realWidth times bytes per pixel.
  surfaceDesc.lPitch = realWidth * int32_t(pf.rgbBitCount / 8);
  surfaceDesc.ddpfPixelFormat = pf;
  surfaceDesc.dwCaps = DDSCAPS_TEXTURE;
}

bool Texture::parseSideFile(const MemoryIniFile& ini, const std::string& fileName, int32_t imageWidth,
                            int32_t imageHeight, std::vector<SkinSpec>& out, std::string& problem) {
  out.clear();
  // Sections are read as "Skin 0" to "Skin n−1" by the file's section count, so a gap in the
  // numbering fails on a missing key. On the first problem the message is stored and false is
  // returned, with out holding the sections accepted so far.
  for (uint32_t i = 0; i < ini.sectionCount; ++i) {
    std::string section = Kez::format("Skin %d", int(i));
    SkinSpec s;
    struct Key {
      const char* name;
      int32_t* value;
      bool required;
    } keys[] = {{"left", &s.left, true},
                {"top", &s.top, true},
                {"width", &s.width, true},
                {"height", &s.height, true},
                {"origin_adjust_x", &s.originAdjustX, false},
                {"origin_adjust_y", &s.originAdjustY, false}};
    for (const Key& k : keys) {
      // Optional keys that are absent keep SkinSpec's own values.
      if (ini.hasKey(section, k.name)) {
        *k.value = ini.getInt(section, k.name);
      } else if (k.required) {
        problem = Kez::format("Key '%s' could not be found in section '%s'. Side file: '%s'.", k.name,
                              section.c_str(), fileName.c_str());
        return false;
      }
    }
    // The first four keys are the required sizes. They are checked only after all keys have been
    // read.
    for (int k = 0; k < 4; ++k) {
      if (*keys[k].value < 0) {
        problem = Kez::format("Side file '%s', section '%s': '%s' is negative (%d).", fileName.c_str(),
                              section.c_str(), keys[k].name, *keys[k].value);
        return false;
      }
    }
    // In 64 bits: a huge left plus a huge width must not wrap into the image.
    if (int64_t(s.left) + s.width > imageWidth || int64_t(s.top) + s.height > imageHeight) {
      problem = Kez::format("Side file '%s', section '%s': the rectangle %d,%d %dx%d lies outside the %dx%d image.",
                            fileName.c_str(), section.c_str(), s.left, s.top, s.width, s.height, imageWidth,
                            imageHeight);
      return false;
    }
    out.push_back(s);
  }
  return true;
}

void Texture::loadSkins(const std::string& sideName) {
  // Without a side file, one skin covers the requested size, and any existing skins stay.
  if (!kez->fileManager->fileExists(sideName)) {
    Quad* q = new Quad();
    q->texture = this;
    q->fitToTexture();
    q->setPixelRect(0, 0, requestedWidth, requestedHeight);
    skins.push_back(q);
    return;
  }
  deleteSkins();
  MemoryIniFile ini(sideName);
  KEZ_LOG("Texture contains %d skins.", int(ini.sectionCount));
  std::vector<SkinSpec> skinSpecs;
  std::string problem;
  // The rectangles are in the pixels of the image as loaded, before any halving.
  if (!parseSideFile(ini, sideName, requestedWidth, requestedHeight, skinSpecs, problem)) KEZ_ERROR(problem);
  for (const SkinSpec& s : skinSpecs) {
    Quad* q = new Quad();
    q->texture = this;
    q->fitToTexture();
    // Odd sizes: shift by half a pixel so the edges land on whole units.
    if (s.width % 2 == 1) q->origin.x -= 0.5f;
    if (s.height % 2 == 1) q->origin.y += 0.5f;
    q->origin.x -= float(s.originAdjustX);
    q->origin.y += float(s.originAdjustY);
    q->setPixelRect(s.left, s.top, s.left + s.width, s.top + s.height);
    skins.push_back(q);
  }
}

void Texture::copyImageData(const MemoryImageFile& image, const PixelRect* sourceRect, const PixelPoint* destPoint) {
  PixelRect whole{0, 0, image.width, image.height};
  PixelPoint origin;
  // A source rectangle is allowed only at scale factor 1, because rectangles are in unhalved image
  // pixels. Without one, the whole image is copied to (0, 0).
  if (sourceRect) KEZ_ASSERT(scaleFactor==1);
  else sourceRect = &whole;
  if (!destPoint) destPoint = &origin;
  KEZ_ASSERT(destPoint->x+sourceRect->Width()<=realWidth && destPoint->y+sourceRect->Height()<=realHeight);
  // Never read or write outside the pixels, whatever the caller passes.
  KEZ_ASSERT(sourceRect->left >= 0 && sourceRect->top >= 0 && sourceRect->right <= image.width &&
             sourceRect->bottom <= image.height && sourceRect->Width() >= 0 && sourceRect->Height() >= 0 &&
             destPoint->x >= 0 && destPoint->y >= 0);
  LockedRect ddsd;
  // A failed lock is reported as a lost surface.
  if (!dxTexture->lock(ddsd))
    ErrorManager::callFailed(ErrorManager::hresultToString(DDERR_SURFACELOST),
                             "dxTexture->Lock(NULL, &ddsd, DDLOCK_WAIT , NULL)", "Texture::copyImageData",
                             "engine\\Texture", __LINE__);
  // The fit is checked again against the size the lock actually gives.
  KEZ_ASSERT(destPoint->x + sourceRect->Width() <= ddsd.width && destPoint->y + sourceRect->Height() <= ddsd.height);
  const PixelFormat& pf = ddsd.format;
  const int32_t bytesPerPixel = int32_t(pf.rgbBitCount / 8);
  const size_t rowPixels = size_t(sourceRect->Width());
  uint8_t* target = ddsd.bits + size_t(destPoint->y) * size_t(ddsd.pitch) + size_t(destPoint->x) * size_t(bytesPerPixel);
  // When the texture stores pixels in the image words' own layout (alpha at 24, red at 16, green
  // at 8, blue at 0), each row is a straight copy of Width × 4 bytes.
  if (pf.rgbBitCount == 32 && pf.rBitMask == 0x00FF0000 && pf.gBitMask == 0x0000FF00 && pf.bBitMask == 0x000000FF &&
      pf.aBitMask == 0xFF000000) {
    for (int32_t y = sourceRect->top; y < sourceRect->bottom; ++y, target += ddsd.pitch)
      std::memcpy(target, image.imageData.data() + size_t(y) * size_t(image.width) + size_t(sourceRect->left),
                  rowPixels * 4);
  } else {
    // Each channel byte loses its low bits and moves to its mask's place.
    struct Channel {
      int shiftIn;
      uint32_t mask;
      int shift;
      int loss;
    } channels[4] = {{16, pf.rBitMask, 0, 8}, {8, pf.gBitMask, 0, 8}, {0, pf.bBitMask, 0, 8},
                     {24, pf.aBitMask, 0, 8}};
    for (Channel& c : channels) {
      if (!c.mask) continue;
      int low = __builtin_ctz(c.mask), high = 31 - __builtin_clz(c.mask);
      c.shift = low;
      // For R5G6B5 red (mask 0xF800) the shift is 11 and the loss is 3, so a byte of 0xFF becomes
      // 31 << 11 = 0xF800. Green (0x07E0) gets shift 5 and loss 2. Channels of 8 bits or more lose
      // nothing.
      c.loss = std::max(0, 8 - (high - low + 1));
    }
    for (int32_t y = sourceRect->top; y < sourceRect->bottom; ++y, target += ddsd.pitch) {
      const uint32_t* src = image.imageData.data() + size_t(y) * size_t(image.width) + size_t(sourceRect->left);
      for (size_t x = 0; x < rowPixels; ++x) {
        uint32_t value = 0;
        // A channel with mask 0 contributes nothing, because its result is ANDed with 0.
        for (const Channel& c : channels) value += (((src[x] >> c.shiftIn) & 0xFF) >> c.loss << c.shift) & c.mask;
        // Formats other than 32 bits are written as 16-bit words.
        if (pf.rgbBitCount == 32) reinterpret_cast<uint32_t*>(target)[x] = value;
        else reinterpret_cast<uint16_t*>(target)[x] = uint16_t(value);
      }
    }
  }
  dxTexture->unlock();
}

void Texture::buildMosaic(const MemoryImageFile& image, D3DX_SURFACEFORMAT format) {
  const int32_t W = image.width, H = image.height;
  const bool tiledX = W > realWidth, tiledY = H > realHeight;
  KEZ_LOG("Mosaic axis: %s %s", tiledX ? "X" : "", tiledY ? "Y" : "");
  // A tiled axis keeps one pixel at each side of a tile for the border, so
  // that filtering at a tile's edge reads the neighbouring image pixels.
  const int32_t bx = tiledX ? 1 : 0, by = tiledY ? 1 : 0;
  // sx by sy is the image area each tile carries inside its border. For example, W 600 with
  // realWidth 256 is tiled in x, giving sx 254 and tiles at x0 0, 254 and 508.
  const int32_t sx = realWidth - 2 * bx, sy = realHeight - 2 * by;
  KEZ_ASSERT(sx > 0 && sy > 0);
  std::vector<Texture*> tiles;
  for (int32_t y0 = 0; y0 < H; y0 += sy) {
    for (int32_t x0 = 0; x0 < W; x0 += sx) {
      // The source takes one neighbouring pixel on each side of a tiled axis and is then clipped
      // to the image. For the tile at x0 508 this is 507 to 601, clipped to 600, which sets
      // cutRight.
      PixelRect source{x0 - bx, y0 - by, std::min(x0 + sx, W) + bx, std::min(y0 + sy, H) + by};
      const bool cutLeft = source.left < 0, cutTop = source.top < 0;
      const bool cutRight = source.right > W, cutBottom = source.bottom > H;
      source.left = std::max(source.left, 0);
      source.top = std::max(source.top, 0);
      source.right = std::min(source.right, W);
      source.bottom = std::min(source.bottom, H);
      // A cut side leaves the tile's first column or row for the repeated edge. Either way, tile
      // pixel x + bx holds image pixel x0 + x.
      PixelPoint dest{cutLeft ? 1 : 0, cutTop ? 1 : 0};
      Texture* tile = new Texture(realWidth, realHeight, format);
      subTextures->addChild(tile);
      tile->hasAlpha = hasAlpha;
      tiles.push_back(tile);
      tile->copyImageData(image, &source, &dest);
      // Repeat the image's edge into the border where the image ends.
      const int32_t sw = source.Width(), sh = source.Height();
      if (cutLeft) {
        PixelRect column{source.left, source.top, source.left + 1, source.bottom};
        PixelPoint at{dest.x - 1, dest.y};
        tile->copyImageData(image, &column, &at);
      }
      if (cutTop) {
        PixelRect row{source.left, source.top, source.right, source.top + 1};
        PixelPoint at{dest.x, dest.y - 1};
        tile->copyImageData(image, &row, &at);
      }
      if (cutRight) {
        PixelRect column{source.right - 1, source.top, source.right, source.bottom};
        // The right border goes just past the copied width: at x 93 for the tile at 508, which
        // copied image pixels 507 to 599 into tile pixels 0 to 92.
        PixelPoint at{dest.x + sw, dest.y};
        tile->copyImageData(image, &column, &at);
      }
      if (cutBottom) {
        PixelRect row{source.left, source.bottom - 1, source.right, source.bottom};
        PixelPoint at{dest.x, dest.y + sh};
        tile->copyImageData(image, &row, &at);
      }
    }
  }
  KEZ_LOG("Created %d subTextures.", int(tiles.size()));
  // This is W divided by sx, rounded up: 3 for W 600 and sx 254.
  const int32_t tilesPerRow = (W - 1) / sx + 1;
  std::vector<Skin*> mosaics;
  for (Skin* old : skins) {
    const PixelRect r = *static_cast<Quad*>(old)->getRectCoords();
    auto* mosaic = new TextureSkin();
    // An empty rectangle gives an empty grid.
    const bool empty = r.right <= r.left || r.bottom <= r.top;
    const int32_t firstColumn = r.left / sx, firstRow = r.top / sy;
    // A skin spanning x 200 to 300 with sx 254 starts in column 0 and reaches column (299)/254 =
    // 1, so nx is 2.
    const int32_t nx = empty ? 0 : (r.right - 1) / sx - firstColumn + 1;
    const int32_t ny = empty ? 0 : (r.bottom - 1) / sy - firstRow + 1;
    mosaic->setGrid(nx, ny);
    for (int32_t j = 0; j < ny; ++j) {
      for (int32_t k = 0; k < nx; ++k) {
        const int32_t tx = firstColumn + k, ty = firstRow + j;
        // Each cell is the skin's part of one tile, in that tile's pixels shifted by the border.
        // In the example, column 0 gives x 201 to 255 and column 1 gives x 1 to 47.
        PixelRect cell{std::clamp(r.left - tx * sx, 0, sx) + bx, std::clamp(r.top - ty * sy, 0, sy) + by,
                       std::clamp(r.right - tx * sx, 0, sx) + bx, std::clamp(r.bottom - ty * sy, 0, sy) + by};
        const size_t index = size_t(tilesPerRow * ty + tx);
        KEZ_ASSERT(index < tiles.size());
        Texture* tile = tiles[index];
        Quad* q = new Quad();
        q->texture = tile;
        q->fitToTexture();
        q->setPixelRect(cell.left, cell.top, cell.right, cell.bottom);
        // The cell quad joins the tile's skins, so the tile deletes it; the mosaic keeps a pointer
        // to it in its grid.
        tile->skins.push_back(q);
        mosaic->tiles[size_t(j * nx + k)] = q;
      }
    }
    mosaic->build();
    mosaic->origin = old->origin;
    mosaics.push_back(mosaic);
  }
  // The original quads are deleted, and the grids take their places in the same order.
  deleteSkins();
  skins = std::move(mosaics);
}

UVRect Texture::getUVRect(const PixelRect& rect) const {
  // The division is by width and height, which after halving are in loaded-image pixels, not
  // texels.
  return {float(rect.left) / float(width), float(rect.top) / float(height), float(rect.right) / float(width),
          float(rect.bottom) / float(height)};
}

long Texture::fillRect(const PixelRect& rect, bool white) {
  // Returns an error code instead of stopping: DDERR_GENERIC without a device texture, and
  // DDERR_SURFACELOST when the lock fails.
  if (!dxTexture) return DDERR_GENERIC;
  LockedRect r;
  if (!dxTexture->lock(r)) return DDERR_SURFACELOST;
  // White is the sum of the colour masks with the alpha bits clear, for example 0xFFFF in R5G6B5.
  // The rectangle is clipped to the locked size.
  uint32_t colour = white ? r.format.rBitMask + r.format.gBitMask + r.format.bBitMask : 0;
  int32_t x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
  int32_t x1 = std::min(rect.right, r.width), y1 = std::min(rect.bottom, r.height);
  for (int32_t y = y0; y < y1; ++y) {
    uint8_t* row = r.bits + size_t(y) * size_t(r.pitch);
    for (int32_t x = x0; x < x1; ++x) {
      if (r.format.rgbBitCount == 32) reinterpret_cast<uint32_t*>(row)[x] = colour;
      else reinterpret_cast<uint16_t*>(row)[x] = uint16_t(colour);
    }
  }
  dxTexture->unlock();
  return D3D_OK;
}

void Texture::select() {
  KezGraphics* g = textureGraphics();
  if (!g || !g->dxDevice) return;
  g->dxDevice->setTexture(0, dxTexture);
  // Each texture is counted once per frame. Its bytes are the bytes per pixel times width times
  // height, for example 4 × 256 × 256 = 262144.
  if (lastUsedFrame < kez->frameCount) {
    kez->frameCounters[Kez::FC_TEXTURES_USED] += 1;
    if (dxTexture) {
      int32_t bytes = int32_t(PixelFormat::of(dxTexture->format()).rgbBitCount / 8);
      kez->frameCounters[Kez::FC_TEXTURE_BYTES_USED] += bytes * dxTexture->width() * dxTexture->height();
    }
    lastUsedFrame = kez->frameCount;
  }
}
