/*
 * Covers the view with one still image: the constructor stretches the starfield sheet to the
 * view's size and centres it on the origin, and drawing is skipped during the alpha-mask pass.
 */
#include "game/frontend/ContextMenuBackground.h"

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Renderable.h"
#include "engine/ResourceManager.h"
#include "engine/Skin.h"

ContextMenuBackground::ContextMenuBackground() {
  clearColour = 0xFF000000;
  stars = new Renderable();
  // The frame is anchored at its bottom left corner.
  Skin* image = static_cast<Skin*>(kez->resourceManager->find("starfield:0", true));
  const float w = float(kez->pKezGraphics->fovWidth), h = float(kez->pKezGraphics->fovHeight);
  stars->setImage(image);
  // Dividing the view size by the sheet size fills the view exactly: a 256-wide sheet in a
  // 640-wide view scales by 2.5.
  stars->setScale(w / image->width, h / image->height, 1.0f);
  stars->setPosition(-w / 2.0f, -h / 2.0f, 0.0f);
  append(stars);
}

void ContextMenuBackground::renderContents() {
  if (kez->pKezGraphics && kez->pKezGraphics->bAlphaMaskPass) return;
  Context::renderContents();
}
