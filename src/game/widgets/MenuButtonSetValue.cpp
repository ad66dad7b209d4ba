/*
 * A 50-unit button that, on click, writes its value into the integer it points to. While that
 * integer holds the value, it draws one extra glyph centred on itself, so several buttons sharing
 * a target show which one is chosen.
 */
#include "game/widgets/MenuButtonSetValue.h"

#include "engine/FontQuad.h"

MenuButtonSetValue::MenuButtonSetValue(float x, float y, float z, const std::string& caption,
                                       const std::string& helpText, int32_t* target, int32_t value)
    : MenuButton(x, y, z, caption, helpText), target(target), value(value) {
  setValue(50);
  captionLocation = CAPTION_RIGHT;
}

void MenuButtonSetValue::onClick() {
  MenuButton::onClick();
  if (target) *target = value;
}

void MenuButtonSetValue::render() {
  MenuItem::render();
  if (bHidden || !target || *target != value) return;
  drawLocalText(font, Vector3(), FontQuad::CENTER_X | FontQuad::CENTER_Y, "\x01", currentColour, true);
}
