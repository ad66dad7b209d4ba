/*
 * Steps the bound integer on mouse presses. tick maps two points, 24 units inside the panel ends,
 * into world space and treats a press within 26 units of either as a press on that arrow, then
 * clamps the result. render draws the panel, then the value through the virtual drawValue, then
 * the arrow glyphs faded with the highlight.
 */
#include "game/widgets/MenuNumber.h"

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"

MenuNumber::MenuNumber(float x, float y, float z, const std::string& caption, const std::string& helpText,
                       int32_t* value, int32_t minimum, int32_t maximum, int32_t step)
    : MenuItem(x, y, z, caption, helpText), value(value), minimum(minimum), maximum(maximum), step(step) {}

int32_t MenuNumber::shownValue() const { return value ? clampToRange(*value, minimum, maximum) : 0; }

void MenuNumber::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (disabled || !hovered || !menuMousePressed()) return;
  const float halfW = panelWidth() / 2.0f;
  Vector3 left, right;
  transformCoord(left, Vector3(-halfW + 24.0f, 0.0f, 0.0f), worldMatrix);
  transformCoord(right, Vector3(halfW - 24.0f, 0.0f, 0.0f), worldMatrix);
  const Vector3 mouse = menuMouse();
  auto near = [&](const Vector3& p) {
    Vector3 d = mouse - p;
    // 676 is 26 squared, so this compares the distance to 26 without taking a square root.
    return vec3Dot(d, d) < 676.0f;
  };
  if (value) {
    // In 64 bits, so that no step passes the ends of an int.
    int64_t v = *value;
    // Both tests run. On a panel under 100 units wide the two circles overlap, and one press there
    // steps down and then up, leaving the value unchanged.
    if (near(left)) v -= step;
    if (near(right)) v += step;
    *value = clampToRange(v, minimum, maximum);
  }
  if (applyConfigOnClick) global->applyConfiguration();
  playMenuSound("mouseClick");
  clicked = 1;
}

void MenuNumber::drawValueText(const char* text) {
  drawLocalText(menuFont("fontMedium"), Vector3(), FontQuad::CENTER_X | FontQuad::CENTER_Y, text, currentColour,
                dropShadow != 0);
}

void MenuNumber::drawValue(const Vector3& at) {
  (void)at;
  drawValueText(Kez::format("%d", int(shownValue())).c_str());
}

void MenuNumber::render() {
  if (bHidden) return;
  const Vector3 at = position;
  MenuItem::render();
  drawValue(at);
  if (disabled || highlight <= 0.0) return;
  const uint32_t arrows = withAlpha(hoverColour, int32_t(lerpClamped(0.0f, 255.0f, float(highlight))));
  const float inset = panelWidth() / 2.0f - 15.0f;
  FontQuad* medium = menuFont("fontMedium");
  const int32_t v = value ? *value : 0;
  // Each arrow is tested against the raw variable and shows only while the value can still move
  // that way.
  if (v > minimum) medium->drawTextAt(at.x - inset, at.y, at.z, arrows, FontQuad::CENTER_Y, "\x04");
  if (v < maximum) medium->drawTextAt(at.x + inset, at.y, at.z, arrows, FontQuad::RIGHT | FontQuad::CENTER_Y, "\x05");
}
