/*
 * Fills the view with a frame, a sweeping bar and a hint line over the clear colour, then draws
 * the children.
 */
#include "engine/ContextTestScreen.h"

#include <cmath>

#include "engine/FontGDI.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"

ContextTestScreen::ContextTestScreen() { clearColour = BACKGROUND; }

void ContextTestScreen::renderContents() {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  if (!g || !g->dxDevice) return;
  const float halfW = float(g->fovWidth / 2), halfH = float(g->fovHeight / 2);
  const float border[4] = {-halfW + 8.0f, halfH - 8.0f, halfW - 8.0f, -halfH + 8.0f};
  drawRectFrame(border, 0xFFC0C0C0);
  // The bar shows the screen's clock running.
  double phase = std::fmod(time, SWEEP_PERIOD) / SWEEP_PERIOD;
  // The bar's left edge runs from -halfW + 16 to halfW - 48. For example, halfW 320 at phase 0.5
  // gives -304 + 288 = -16.
  float x = -halfW + 16.0f + float(phase) * (2.0f * halfW - 64.0f);
  const float bar[4] = {x, 24.0f, x + 32.0f, -24.0f};
  drawFilledRect(bar, 0xFFFFC000);
  FontGDI::textOut(kez->fontGDI, 16, 16, "%s", "Escape ends the program.");
  Context::renderContents();
}
