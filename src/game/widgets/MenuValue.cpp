#include "game/widgets/MenuValue.h"

#include "game/widgets/FrontendServices.h"

MenuValue::MenuValue(float x, float y, float z, const std::string& caption, const std::string& helpText,
                     int32_t* value, int32_t minimum, int32_t maximum, int32_t baseTextId)
    : MenuNumber(x, y, z, caption, helpText, value, minimum, maximum, 1), baseTextId(baseTextId) {}

void MenuValue::drawValue(const Vector3& at) {
  (void)at;
  // A value from a file outside the limits names no text of this widget's.
  drawValueText(menuText(int32_t(int64_t(baseTextId) + shownValue())));
}
