/*
 * Starts the engine's graphics: it reads the display and view settings, picks a display mode,
 * creates the front and back surfaces, takes the first device the fallback list can create, and
 * sets the global render state on it. Without a window every device is a recording device, so the
 * same path also runs headless. readSettings must run before anything sizes the display.
 * setGlobalRenderState, present and the screenshot calls return early while no device exists.
 * Screenshots read the back buffer, and for TGA files they draw the scene a second time to build
 * the alpha channel. The capability reports log fixed and measured abilities under DirectDraw and
 * Direct3D field names.
 */
#include "engine/KezGraphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "engine/MemoryImageFile.h"
#include "engine/SettingsSection.h"
#include "engine/Surface.h"
#include "platform/GLGraphicsDevice.h"
#include "platform/PlatformWindow.h"
#include "platform/RecordingGraphicsDevice.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(KezGraphics, "KezGraphics", KezGraphics);

// Each device type is identified by its address: createDevice, allocateDXobjects and
// dump3DDeviceCaps compare pointers and never these strings, so a copy of one of these constants
// would match no type.
const GUID IID_IDirect3DTnLHalDevice = {"IID_IDirect3DTnLHalDevice"};
const GUID IID_IDirect3DHALDevice = {"IID_IDirect3DHALDevice"};
const GUID IID_IDirect3DMMXDevice = {"IID_IDirect3DMMXDevice"};
const GUID IID_IDirect3DRGBDevice = {"IID_IDirect3DRGBDevice"};

namespace {

// Sizes the display and the view can take. A zero or negative view would
// divide by zero in the aspect ratio and the mouse scaling, and a window of no
// pixels (or of more than any device allocates) cannot be opened: such a value
// is refused with a log line and the default is used and stored instead.
constexpr int32_t MAX_VIEW_SIZE = 1 << 20;
constexpr int32_t MAX_SCREEN_SIZE = 16384;

// These keys line up with DEFAULT_TEXEL_ALIGNMENT and texelAlignment: entry i of each belongs to
// axis i, so readSettings and saveSettings use the same three keys.
const char* const TEXEL_ALIGNMENT_KEYS[3] = {"texelAlignment.x", "texelAlignment.y", "texelAlignment.z"};
const double DEFAULT_TEXEL_ALIGNMENT[3] = {0.5, -0.5, 0.0};

// The device types in the order of the fallback list.
const GUID* const DEVICE_TYPES[4] = {&IID_IDirect3DTnLHalDevice, &IID_IDirect3DHALDevice, &IID_IDirect3DMMXDevice,
                                     &IID_IDirect3DRGBDevice};

// The texture formats the device creates textures in.
const D3DX_SURFACEFORMAT TEXTURE_FORMATS[] = {D3DX_SF_A8R8G8B8, D3DX_SF_X8R8G8B8, D3DX_SF_R5G6B5, D3DX_SF_A1R5G5B5,
                                              D3DX_SF_A4R4G4B4};

// Writes a line with no method prefix, for the tab-indented report lines that follow a KEZ_LOG
// heading; nothing is written while no logger exists.
void logLine(const std::string& line) {
  if (Logger* log = kezLogger()) log->log("%s", line.c_str());
}

// A log line under a given method name, for steps that the log names after the
// operation they belong to.
void logAs(const char* method, const std::string& text) {
  if (Logger* log = kezLogger()) log->log("%s(): %s", method, text.c_str());
}
}  // namespace

// Registers with the engine object before anything else, so kez->pKezGraphics is set while the
// device is made. Settings come next, because the aspect ratio and every size below depend on
// them.
KezGraphics::KezGraphics() {
  if (kez) kez->pKezGraphics = this;
  KEZ_LOG("Starting...");
  readSettings();
  // fovWidth is at least 1 after readSettings, so this cannot divide by zero. Example: a 800 by
  // 600 view gives 0.75.
  aspectRatio = float(fovHeight) / float(fovWidth);

  // The display: the application's window with its GL context. Without a
  // window (headless) drawing goes to the recording device.
  display = PlatformWindow::instance();
  dumpCaps();
  if (display) {
    // Logs one line per SDL display under the enumeration name, with the current video driver.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      const char* name = SDL_GetDisplayName(i);
      logAs("KezGraphics::DirectDrawEnumerateExCallback",
            Kez::format("DirectDraw device: %s (%s)", name ? name : "display", SDL_GetCurrentVideoDriver()));
    }
    // Each mode becomes "WxHxD " with a trailing blank, the form isDisplayModeAvailable searches
    // for. For example, 1024, 768, 32 adds "1024x768x32 ".
    for (const auto& m : PlatformWindow::displayModes()) videoModes += Kez::format("%dx%dx%d ", m[0], m[1], m[2]);
  } else {
    logAs("KezGraphics::DirectDrawEnumerateExCallback",
          Kez::format("DirectDraw device: %s (%s)", "no display", "recording"));
    // Headless, only the configured mode is listed, so the full-screen mode check in
    // allocateDXobjects always finds it.
    videoModes = Kez::format("%dx%dx%d ", screenWidth, screenHeight, bpp);
  }
  KEZ_LOG("Available video modes: %s.", videoModes.c_str());

  // Must come before the texture format list, dump3DDeviceCaps and getMemoryStats, which read
  // dxDevice.
  allocateDXobjects();
  // The listed formats are the fixed TEXTURE_FORMATS table; the device is not asked.
  for (D3DX_SURFACEFORMAT f : TEXTURE_FORMATS) textureFormats += getSurfaceFormatName(f) + " ";
  KEZ_LOG("Available texture formats: %s.", textureFormats.c_str());
  dump3DDeviceCaps();
  getMemoryStats();
  KEZ_LOG("Started.");
}

