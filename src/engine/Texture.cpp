#include "engine/Texture.h"

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Quad.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Texture, "Texture", KezBase);

namespace {
KezGraphics* graphics() { return kez ? kez->pKezGraphics : nullptr; }
}  // namespace

Texture::Texture() {
  subTextures = new KezBase();
  addChild(subTextures);
}

Texture::Texture(int32_t w, int32_t h, D3DX_SURFACEFORMAT format) : Texture() {
  createEmptyTexture(w, h, format);
  Quad* q = new Quad();
  q->texture = this;
  q->setPixelRect(0, 0, requestedWidth, requestedHeight);
  skins.push_back(q);
}

Texture::~Texture() {
  deleteSkins();
  KezGraphics* g = graphics();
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
  width = requestedWidth = realWidth = w;
  height = requestedHeight = realHeight = h;
  KezGraphics* g = graphics();
  if (g && g->bSimulate256x256TextureHW) realWidth = realHeight = 256;
  if (g && g->textureBPP == 16) format = hasAlpha ? D3DX_SF_A4R4G4B4 : D3DX_SF_A1R5G5B5;
  delete dxTexture;
  dxTexture = g && g->dxDevice ? g->dxDevice->createTexture(realWidth, realHeight, format) : nullptr;
  if (!dxTexture)
    ErrorManager::error(
        "Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d",
        ErrorManager::hresultToString(DDERR_GENERIC).c_str(),
        "D3DXCreateTexture( kez->pKezGraphics->dxDevice, &tFlags, (LPDWORD)&realWidth, (LPDWORD)&realHeight, "
        "&tSurfaceFormat, NULL, &dxTexture, &tNumMipMaps )",
        "Texture::createEmptyTexture", "engine\\Texture", __LINE__);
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
  surfaceDesc.lPitch = realWidth * int32_t(pf.rgbBitCount / 8);
  surfaceDesc.ddpfPixelFormat = pf;
  surfaceDesc.dwCaps = DDSCAPS_TEXTURE;
}

UVRect Texture::getUVRect(const PixelRect& rect) const {
  return {float(rect.left) / float(width), float(rect.top) / float(height), float(rect.right) / float(width),
          float(rect.bottom) / float(height)};
}

long Texture::fillRect(const PixelRect& rect, bool white) {
  if (!dxTexture) return DDERR_GENERIC;
  LockedRect r;
  if (!dxTexture->lock(r)) return DDERR_SURFACELOST;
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
  KezGraphics* g = graphics();
  if (!g || !g->dxDevice) return;
  g->dxDevice->setTexture(0, dxTexture);
  if (lastUsedFrame < kez->frameCount) {
    kez->frameCounters[Kez::FC_TEXTURES_USED] += 1;
    if (dxTexture) {
      int32_t bytes = int32_t(PixelFormat::of(dxTexture->format()).rgbBitCount / 8);
      kez->frameCounters[Kez::FC_TEXTURE_BYTES_USED] += bytes * dxTexture->width() * dxTexture->height();
    }
    lastUsedFrame = kez->frameCount;
  }
}
