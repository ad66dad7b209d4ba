/*
 * Replaces the number text with a row of bars, each 7 units right of the one before, starting at
 * -84 in the widget's own space. A value of 3 gives bars at -84, -77 and -70.
 */
#include "game/widgets/MenuSlider.h"

#include <algorithm>

#include "engine/FontQuad.h"
#include "game/widgets/FrontendServices.h"

MenuSlider::MenuSlider(float x, float y, float z, const std::string& caption, const std::string& helpText,
                       int32_t* value, int32_t minimum, int32_t maximum)
    : MenuNumber(x, y, z, caption, helpText, value, minimum, maximum, 1) {}

void MenuSlider::drawValue(const Vector3& at) {
  (void)at;
  FontQuad* medium = menuFont("fontMedium");
  // Never more bars than the limit allows, whatever the variable holds.
  const int32_t bars = std::max(0, shownValue());
  for (int32_t i = 0; i < bars; ++i)
    drawLocalText(medium, Vector3(-84.0f + 7.0f * float(i), 0.0f, 0.0f), FontQuad::CENTER_X | FontQuad::CENTER_Y, "|",
                  currentColour, true);
}