KezGraphics::~KezGraphics() {
  releaseDXobjects();
  if (display) display->destroyGLContext();
  if (kez && kez->pKezGraphics == this) kez->pKezGraphics = nullptr;
}

// Keys read with bounds (the view and screen sizes, preferredDeviceType) fall back to the default
// when out of range; bpp, textureBPP and backBufferCount are taken as stored. logMethod makes
// those log lines carry the constructor's name.
void KezGraphics::readSettings() {
  SettingsSection s(getClassInfo()->name);
  s.logMethod = "KezGraphics::KezGraphics";
  // Turns each boolean into the 0 or 1 byte the fields hold; setGlobalRenderState passes several
  // of them straight on as render state values.
  auto flag = [&s](const char* key, bool def) { return uint8_t(s.readBool(key, def) ? 1 : 0); };
  fovWidth = s.readInt("fovWidth", 800, 1, MAX_VIEW_SIZE);
  fovHeight = s.readInt("fovHeight", 600, 1, MAX_VIEW_SIZE);
  screenWidth = s.readInt("screenWidth", 800, 1, MAX_SCREEN_SIZE);
  screenHeight = s.readInt("screenHeight", 600, 1, MAX_SCREEN_SIZE);
  bpp = s.readInt("bpp", 32);
  textureBPP = s.readInt("textureBPP", 32);
  // Stored in the settings file's own terms, where a pixel's centre lies on
  // whole coordinates; the cameras convert it for GL's half-unit pixel centres.
  for (int i = 0; i < 3; ++i)
    texelAlignment[i] = float(s.readDouble(TEXEL_ALIGNMENT_KEYS[i], DEFAULT_TEXEL_ALIGNMENT[i]));
  bFullScreen = flag("bFullScreen", true);
  bBackfaceClip = flag("bBackfaceClip", false);
  bAlphaBlend = flag("bAlphaBlend", true);
  bAlphaTest = flag("bAlphaTest", true);
  bBilinearFilter = flag("bBilinearFilter", true);
  // Kept in the file for the player's sake; nothing here depends on them.
  s.readBool("bUseReferenceDevice", false);
  s.readBool("bUseHardwareTL", true);
  bUseVSync = flag("bUseVSync", false);
  bDither = flag("bDither", false);
  bEnableFontCache = flag("bEnableFontCache", true);
  bBrokenAlphaOp = flag("bBrokenAlphaOp", false);
  bTFACTORSupport = flag("bTFACTORSupport", false);
  bSimulate256x256TextureHW = flag("bSimulate256x256TextureHW", true);
  backBufferCount = s.readInt("backBufferCount", 1);
  // The index into the device-type list: any other value starts with TnLHal.
  preferredDeviceType = s.readInt("preferredDeviceType", 0, 0, 3);
}

// Writes only these keys; the view size, bit depths and the remaining flags keep whatever the file
// already holds.
void KezGraphics::saveSettings() {
  SettingsSection s(getClassInfo()->name);
  s.writeInt("screenWidth", screenWidth);
  s.writeInt("screenHeight", screenHeight);
  s.writeBool("bFullScreen", bFullScreen != 0);
  s.writeBool("bBilinearFilter", bBilinearFilter != 0);
  s.writeBool("bUseVSync", bUseVSync != 0);
  // What the graphics self-test measured.
  for (int i = 0; i < 3; ++i) s.writeDouble(TEXEL_ALIGNMENT_KEYS[i], texelAlignment[i]);
  s.writeBool("bTFACTORSupport", bTFACTORSupport != 0);
  s.writeBool("bBrokenAlphaOp", bBrokenAlphaOp != 0);
}

bool KezGraphics::isDisplayModeAvailable(int32_t width, int32_t height, int32_t depth) const {
  // Whole entries of the blank-separated list, so "800x600" never matches "1800x600x32".
  std::string entry = depth ? Kez::format("%dx%dx%d ", width, height, depth) : Kez::format("%dx%dx", width, height);
  // A hit must start the list or follow a blank, and the search resumes one past a rejected hit.
  // Example: "800x600x32 " in "1800x600x32 800x600x32 " is rejected at offset 1 and accepted at
  // offset 12.
  for (size_t at = videoModes.find(entry); at != std::string::npos; at = videoModes.find(entry, at + 1))
    if (at == 0 || videoModes[at - 1] == ' ') return true;
  return false;
}

