#pragma once
#include "engine/Context.h"

// The engine's own plain screen: a dark background, a frame around the view
// and a bar that sweeps across it with the screen's clock, so that a running
// program shows something before the game's screens exist. Escape finishes
// it like any escapable screen.
class ContextTestScreen : public Context {
 public:
  ContextTestScreen();
  void renderContents() override;

  // One sweep of the bar across the view takes this long, seconds.
  static constexpr double SWEEP_PERIOD = 4.0;
  static constexpr uint32_t BACKGROUND = 0xFF102040;
};
