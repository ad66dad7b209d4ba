/*
 * Scrolls the menu star field: each tick moves the blend camera up by SCROLL_SPEED × dt and folds
 * the height into one image height.
 */
#include "game/widgets/ContextMenuBackground.h"

#include <cmath>

#include "engine/CameraBlend.h"
#include "engine/Skin.h"
#include "game/widgets/Starfield.h"

ContextMenuBackground::ContextMenuBackground() {
  stars = new Starfield(false);
  append(stars);
}

void ContextMenuBackground::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  CameraBlend* view = getCameraBlend();
  if (!view) return;
  // The blend camera starts every tick from its origin: that is what moves.
  float y = view->origin.y + float(SCROLL_SPEED * dt);
  const float tile = stars && stars->image ? stars->image->height : 0.0f;
  // With a tile of 256, a height of 260 becomes 4; without an image, or with a zero height, no
  // folding happens.
  if (tile > 0.0f && std::isfinite(tile) && y >= tile) y = std::fmod(y, tile);
  view->origin.y = view->position.y = y;
}