// The device-type fallback list on this platform. The list keeps its five
// entries (the preferred type first, then TnLHal, HAL, MMX, RGB) and their log
// lines; each entry is an attempt to bring up the GL device on the window:
// - TnLHal and HAL (the hardware devices) ask for a hardware-accelerated GL
//   context; GL's fixed function always transforms, so both are the same request;
// - MMX and RGB (the software rasterisers) accept any GL context, software
//   renderers included;
// an attempt fails when no such context can be made or it lacks what the device
// needs (framebuffer objects). The context made by the first successful attempt
// serves every later allocation, so textures outlive device rebuilds. Without a
// window every entry is the recording device, which always succeeds.
GraphicsDevice* KezGraphics::createDevice(const GUID& type, std::string& error) {
  // Headless, the type is ignored, so the first entry of the list always succeeds.
  if (!display) return new RecordingGraphicsDevice(screenWidth, screenHeight, bpp);
  // Pointer comparison: only the two hardware entries ask for acceleration.
  bool accelerated = &type == &IID_IDirect3DTnLHalDevice || &type == &IID_IDirect3DHALDevice;
  if (!display->createGLContext(accelerated, error)) return nullptr;
  // A null result with `error` filled sends allocateDXobjects on to the next entry of its list.
  return GLGraphicsDevice::create(display->sdlWindow(), screenWidth, screenHeight, bpp, error);
}

// Order matters: the mode is chosen and set, the surfaces are made, then the device, then the
// viewport, the back surface clear and the render state, each needing what came before.
void KezGraphics::allocateDXobjects() {
  if (bFullScreen) {
    KEZ_LOG("Desired display mode is %dx%dx%d.", screenWidth, screenHeight, bpp);
    if (!isDisplayModeAvailable(screenWidth, screenHeight, bpp)) {
      // Tried in order: the same size at 16 bits, then 640x480 at the configured depth, then
      // 640x480x16. Example: with 1280x1024x32 missing but "1280x1024x16 " listed, the first
      // candidate wins. If none is listed, the configured mode stays and is set anyway.
      const int32_t candidates[3][3] = {{screenWidth, screenHeight, 16}, {640, 480, bpp}, {640, 480, 16}};
      bool found = false;
      for (const auto& c : candidates)
        if (isDisplayModeAvailable(c[0], c[1], c[2])) {
          screenWidth = c[0];
          screenHeight = c[1];
          bpp = c[2];
          found = true;
          break;
        }
      if (!found) KEZ_LOG("WARNING! No matching video modes found.");
      KEZ_LOG("Desired mode cannot be found, best match is %dx%dx%d.", screenWidth, screenHeight, bpp);
    }
  }
  // Also runs when windowed, where it gives the window its size.
  if (display) display->setDisplayMode(screenWidth, screenHeight, bFullScreen != 0);
  if (bFullScreen) KEZ_LOG("Display mode has been set to %dx%dx%d.", screenWidth, screenHeight, bpp);

  pFrontSurface = new Surface();
  pBackSurface = new Surface();
  pFrontSurface->createAsFront();
  pBackSurface->createAsBack();
  // The identity gamma is set only in full screen, where the display mode was changed.
  if (bFullScreen && display) display->setIdentityGamma();

  // The preferred type is tried first and again at its usual place. Example: preferredDeviceType 2
  // tries MMX, TnLHal, HAL, MMX, RGB. The mask keeps the index within the four types.
  const GUID* list[5] = {DEVICE_TYPES[preferredDeviceType & 3], DEVICE_TYPES[0], DEVICE_TYPES[1], DEVICE_TYPES[2],
                         DEVICE_TYPES[3]};
  for (const GUID* type : list) {
    KEZ_LOG("Trying to create 3D device: %s.", type->name);
    std::string error;
    dxDevice = createDevice(*type, error);
    if (dxDevice) {
      deviceGuid = type;
      break;
    }
    KEZ_LOG("Failed (%s).", error.c_str());
  }
  if (!dxDevice) KEZ_ERROR("Could not create a suitable 3D device.");

  // The viewport covers the whole back buffer with depth from 0 to 1; any result other than D3D_OK
  // is reported with the call's text.
  long r = dxDevice->setViewport(0, 0, screenWidth, screenHeight, 0.0f, 1.0f);
  if (r != D3D_OK) KEZ_CALL_FAILED(ErrorManager::hresultToString(r), "dxDevice->SetViewport(&vp)");
  // The back surface was filled before the device existed: clear it now.
  pBackSurface->fill(nullptr, 0);
  setGlobalRenderState();
}

// Each pointer is nulled after deletion, so a second call deletes nothing twice. The desktop mode
// is restored only while a device exists, that is, after a completed allocation.
void KezGraphics::releaseDXobjects() {
  // Give the desktop back (a message box must be usable after a fatal error);
  // the next allocation sets the mode again.
  if (display && bFullScreen && dxDevice) display->setDisplayMode(screenWidth, screenHeight, false);
  delete dxDevice;
  dxDevice = nullptr;
  delete pBackSurface;
  pBackSurface = nullptr;
  delete pFrontSurface;
  pFrontSurface = nullptr;
}

