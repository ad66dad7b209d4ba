#include "engine/Texture.h"

#include "engine/Kez.h"
#include "engine/KezGraphics.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Texture, "Texture", KezBase);

Texture::Texture() {
  subTextures = new KezBase();
  addChild(subTextures);
}

Texture::~Texture() {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  if (g && g->dxDevice && g->dxDevice->getTexture() == dxTexture) g->dxDevice->setTexture(0, nullptr);
  delete dxTexture;
  dxTexture = nullptr;
}

void Texture::select() {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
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
