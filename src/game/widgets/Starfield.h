#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// The star backdrop: one star tile repeated over the whole visible area of the
// screen being drawn, wherever its camera looks. Plain stars or, with
// `hyperspace`, streaks of light; the streaks are left out at the lowest
// detail level. Owners set its colour (alpha 0 hides it) and add it to their
// scenery. Not registered under a name of its own.
class Starfield : public Renderable {
 public:
  explicit Starfield(bool hyperspace);
  ~Starfield() override = default;

  // Tiles the visible rectangle at depth 0 of the current screen's camera.
  // Nothing in the coverage pass of an alpha screenshot; in the frame in which
  // that screenshot is asked for (F9 newly down with right Shift held) the
  // rectangle is filled with opaque black instead, so the backdrop stays out of
  // the picture's alpha. A view or image that cannot be tiled draws nothing.
  void render() override;

  uint8_t hyperspace = 0;

  // More tiles than this in one view is no real screen: nothing is drawn.
  static constexpr double MAX_TILES = 65536.0;
};
