#pragma once
#include <cstdint>

#include "engine/Context.h"

// Base of the screens that a game shares over its world (the pause menu and
// the story between planets): the root of the game holds at most one, each
// machine ticks and draws its own copy in place of the world, and the world
// stands still meanwhile. A copy asks to be closed by raising its exit flag
// or, on Escape, bCloseRequested; in a frame in which the network role ran
// its network tick, a request from an overlay shown for more than 0.75 s
// makes the server close it on every machine, and an earlier one is dropped.
// Escape is not taken while a chat line is being typed. Registered; the
// factory makes an empty overlay.
class ContextOverlay : public Context {
  KEZ_DECLARE_CLASS(ContextOverlay)
 public:
  // How long an overlay is shown at least, seconds.
  static constexpr double MIN_SHOWN = 0.75;

  ContextOverlay() = default;
  void tickContents(double time, double dt) override;

  uint8_t bCloseRequested = 0;
};
