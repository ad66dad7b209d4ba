#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/RuntimeObject.h"
#include "engine/ClassInfo.h"
#include "platform/GraphicsDevice.h"

class KezBase;
class PlatformWindow;
class Surface;

// A 3D device type of the fallback list, named as the engine logs it.
struct GUID {
  const char* name;
};
extern const GUID IID_IDirect3DTnLHalDevice;
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DMMXDevice;
extern const GUID IID_IDirect3DRGBDevice;

// The display and the 3D device everything is drawn with. One instance, owned
// by the engine object (`kez->pKezGraphics`). It reads its settings (section
// "KezGraphics"), opens the display in the configured mode, creates the device
// with the fixed render states, shows each frame, rebuilds its device objects
// after a focus loss or a video-option change, writes screenshots and logs what
// the display and the device can do.
//
// The display is the application's window with its GL context; when there is
// no window (headless runs, unit tests) the device is the recording back end,
// which keeps states and records calls but draws nothing.
class KezGraphics : public RuntimeObject {
  KEZ_DECLARE_CLASS(KezGraphics)
 public:
  KezGraphics();
  ~KezGraphics() override;
  KezGraphics(const KezGraphics&) = delete;
  KezGraphics& operator=(const KezGraphics&) = delete;

  // (Re)creates the display mode, both surfaces, the device, its viewport and
  // the render states from the current fields. Follows a releaseDXobjects.
  void allocateDXobjects();
  // Destroys the device and both surfaces; the display stays. Safe twice.
  void releaseDXobjects();
  // Projection and the fixed render and texture-stage states from the fields.
  void setGlobalRenderState();
  // Shows the back buffer; a lost display becomes a focus loss.
  void present();
  // Writes the back buffer to `path` (".tga" with a coverage alpha pass that
  // calls `drawRoot` again, ".bmp", ".jpg" at quality 60). Nothing on failure.
  void saveScreenshot(const std::string& path, const std::function<void()>& drawRoot);
  // The same with the object tree's root drawn again by its render (or none).
  void saveScreenshot(const std::string& path, KezBase* root);
  void getMemoryStats();
  void saveSettings();
  // "D3DX_SF_..." for known formats, else "unknown(%i)".
  static std::string getSurfaceFormatName(uint32_t format);
  // True when `videoModes` lists the mode; a depth of 0 matches any depth.
  bool isDisplayModeAvailable(int32_t width, int32_t height, int32_t depth) const;
  // Capability reports of the display and of the device.
  void dumpCaps();
  void dump3DDeviceCaps();
  // Back-buffer pixel under a point of the window (for the mouse); false outside the picture.
  bool windowToBackBuffer(int32_t wx, int32_t wy, int32_t& bx, int32_t& by) const;

  // ---- report line helpers (written to the log without a method prefix) ----
  struct Flag {
    const char* name;
    bool set;
  };
  static void logFlagWord(const char* label, std::initializer_list<Flag> flags);
  static void logCount(const char* label, uint32_t value);
  static void logFloat(const char* label, double value);
  static void logHex(const char* label, uint32_t value);
  static void logColorKey(const char* label, uint32_t value);

  // ---- fields ----
  PlatformWindow* display = nullptr;  // the window and its GL context; null when headless
  GraphicsDevice* dxDevice = nullptr;
  const GUID* deviceGuid = nullptr;
  Surface* pFrontSurface = nullptr;
  Surface* pBackSurface = nullptr;
  // Half-texel offset of the cameras, in the stored convention where pixel
  // centres lie on whole coordinates (x right, y up); see Camera::texelX.
  float texelAlignment[3] = {0.5f, -0.5f, 0.0f};
  uint8_t bFullScreen = 1;
  uint8_t bBackfaceClip = 0;
  uint8_t bAlphaBlend = 1;
  uint8_t bBilinearFilter = 1;
  uint8_t bAlphaTest = 1;
  uint8_t bUseVSync = 0;
  uint8_t bDither = 0;
  uint8_t bEnableFontCache = 1;
  uint8_t bSimulate256x256TextureHW = 1;
  int32_t backBufferCount = 1;
  int32_t fovWidth = 800;
  int32_t fovHeight = 600;
  int32_t screenWidth = 800;
  int32_t screenHeight = 600;
  int32_t bpp = 32;
  int32_t textureBPP = 32;
  float aspectRatio = 0.75f;
  uint8_t bBrokenAlphaOp = 0;
  uint8_t bTFACTORSupport = 0;
  int32_t preferredDeviceType = 0;
  uint8_t bAlphaMaskPass = 0;
  std::string textureFormats;
  std::string videoModes;
  uint32_t textureMemoryFree = 0;
  uint32_t textureMemoryTotal = 0;

 private:
  void readSettings();
  GraphicsDevice* createDevice(const GUID& type, std::string& error);
};