// Sets every piece of fixed-function state the engine relies on from the settings flags. The
// screenshot coverage pass calls it twice, with bAlphaMaskPass set and then cleared, so whatever
// the mask branch changes must also be set by the other branch.
void KezGraphics::setGlobalRenderState() {
  if (!dxDevice) return;
  GraphicsDevice& d = *dxDevice;
  // The height is twice the aspect ratio, so the projection keeps the view's proportions: an 800
  // by 600 view gives 2 by 1.5.
  d.setTransform(D3DTRANSFORMSTATE_PROJECTION, matrixPerspectiveLH(2.0f, 2.0f * aspectRatio, 1.0f, 1048576.0f));
  d.setRenderState(D3DRENDERSTATE_LIGHTING, 0);
  d.setRenderState(D3DRENDERSTATE_DITHERENABLE, bDither);
  d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, bAlphaBlend);
  d.setRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  d.setRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Together with GREATEREQUAL below, this discards only fully transparent pixels (alpha 0) when
  // alpha testing is on.
  d.setRenderState(D3DRENDERSTATE_ALPHAREF, 1);
  d.setRenderState(D3DRENDERSTATE_ALPHATESTENABLE, bAlphaTest);
  d.setRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Culling is only ever switched off here; with bBackfaceClip set, the device keeps its own cull
  // mode.
  if (!bBackfaceClip) d.setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // In the mask pass, the colour is argument 2 alone, which is the white texture factor when
  // bTFACTORSupport is set and the vertex colour otherwise; alpha is still texture times argument
  // 2.
  if (bAlphaMaskPass) {
    d.setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    d.setRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF);
  } else {
    d.setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  }
  // One argument serves both colour and alpha, so normal drawing is texture times factor or
  // texture times vertex colour in all four channels.
  uint32_t arg2 = bTFACTORSupport ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
  d.setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d.setTextureStageState(0, D3DTSS_COLORARG2, arg2);
  d.setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d.setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d.setTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
  // Wrap addressing lets texture coordinates outside 0 to 1 repeat the texture.
  d.setTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  d.setTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  d.setTextureStageState(0, D3DTSS_MAGFILTER, bBilinearFilter ? D3DTFG_LINEAR : D3DTFG_POINT);
  d.setTextureStageState(0, D3DTSS_MINFILTER, bBilinearFilter ? D3DTFN_LINEAR : D3DTFN_POINT);
  uint32_t passes = 0;
  // The validation result is only logged; a failure changes no state.
  long r = d.validateDevice(&passes);
  KEZ_LOG("Device validation: %s (%s, %d passes required).", r == D3D_OK ? "PASSED" : "FAILED",
          ErrorManager::hresultToString(r).c_str(), int(passes));
}

void KezGraphics::present() {
  if (!dxDevice) return;
  long r = dxDevice->present(bUseVSync != 0);
  // A lost surface is treated as a focus loss; any other failure is ignored.
  if (r == DDERR_SURFACELOST && kez) kez->onFocusLost();
}

// Converts window points to back-buffer pixels through the GL present rectangle {x, y, w, h}.
// Example: an 800x600-point window with a 1600x1200 drawable, rectangle {0, 0, 1600, 1200} and an
// 800x600 screen maps point (400, 300) to (800, 600) and then to pixel (400, 300). Without a GL
// device, window and back buffer map 1:1.
bool KezGraphics::windowToBackBuffer(int32_t wx, int32_t wy, int32_t& bx, int32_t& by) const {
  int32_t rect[4] = {0, 0, screenWidth, screenHeight};
  if (auto* gl = dynamic_cast<GLGraphicsDevice*>(dxDevice)) {
    gl->presentRect(rect);
    // The present rectangle is in drawable pixels; window points may be scaled on high-density displays.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(display->sdlWindow(), &ww, &wh);
    SDL_GL_GetDrawableSize(display->sdlWindow(), &dw, &dh);
    if (ww > 0 && wh > 0) {
      wx = int32_t(int64_t(wx) * dw / ww);
      wy = int32_t(int64_t(wy) * dh / wh);
    }
  }
  // An empty rectangle leaves bx and by unwritten; otherwise they are written even when the result
  // is false.
  if (rect[2] <= 0 || rect[3] <= 0) return false;
  bx = int32_t(int64_t(wx - rect[0]) * screenWidth / rect[2]);
  by = int32_t(int64_t(wy - rect[1]) * screenHeight / rect[3]);
  // The result is false for points left of or above the rectangle, or past its right or bottom
  // edge.
  return wx >= rect[0] && wy >= rect[1] && bx < screenWidth && by < screenHeight;
}

void KezGraphics::saveScreenshot(const std::string& path, KezBase* root) {
  // A null root gives an empty function: the coverage pass then draws nothing and every TGA pixel
  // gets alpha 0.
  if (root) saveScreenshot(path, [root] { root->render(); });
  else saveScreenshot(path, std::function<void()>());
}

