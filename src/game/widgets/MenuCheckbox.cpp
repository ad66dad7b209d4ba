/*
 * Flips the bound byte on a mouse press while the box is hovered and enabled, and draws a glyph
 * centred on the box whenever the byte is non-zero.
 */
#include "game/widgets/MenuCheckbox.h"

#include "engine/FontQuad.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"

MenuCheckbox::MenuCheckbox(float x, float y, float z, const std::string& caption, const std::string& helpText,
                           uint8_t* value)
    : MenuItem(x, y, z, caption, helpText), value(value) {
  // Both panels are rebuilt 50 units wide, replacing the 256 set by the MenuItem constructor.
  setValue(50);
}

void MenuCheckbox::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (!hovered || disabled || !value || !menuMousePressed()) return;
  *value = *value == 0 ? 1 : 0;
  playMenuSound("mouseClick");
  if (applyConfigOnClick) global->applyConfiguration();
}

void MenuCheckbox::render() {
  MenuItem::render();
  if (bHidden || !value || *value == 0) return;
  drawLocalText(menuFont("fontMedium"), Vector3(), FontQuad::CENTER_X | FontQuad::CENTER_Y, "\x01", currentColour,
                false);
}
