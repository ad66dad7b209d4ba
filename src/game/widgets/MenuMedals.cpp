/*
 * Shows a medal through child copies whose post matrix is the medal's world matrix, so they follow
 * its position and scale. A medal never won gets one silhouette, which tick fades from white
 * toward 0x80000000 as 2 * time goes from 0 to 1. A won medal gets up to three copies, each
 * smaller, greyer and further offset. tick grows the scale toward 1 while the pointer rests on it,
 * and render adds the texts.
 */
#include "game/widgets/MenuMedals.h"

#include <algorithm>

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "game/widgets/FrontendServices.h"

namespace {
// These are the text ids of medal 0's name and description; medal n reads each id plus n.
constexpr int32_t MEDAL_NAME_TEXT = 267;
constexpr int32_t MEDAL_DESCRIPTION_TEXT = 280;
}  // namespace

MenuMedals::MenuMedals(int32_t medal, float x, float y, float z, int32_t count)
    : name(menuText(MEDAL_NAME_TEXT + medal)),
      description(menuText(MEDAL_DESCRIPTION_TEXT + medal)),
      medal(medal),
      count(std::max(count, 0)) {
  radiusFactor = 0.75f;
  bHasInvXform = 1;
  setImage(menuSprite(Kez::format("medals:%d", int(medal))));
  setPosition(x, y, z);
  if (this->count == 0) {
    auto* silhouette = new Renderable();
    silhouette->setImage(image);
    append(silhouette);
  } else {
    const Vector3 offsets[3] = {Vector3(0, 0, 0), Vector3(1, -1, 0), Vector3(-1, -0.5f, 0)};
    // Offsets are multiples of a quarter of the radius. Copy i is scaled by 1 - 0.25i and dimmed
    // by 1 - 0.3i, so copy 2 is half size with a grey byte of int(0.4 * 255) = 102.
    const float step = radius * 0.25f;
    for (int32_t i = 0; i < std::min(this->count, 3); ++i) {
      auto* copy = new Renderable();
      copy->setImage(image);
      copy->setPosition(offsets[i].x * step, offsets[i].y * step, offsets[i].z * step);
      copy->setScaleXY(1.0f - 0.25f * float(i));
      const uint32_t grey = uint32_t(int32_t((1.0 - 0.3 * double(i)) * 255.0));
      copy->colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
      // The first, largest and brightest copy is drawn last, on top.
      prepend(copy);
    }
  }
  onTransformChanged();
}

void MenuMedals::onTransformChanged() {
  Renderable::onTransformChanged();
  for (KezBase* child = firstKezChild(); child; child = child->nextKezSibling())
    if (Renderable* copy = dynamic_cast<Renderable*>(child)) copy->setPostMatrix(worldMatrix);
}

void MenuMedals::tick(double time, double dt) {
  KezBase::tick(time, dt);
  if (count == 0)
    if (Renderable* silhouette = dynamic_cast<Renderable*>(firstKezChild()))
      interpolateColor(silhouette->colour, 0xFFFFFFFF, 0x80000000, float(std::clamp(2.0 * time, 0.0, 1.0)));
  const bool hovered = containsPoint(menuMouse());
  // highlight starts at 1, so a new medal appears at full size with its text shown until the ticks
  // lower the highlight.
  highlight = std::clamp(highlight + (hovered ? MENU_HIGHLIGHT_RATE : -MENU_HIGHLIGHT_RATE) * dt, 0.0, 1.0);
  const double rest = 1.0 - highlight;
  // The scale eases out: it is 0.75 + 0.25(1 - (1 - h)^2), so at h = 0.5 it is 0.75 + 0.25 * 0.75
  // = 0.9375.
  const float s = float(0.75 + 0.25 * (1.0 - rest * rest));
  setScale(s, s, scale.z);
}

void MenuMedals::render() {
  KezBase::render();
  if (bHidden) return;
  const float bottom = -float(viewHeight() / 2);
  if (highlight == 1.0) {
    menuFont("fontMedium")->drawTextAt(0.0f, 30.0f + bottom, 0.0f, 0xFFFFFFFF, FontQuad::CENTER_X | FontQuad::BOTTOM,
                                       name.c_str());
    menuFont("fontSmall")->drawTextAt(0.0f, 10.0f + bottom, 0.0f, 0xFFA0A0A0, FontQuad::CENTER_X | FontQuad::BOTTOM,
                                      description.c_str());
  }
  if (count > 1)
    menuFont("fontMedium")
        ->drawTextAt(float(int32_t(position.x)), float(int32_t(position.y - 0.8f * radius)), 0.0f, 0xFFFFFFFF,
                     FontQuad::CENTER_X | FontQuad::CENTER_Y, Kez::format("\x08 %d", int(count)).c_str());
}