// Reads the back buffer into a width by height ARGB picture, then writes the format chosen by the
// path. The device state is restored after the TGA coverage pass.
void KezGraphics::saveScreenshot(const std::string& path, const std::function<void()>& drawRoot) {
  if (!pBackSurface || !dxDevice) return;
  const int32_t w = screenWidth, h = screenHeight;
  std::vector<uint32_t> picture(size_t(w) * size_t(h));
  // The back buffer as ARGB, a row at a time; what lies outside the locked
  // picture reads as black.
  std::vector<uint32_t> row;
  // Rows wider than the screen are cut, and narrower ones are padded with black; a negative locked
  // width counts as 0.
  auto readBack = [&](const LockedRect& d, std::vector<uint32_t>& out) {
    row.assign(size_t(std::max(d.width, 0)), 0u);
    const size_t copied = std::min(size_t(w), row.size());
    for (int32_t y = 0; y < h; ++y) {
      uint32_t* line = out.data() + size_t(y) * size_t(w);
      pBackSurface->readRow(d, y, row.data());
      std::copy(row.begin(), row.begin() + std::ptrdiff_t(copied), line);
      std::fill(line + copied, line + w, 0u);
    }
  };
  LockedRect desc;
  // If the lock fails, no file is written.
  if (!pBackSurface->lock(desc)) return;
  readBack(desc, picture);
  pBackSurface->unlock();

  // Extensions are found anywhere in the path, with .tga checked first, so "a.tga.bmp" is saved as
  // TGA. Any other path is read back but writes nothing.
  if (path.find(".tga") != std::string::npos) {
    // Coverage pass: the scene again over black with every drawn pixel white at
    // the drawing's own alpha; its red channel becomes the picture's alpha.
    bAlphaMaskPass = 1;
    setGlobalRenderState();
    // The clear gives opaque black, so undrawn pixels read as 0 coverage.
    dxDevice->clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dxDevice->beginScene();
    if (drawRoot) drawRoot();
    dxDevice->endScene();
    bAlphaMaskPass = 0;
    setGlobalRenderState();
    if (!pBackSurface->lock(desc)) return;
    std::vector<uint32_t> coverage(picture.size());
    readBack(desc, coverage);
    pBackSurface->unlock();
    const float k = 0.0039215689f;  // 1/255 as the nearest single-precision value
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint32_t& c = picture[size_t(y) * size_t(w) + size_t(x)];
        // The coverage value m comes from the red channel of the second pass.
        uint32_t m = (coverage[size_t(y) * size_t(w) + size_t(x)] >> 16) & 0xFF;
        // When m is 0 or 255, the colour is kept as read, with alpha m.
        uint32_t out = (c & 0x00FFFFFF) | (m << 24);
        // For partial coverage, each colour channel is divided by m/255 and capped at 255.
        // Example: m 128 and red 64 give 64 × 255/128 = 127.5, stored as 127; red 200 would give
        // 398, capped to 255.
        if (m > 0 && m < 255) {
          float f = 1.0f / (float(m) * k);
          out = m << 24;
          for (int shift = 16; shift >= 0; shift -= 8) {
            float v = float((c >> shift) & 0xFF) * f;
            if (v > 255.0f) v = 255.0f;
            out |= uint32_t(v) << shift;
          }
        }
        c = out;
      }
    MemoryImageFile::saveTGA(path, picture.data(), w, h);
  } else if (path.find(".bmp") != std::string::npos) {
    MemoryImageFile::saveBMP(path, picture.data(), w, h);
  } else if (path.find(".jpg") != std::string::npos) {
    MemoryImageFile::saveJPG(path, 60, picture.data(), w, h);
  }
}

void KezGraphics::getMemoryStats() {
  // Without a device both sizes are 0; the driver reports kilobytes, stored here as bytes.
  DeviceCaps caps = dxDevice ? dxDevice->getCaps() : DeviceCaps();
  textureMemoryTotal = caps.videoMemoryTotalKB * 1024u;
  textureMemoryFree = caps.videoMemoryFreeKB * 1024u;
  KEZ_LOG("Memory remaining: %d total, %d free for textures.", int(textureMemoryTotal), int(textureMemoryFree));
}

// Values 0 to 22 index the texture names, 256 to 261 the depth names, and anything else prints as
// a number. Example: 257 gives "D3DX_SF_Z32S0", 300 gives "unknown(300)".
std::string KezGraphics::getSurfaceFormatName(uint32_t format) {
  static const char* const texture[] = {
      "D3DX_SF_UNKNOWN",  "D3DX_SF_R8G8B8",   "D3DX_SF_A8R8G8B8", "D3DX_SF_X8R8G8B8", "D3DX_SF_R5G6B5",
      "D3DX_SF_R5G5B5",   "D3DX_SF_PALETTE4", "D3DX_SF_PALETTE8", "D3DX_SF_A1R5G5B5", "D3DX_SF_X4R4G4B4",
      "D3DX_SF_A4R4G4B4", "D3DX_SF_L8",       "D3DX_SF_A8L8",     "D3DX_SF_U8V8",     "D3DX_SF_U5V5L6",
      "D3DX_SF_U8V8L8",   "D3DX_SF_UYVY",     "D3DX_SF_YUY2",     "D3DX_SF_DXT1",     "D3DX_SF_DXT3",
      "D3DX_SF_DXT5",     "D3DX_SF_R3G3B2",   "D3DX_SF_A8"};
  static const char* const depth[] = {"D3DX_SF_Z16S0", "D3DX_SF_Z32S0", "D3DX_SF_Z15S1",
                                      "D3DX_SF_Z24S8", "D3DX_SF_S1Z15", "D3DX_SF_S8Z24"};
  if (format <= 22) return texture[format];
  if (format >= 256 && format <= 261) return depth[format - 256];
  return Kez::format("unknown(%i)", int(format));
}

