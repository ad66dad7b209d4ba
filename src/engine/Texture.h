#pragma once
#include <cstdint>
#include <vector>

#include "engine/KezBase.h"
#include "engine/Surface.h"
#include "platform/GraphicsDevice.h"

class Skin;

// One texture surface of the device with the skins cut from it. This part holds
// the fields and the selection for drawing; loading, skins and mosaics build on it.
class Texture : public KezBase {
  KEZ_DECLARE_CLASS(Texture)
 public:
  ~Texture() override;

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
};
