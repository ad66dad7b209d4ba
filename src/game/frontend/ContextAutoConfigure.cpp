#include "game/frontend/ContextAutoConfigure.h"

#include "engine/Camera.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Logger.h"
#include "engine/SettingsSection.h"
#include "engine/Skin.h"
#include "engine/Surface.h"
#include "game/widgets/FrontendServices.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(ContextAutoConfigure, "ContextAutoConfigure", Context);

namespace {
KezGraphics* graphics() { return kez ? kez->pKezGraphics : nullptr; }

// The red, green and blue of an ARGB colour.
int32_t red(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
int32_t green(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
int32_t blue(uint32_t c) { return int32_t(c & 0xFF); }

void clearToBlack(GraphicsDevice& device) { device.clear(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }

const char* trueFalse(bool b) { return b ? "true" : "false"; }
}  // namespace

ContextAutoConfigure::ContextAutoConfigure() {
  SettingsSection settings(getClassInfo()->name);
  settings.logMethod = "ContextAutoConfigure::ContextAutoConfigure";
  // Read with an empty default: a value read decides, and both are written
  // back so the file always holds them.
  bAutoConfigure = settings.readBool("bAutoConfigure", true) ? 1 : 0;
  bPauseAutoConfigure = settings.readBool("bPauseAutoConfigure", false) ? 1 : 0;
  bDeleteWhenFinished = 1;
  if (!bPauseAutoConfigure) {
    bShowMousePointer = 0;
    bEscapable = 0;
  }
  KezGraphics* g = graphics();
  if (g) {
    for (int i = 0; i < 3; ++i) keptAlignment[i] = g->texelAlignment[i];
    keptTFACTORSupport = g->bTFACTORSupport;
  }
  // One unit is one pixel of the back buffer.
  camera->position.z = -0.5f * float(g ? g->screenWidth : 800);
  camera->tick(0.0, 0.0);
}

void ContextAutoConfigure::scanTexelPattern(const Surface& surface, const LockedRect& picture) {
  const int32_t halfWidth = picture.width / 2, halfHeight = picture.height / 2;
  for (int32_t p = -GRID_REACH; p <= GRID_REACH; ++p)
    for (int32_t q = -GRID_REACH; q <= GRID_REACH; ++q) {
      uint32_t c = surface.readPixelColor(picture, halfWidth + GRID_SPACING * p + LIT_TEXEL,
                                          halfHeight + GRID_SPACING * q + LIT_TEXEL);
      float intensity = float(red(c) + green(c) + blue(c)) * 0.33333334f;
      if (intensity > bestIntensity) {
        bestIntensity = intensity;
        bestIndex[0] = p;
        bestIndex[1] = q;
        bestOffset = Vector3(float(p) * 0.0625f, float(q) * 0.0625f, 0.0f);
      }
    }
}

bool ContextAutoConfigure::lockBackSurface(LockedRect& picture) {
  KezGraphics* g = graphics();
  if (g->pBackSurface && g->pBackSurface->lock(picture)) return true;
  kez->logger->log("%s(): %s", "ContextAutoConfigure::renderContents",
                   Kez::format("WARNING: lock() failed with error %s. Aborting...",
                               ErrorManager::hresultToString(DDERR_GENERIC).c_str())
                       .c_str());
  return false;
}

void ContextAutoConfigure::renderContents() {
  if (!bAutoConfigure) {
    bFinished = 1;
    return;
  }
  // The first two frames draw nothing, so that the display has settled.
  if (++frameCount < 3) return;
  KezGraphics* g = graphics();
  if (!g || !g->dxDevice || !g->pBackSurface) {
    bFinished = 1;
    return;
  }
  GraphicsDevice& device = *g->dxDevice;
  clearToBlack(device);
  // The test measures the device without any adjustment: the cameras take
  // the zero alignment in the next frame's tick.
  if (g->texelAlignment[0] != 0.0f || g->texelAlignment[1] != 0.0f || g->texelAlignment[2] != 0.0f) {
    g->texelAlignment[0] = g->texelAlignment[1] = g->texelAlignment[2] = 0.0f;
    return;
  }
  bFinished = 1;
  auto finish = [&] {
    if (!bPauseAutoConfigure) clearToBlack(device);
  };

  // Texel alignment: copies of a single lit texel on an 8-pixel grid, each
  // shifted by another sixteenth of a pixel; the brightest one landed exactly.
  g->bTFACTORSupport = 0;
  device.setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.setTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Context::renderContents();
  KEZ_LOG("Testing texel alignment...");
  device.setTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device.setTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  Skin* texel = menuSprite("autoConfigure:0");
  for (int32_t p = -GRID_REACH; p <= GRID_REACH; ++p)
    for (int32_t q = -GRID_REACH; q <= GRID_REACH; ++q)
      texel->drawAt(float(GRID_SPACING * p) + float(p) / 16.0f, float(-GRID_SPACING * q) + float(q) / 16.0f, 0.0f,
                    0xFFFFFFFF);
  LockedRect picture;
  if (!lockBackSurface(picture)) return finish();
  scanTexelPattern(*g->pBackSurface, picture);
  g->pBackSurface->unlock();
  // A pattern that read back all dark tells no offset.
  bTexelTestDone = bestIntensity > 0.0f ? 1 : 0;

  // Texture factor: two copies whose colour only the factor carries; both come
  // out dark when the factor is applied.
  clearToBlack(device);
  KEZ_LOG("Testing TFACTOR...");
  g->bTFACTORSupport = 1;
  device.setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device.setTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  Skin* square = menuSprite("autoConfigure:1");
  square->drawAt(0.0f, -10.0f, 0.0f, 0x10FFFFFF);
  square->drawAt(0.0f, -20.0f, 0.0f, 0xFF101010);
  if (!lockBackSurface(picture)) return finish();
  const int32_t cx = picture.width / 2, cy = picture.height / 2;
  uint32_t a = g->pBackSurface->readPixelColor(picture, cx, cy + 10);
  uint32_t b = g->pBackSurface->readPixelColor(picture, cx, cy + 20);
  g->pBackSurface->unlock();
  g->bTFACTORSupport = red(a) < 128 && red(b) < 128 ? 1 : 0;
  bTFACTORTestDone = 1;

  // Alpha: a transparent blue square over a white one leaves white where the
  // alpha operation works.
  KEZ_LOG("Testing broken alpha...");
  g->setGlobalRenderState();
  square->drawAt(0.0f, 0.0f, 0.0f, 0xFFFFFFFF);
  menuSprite("autoConfigure:3")->drawAt(0.0f, 0.0f, 0.0f, 0x10FFFFFF);
  if (!lockBackSurface(picture)) return finish();
  uint32_t c = g->pBackSurface->readPixelColor(picture, cx, cy);
  g->pBackSurface->unlock();
  g->bBrokenAlphaOp = red(c) < blue(c) ? 1 : 0;
  finish();
}

void ContextAutoConfigure::onExit(bool removed) {
  KezGraphics* g = graphics();
  if (!g) return;
  if (removed) {
    if (bTexelTestDone) {
      // Subtracted from zero: an offset of 0 is stored as 0, not -0.
      g->texelAlignment[0] = 0.0f - bestOffset.x;
      g->texelAlignment[1] = 0.0f - bestOffset.y;
      g->texelAlignment[2] = 0.0f - bestOffset.z;
    } else {
      for (int i = 0; i < 3; ++i) g->texelAlignment[i] = keptAlignment[i];
    }
    if (!bTFACTORTestDone) g->bTFACTORSupport = keptTFACTORSupport;
    KEZ_LOG("Best intensity is %f, found at texel adjustment (%f,%f).", double(bestIntensity),
            double(g->texelAlignment[0]), double(g->texelAlignment[1]));
    KEZ_LOG("bBrokenAlphaOp: %s", trueFalse(g->bBrokenAlphaOp));
    KEZ_LOG("bTFACTORSupport: %s", trueFalse(g->bTFACTORSupport));
  }
  g->setGlobalRenderState();
}