// ---------------------------------------------------------------- capability reports

void KezGraphics::logFlagWord(const char* label, std::initializer_list<Flag> flags) {
  // Each name is preceded by a blank. The first line always appears, even with nothing set; the
  // "(unsupported)" line appears only when some flag is clear. Example: A set and B clear log
  // "\tlabel: A" and "\t(unsupported)  B".
  std::string set, clear;
  for (const Flag& f : flags) (f.set ? set : clear) += std::string(" ") + f.name;
  logLine(Kez::format("\t%s:%s", label, set.c_str()));
  if (!clear.empty()) logLine(Kez::format("\t%s %s", "(unsupported)", clear.c_str()));
}

void KezGraphics::logCount(const char* label, uint32_t value) { logLine(Kez::format("\t%s: %u", label, value)); }
void KezGraphics::logFloat(const char* label, double value) { logLine(Kez::format("\t%s: %f", label, value)); }
void KezGraphics::logHex(const char* label, uint32_t value) { logLine(Kez::format("\t%s: 0x%x", label, value)); }
void KezGraphics::logColorKey(const char* label, uint32_t value) {
  logLine(Kez::format("\t%s: 0x%08x", label, value));
}

// Most answers are constants; those tied to haveDisplay read as unsupported when headless.
void KezGraphics::dumpCaps() {
  // The display's abilities as the engine's blitter model sees them: the back
  // buffer is copied (and scaled) into the window; there are no overlays,
  // colour keys, palettes or stereo modes. Memory sizes come from the GL driver
  // once a context exists, else 0.
  DeviceCaps caps = dxDevice ? dxDevice->getCaps() : DeviceCaps();
  bool haveDisplay = display != nullptr;
  KEZ_LOG("DirectDraw caps:");
  logFlagWord("dwCaps", {{"DDCAPS_3D", haveDisplay},
                         {"DDCAPS_BLT", haveDisplay},
                         {"DDCAPS_BLTCOLORFILL", true},
                         {"DDCAPS_BLTSTRETCH", haveDisplay},
                         {"DDCAPS_CANCLIP", true},
                         {"DDCAPS_COLORKEY", false},
                         {"DDCAPS_OVERLAY", false},
                         {"DDCAPS_PALETTE", false}});
  logFlagWord("dwCaps2", {{"DDCAPS2_CANRENDERWINDOWED", haveDisplay},
                          {"DDCAPS2_FLIPNOVSYNC", haveDisplay},
                          {"DDCAPS2_WIDESURFACES", true},
                          {"DDCAPS2_NONLOCALVIDMEM", false},
                          {"DDCAPS2_PRIMARYGAMMA", haveDisplay}});
  logFlagWord("dwCKeyCaps", {{"DDCKEYCAPS_SRCBLT", false}, {"DDCKEYCAPS_DESTBLT", false}});
  logFlagWord("dwFXCaps", {{"DDFXCAPS_BLTSTRETCHX", haveDisplay},
                           {"DDFXCAPS_BLTSTRETCHY", haveDisplay},
                           {"DDFXCAPS_BLTMIRRORLEFTRIGHT", false},
                           {"DDFXCAPS_BLTMIRRORUPDOWN", false}});
  logFlagWord("dwFXAlphaCaps", {{"DDFXALPHACAPS_BLTALPHAPIXELS", false}});
  logFlagWord("dwPalCaps", {{"DDPCAPS_8BIT", false}});
  logFlagWord("dwSWCaps", {{"DDSVCAPS_ENIGMA", false}, {"DDSVCAPS_FLICKER", false}, {"DDSVCAPS_REDBLUE", false},
                           {"DDSVCAPS_SPLIT", false}});
  const char* depthWords[] = {"dwAlphaBltConstBitDepths",     "dwAlphaBltPixelBitDepths",
                              "dwAlphaBltSurfaceBitDepths",   "dwAlphaOverlayConstBitDepths",
                              "dwAlphaOverlayPixelBitDepths", "dwAlphaOverlaySurfaceBitDepths"};
  // All six alpha bit-depth words are logged with every depth clear.
  for (const char* label : depthWords)
    logFlagWord(label, {{"DDBD_8", false}, {"DDBD_16", false}, {"DDBD_24", false}, {"DDBD_32", false}});
  logCount("dwVidMemTotal", caps.videoMemoryTotalKB * 1024u);
  logCount("dwVidMemFree", caps.videoMemoryFreeKB * 1024u);
  const char* counts[] = {"dwMaxVisibleOverlays", "dwCurrVisibleOverlays", "dwNumFourCCCodes",  "dwAlignBoundarySrc",
                          "dwAlignSizeSrc",       "dwAlignBoundaryDest",   "dwAlignSizeDest",   "dwAlignStrideAlign",
                          "dwMinOverlayStretch",  "dwMaxOverlayStretch"};
  // Every overlay, alignment and FourCC count is 0.
  for (const char* label : counts) logCount(label, 0);
  // Blits between system and video memory: only uploads of whole textures exist.
  const char* blitWords[][4] = {{"dwSVBCaps", "dwSVBCaps2", "dwSVBCKeyCaps", "dwSVBFXCaps"},
                                {"dwVSBCaps", nullptr, "dwVSBCKeyCaps", "dwVSBFXCaps"},
                                {"dwSSBCaps", nullptr, "dwSSBCKeyCaps", "dwSSBFXCaps"}};
  for (int i = 0; i < 3; ++i) {
    logFlagWord(blitWords[i][0], {{"DDCAPS_BLT", i == 0 && haveDisplay}, {"DDCAPS_BLTSTRETCH", false}});
    if (blitWords[i][1]) logFlagWord(blitWords[i][1], {{"DDCAPS2_NONLOCALVIDMEM", false}});
    logFlagWord(blitWords[i][2], {{"DDCKEYCAPS_SRCBLT", false}});
    logFlagWord(blitWords[i][3], {{"DDFXCAPS_BLTSTRETCHX", false}});
  }
  logCount("dwMaxVideoPorts", 0);
  logCount("dwCurrVideoPorts", 0);
  logFlagWord("dwNLVBCaps", {{"DDCAPS_BLT", false}});
  logFlagWord("dwNLVBCaps2", {{"DDCAPS2_NONLOCALVIDMEM", false}});
  logFlagWord("dwNLVBCKeyCaps", {{"DDCKEYCAPS_SRCBLT", false}});
  logFlagWord("dwNLVBFXCaps", {{"DDFXCAPS_BLTSTRETCHX", false}});
}

