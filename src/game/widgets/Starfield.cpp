#include "game/widgets/Starfield.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/Skin.h"
#include "game/widgets/FrontendServices.h"
#include "platform/InputCodes.h"

Starfield::Starfield(bool hyperspace) : hyperspace(hyperspace ? 1 : 0) {
  setImage(menuSprite(hyperspace ? "starfieldHyperspace:0" : "starfield:0"));
}

namespace {
bool isDown(const uint8_t* keys, int code) { return (keys[code] & 0x80) != 0; }

// The screenshot key with alpha: F9 pressed in this frame while right Shift is held.
bool alphaScreenshotRequested() {
  const KezInput* input = kez ? kez->input : nullptr;
  if (!input) return false;
  return input->newlyDownBySomeone(InputCodes::DIK_F9) && isDown(input->keys, InputCodes::DIK_RSHIFT);
}

// The first tile index of a row or column: the tile that holds `edge`, one
// further down for negative coordinates, where truncation rounds up.
float firstTile(float edge, float size) {
  float i = std::trunc(edge / size);
  return edge < 0.0f ? i - 1.0f : i;
}
}  // namespace

void Starfield::render() {
  const KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  if (g && g->bAlphaMaskPass) return;
  if (hyperspace && getDetailLevelOption() == 0) return;
  if ((colour >> 24) == 0) return;
  const Context* screen = kez ? kez->currentContext : nullptr;
  if (!screen || !screen->camera || !image) return;
  const ViewRect r = screen->camera->getViewRect(0.0f);
  if (!std::isfinite(r.left) || !std::isfinite(r.right) || !std::isfinite(r.top) || !std::isfinite(r.bottom)) return;

  if (alphaScreenshotRequested()) {
    const float rect[4] = {r.left, r.top, r.right, r.bottom};
    drawFilledRect(rect, 0xFF000000);
    return;
  }

  const float w = image->width, h = image->height;
  if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) || !std::isfinite(h)) return;
  const float x0 = firstTile(r.left, w) * w, y0 = firstTile(r.bottom, h) * h;
  const double columns = std::ceil((double(r.right) - x0) / w), rows = std::ceil((double(r.top) - y0) / h);
  if (!(columns * rows <= MAX_TILES)) return;

  // The counts also end the loops where far coordinates round a step away.
  float y = y0;
  for (int row = 0; row < int(rows) && y < r.top; ++row, y += h) {
    float x = x0;
    for (int column = 0; column < int(columns) && x < r.right; ++column, x += w) {
      setPosition(x, y, 0.0f);
      Renderable::render();
    }
  }
}
