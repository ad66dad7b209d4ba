#pragma once
#include <cstdint>

#include "engine/Context.h"
#include "engine/KezMath.h"

struct LockedRect;
class Surface;

// The graphics self-test, the first screen after loading. Within one frame it
// draws test patterns into the back buffer and reads them back to measure the
// device: the sub-pixel offset that puts texels exactly on pixels, whether the
// texture factor reaches the colour, and whether the alpha operation is
// broken. The results go into the graphics part, which keeps them as its
// settings. Its own settings switch the test off ("bAutoConfigure") or leave
// the last pattern on screen with the pointer and Escape working
// ("bPauseAutoConfigure"). Start-up creates it directly; the registry makes
// none (its record has no factory).
//
// Its camera stands half the back buffer's width in front of the plane z = 0,
// so that one unit is one back-buffer pixel: the test measures the device
// itself, whatever the view size.
//
// A test that does not complete (switched off, skipped by Escape, or a back
// surface that cannot be locked) changes no calibration: what was in force
// before the screen stays and is what the screen logs and stores.
class ContextAutoConfigure : public Context {
  KEZ_DECLARE_CLASS(ContextAutoConfigure)
 public:
  ContextAutoConfigure();

  void renderContents() override;
  void onExit(bool removed) override;

  // The texel pattern's read-back: for every copy (p outer, q inner, both from
  // -16 to 16) the pixel under its lit texel; a strictly brighter one becomes
  // the best, so the first of equal ones in that order wins.
  void scanTexelPattern(const Surface& surface, const LockedRect& picture);

  Vector3 bestOffset;
  float bestIntensity = 0.0f;
  int32_t bestIndex[2] = {0, 0};
  uint8_t bAutoConfigure = 1;
  uint8_t bPauseAutoConfigure = 0;
  int32_t frameCount = 0;

  // What the graphics part held when the screen was made, and which tests
  // completed (the texel test only when some copy was lit): a test that did
  // not leaves the value it found.
  float keptAlignment[3] = {0.0f, 0.0f, 0.0f};
  uint8_t keptTFACTORSupport = 0;
  uint8_t bTexelTestDone = 0;
  uint8_t bTFACTORTestDone = 0;

  // Copies of the texel pattern per direction (-16 to 16), their spacing in
  // pixels and where in a copy its lit texel lies.
  static constexpr int32_t GRID_REACH = 16;
  static constexpr int32_t GRID_SPACING = 8;
  static constexpr int32_t LIT_TEXEL = 3;

 private:
  // Locks the back surface; false (with the warning logged) when it cannot.
  bool lockBackSurface(LockedRect& picture);
};