void KezGraphics::dump3DDeviceCaps() {
  if (!dxDevice) return;
  DeviceCaps caps = dxDevice->getCaps();
  // `hardware` depends on which list entry succeeded, and `real` on there being a window; a
  // headless hardware entry still reports the hardware flags clear.
  bool hardware = deviceGuid == &IID_IDirect3DTnLHalDevice || deviceGuid == &IID_IDirect3DHALDevice;
  bool real = display != nullptr;
  KEZ_LOG("Direct3DDevice caps:");
  logFlagWord("dwDevCaps", {{"D3DDEVCAPS_HWRASTERIZATION", hardware && real},
                            {"D3DDEVCAPS_HWTRANSFORMANDLIGHT", hardware && real},
                            {"D3DDEVCAPS_DRAWPRIMTLVERTEX", true},
                            {"D3DDEVCAPS_TEXTUREVIDEOMEMORY", hardware && real},
                            {"D3DDEVCAPS_CANRENDERAFTERFLIP", true},
                            {"D3DDEVCAPS_SEPARATETEXTUREMEMORIES", false}});
  // Line and triangle capabilities are logged with the same values under the two prefixes.
  for (const char* prefix : {"dpcLineCaps.", "dpcTriCaps."}) {
    auto label = [&](const char* name) { return std::string(prefix) + name; };
    logFlagWord(label("dwMiscCaps").c_str(), {{"D3DPMISCCAPS_CULLNONE", true},
                                              {"D3DPMISCCAPS_CULLCW", true},
                                              {"D3DPMISCCAPS_CULLCCW", true},
                                              {"D3DPMISCCAPS_MASKZ", false}});
    logFlagWord(label("dwRasterCaps").c_str(), {{"D3DPRASTERCAPS_DITHER", true},
                                                {"D3DPRASTERCAPS_ZTEST", false},
                                                {"D3DPRASTERCAPS_FOGVERTEX", false},
                                                {"D3DPRASTERCAPS_ANISOTROPY", caps.maxAnisotropy > 1.0f}});
    logFlagWord(label("dwZCmpCaps").c_str(), {{"D3DPCMPCAPS_LESSEQUAL", false}, {"D3DPCMPCAPS_ALWAYS", false}});
    for (const char* word : {"dwSrcBlendCaps", "dwDestBlendCaps"})
      logFlagWord(label(word).c_str(),
                  {{"D3DPBLENDCAPS_ZERO", true},         {"D3DPBLENDCAPS_ONE", true},
                   {"D3DPBLENDCAPS_SRCCOLOR", true},     {"D3DPBLENDCAPS_INVSRCCOLOR", true},
                   {"D3DPBLENDCAPS_SRCALPHA", true},     {"D3DPBLENDCAPS_INVSRCALPHA", true},
                   {"D3DPBLENDCAPS_DESTALPHA", true},    {"D3DPBLENDCAPS_INVDESTALPHA", true},
                   {"D3DPBLENDCAPS_DESTCOLOR", true},    {"D3DPBLENDCAPS_INVDESTCOLOR", true}});
    logFlagWord(label("dwAlphaCmpCaps").c_str(),
                {{"D3DPCMPCAPS_NEVER", true},   {"D3DPCMPCAPS_LESS", true},         {"D3DPCMPCAPS_EQUAL", true},
                 {"D3DPCMPCAPS_LESSEQUAL", true}, {"D3DPCMPCAPS_GREATER", true},    {"D3DPCMPCAPS_NOTEQUAL", true},
                 {"D3DPCMPCAPS_GREATEREQUAL", true}, {"D3DPCMPCAPS_ALWAYS", true}});
    logFlagWord(label("dwShadeCaps").c_str(), {{"D3DPSHADECAPS_COLORGOURAUDRGB", true},
                                               {"D3DPSHADECAPS_ALPHAGOURAUDBLEND", true},
                                               {"D3DPSHADECAPS_SPECULARGOURAUDRGB", false},
                                               {"D3DPSHADECAPS_FOGGOURAUD", false}});
    logFlagWord(label("dwTextureCaps").c_str(), {{"D3DPTEXTURECAPS_PERSPECTIVE", true},
                                                 {"D3DPTEXTURECAPS_ALPHA", true},
                                                 {"D3DPTEXTURECAPS_POW2", true},
                                                 {"D3DPTEXTURECAPS_SQUAREONLY", false},
                                                 {"D3DPTEXTURECAPS_NONPOW2CONDITIONAL", false}});
    logFlagWord(label("dwTextureFilterCaps").c_str(), {{"D3DPTFILTERCAPS_NEAREST", true},
                                                       {"D3DPTFILTERCAPS_LINEAR", true},
                                                       {"D3DPTFILTERCAPS_MAGFPOINT", true},
                                                       {"D3DPTFILTERCAPS_MAGFLINEAR", true},
                                                       {"D3DPTFILTERCAPS_MINFPOINT", true},
                                                       {"D3DPTFILTERCAPS_MINFLINEAR", true},
                                                       {"D3DPTFILTERCAPS_MIPNEAREST", false}});
    logFlagWord(label("dwTextureAddressCaps").c_str(), {{"D3DPTADDRESSCAPS_WRAP", true},
                                                        {"D3DPTADDRESSCAPS_MIRROR", caps.mirroredRepeat},
                                                        {"D3DPTADDRESSCAPS_CLAMP", true},
                                                        {"D3DPTADDRESSCAPS_BORDER", false}});
    logCount(label("dwStippleWidth").c_str(), 0);
    logCount(label("dwStippleHeight").c_str(), 0);
  }
  // Render depths 16 and 32 are reported; no Z-buffer depth is.
  logFlagWord("dwDeviceRenderBitDepth", {{"DDBD_8", false}, {"DDBD_16", true}, {"DDBD_24", false}, {"DDBD_32", true}});
  logFlagWord("dwDeviceZBufferBitDepth",
              {{"DDBD_8", false}, {"DDBD_16", false}, {"DDBD_24", false}, {"DDBD_32", false}});
  logCount("dwMinTextureWidth", 1);
  logCount("dwMinTextureHeight", 1);
  // Width, height, repeat and aspect limits all report the one maximum texture size.
  logCount("dwMaxTextureWidth", caps.maxTextureSize);
  logCount("dwMaxTextureHeight", caps.maxTextureSize);
  logCount("dwMaxTextureRepeat", caps.maxTextureSize);
  logCount("dwMaxTextureAspectRatio", caps.maxTextureSize);
  // The fractional part of the anisotropy limit is dropped.
  logCount("dwMaxAnisotropy", uint32_t(caps.maxAnisotropy));
  for (const char* label : {"dvGuardBandLeft", "dvGuardBandTop", "dvGuardBandRight", "dvGuardBandBottom",
                            "dvExtentsAdjust"})
    logFloat(label, 0.0);
  // Both stencil operations follow the single stencil capability.
  logFlagWord("dwStencilCaps", {{"D3DSTENCILCAPS_KEEP", caps.stencil}, {"D3DSTENCILCAPS_REPLACE", caps.stencil}});
  logFlagWord("dwFVFCaps", {{"D3DFVFCAPS_DONOTSTRIPELEMENTS", false}});
  logHex("dwFVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK", 1);
  logFlagWord("dwTextureOpCaps", {{"D3DTEXOPCAPS_DISABLE", true},
                                  {"D3DTEXOPCAPS_SELECTARG1", true},
                                  {"D3DTEXOPCAPS_SELECTARG2", true},
                                  {"D3DTEXOPCAPS_MODULATE", true},
                                  {"D3DTEXOPCAPS_MODULATE2X", true},
                                  {"D3DTEXOPCAPS_ADD", true},
                                  {"D3DTEXOPCAPS_MODULATE4X", false},
                                  {"D3DTEXOPCAPS_DOTPRODUCT3", false}});
  // The device applies texture stage 0 only.
  logCount("wMaxTextureBlendStages", 1);
  logCount("wMaxSimultaneousTextures", 1);
  // The light count is logged in hexadecimal.
  logHex("dwMaxActiveLights", caps.maxLights);
  logFloat("dvMaxVertexW", 0.0);
  logCount("wMaxUserClipPlanes", caps.maxClipPlanes);
  logCount("wMaxVertexBlendMatrices", 0);
}
