#include "game/weapons/PointsText.h"

#include "game/weapons/EffectKit.h"

PointsText::PointsText(float x, float y, float z, std::string text, uint32_t colour, double duration)
    : TextLabel(x, y, z, text, EffectKit::font("fontSmallOutline"), colour) {
  shadow = 0;
  this->duration = duration;
  fadeOut = FADE_OUT;
  textFlags = TEXT_FLAGS;
}

void PointsText::tick(double time, double dt) {
  TextLabel::tick(time, dt);
  // A label whose time is up no longer moves (it is not drawn again).
  if (deleteMe) return;
  setPosition(position.x, position.y + RISE_PER_SECOND * float(dt), position.z);
}
