/*
 * Slides a bonus panel from beyond the screen edge to its anchor and draws its two texts beside
 * it, mirrored in the right-side view. tick sets the position and scale each frame from the anchor
 * and the side, and render places both texts relative to that position.
 */
#include "game/widgets/HUD.h"

#include <algorithm>

#include "engine/FontQuad.h"
#include "engine/Skin.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/net/NetRole.h"

namespace {
constexpr uint32_t TEXT_COLOUR = 0x80FFFFFF;
}  // namespace

HUD::HUD(std::string nameText, std::string valueText, uint32_t colour)
    : nameText(std::move(nameText)), valueText(std::move(valueText)) {
  this->colour = colour;
  setImage(menuSprite("hud:4"));
}

float HUD::side() {
  NetRole* role = currentRole();
  return role && role->bSecondLocalPlayer ? 1.0f : -1.0f;
}

void HUD::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const float s = side();
  const float w = image ? image->width : 0.0f;
  // p runs from 0 to 1 over the first 0.5 s. At p = 0.5 the panel is still a quarter of its width
  // away from the anchor (0.5 squared is 0.25).
  const float p = std::clamp(float(2.0 * timeInState), 0.0f, 1.0f);
  const float u = 1.0f - p;
  setPosition(anchor.x + s * w * u * u, anchor.y, anchor.z);
  setScale(-s, 1.0f, 1.0f);
}

void HUD::render() {
  Renderable::render();
  FontQuad* font = menuFont("fontSmall");
  const float s = side();
  const float w = image ? image->width : 0.0f;
  const Vector3 p = position;
  const uint32_t edgeFlags = s < 0.0f ? FontQuad::CENTER_Y : FontQuad::CENTER_Y | FontQuad::RIGHT;
  const uint32_t farFlags = s < 0.0f ? FontQuad::CENTER_Y | FontQuad::RIGHT : FontQuad::CENTER_Y;
  font->drawTextAt(p.x - s * 2.0f, p.y, p.z, TEXT_COLOUR, edgeFlags, nameText.c_str());
  font->drawTextAt(p.x - s * (w - 20.0f), p.y, p.z, TEXT_COLOUR, farFlags, valueText.c_str());
}
