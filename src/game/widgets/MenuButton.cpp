/*
 * A clickable menu button. After the base item's tick, an enabled button fires onClick on a mouse
 * press while hovered or on its hotkey, when the letters are not taken. onClick records the click
 * and plays the sound.
 */
#include "game/widgets/MenuButton.h"

#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuHotkeys.h"

MenuButton::MenuButton(float x, float y, float z, const std::string& caption, const std::string& helpText)
    : MenuItem(x, y, z, caption, helpText) {
  setSprite("button");
  setValue(256);
  captionLocation = CAPTION_CENTRE;
}

void MenuButton::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (disabled) return;
  if (hovered && menuMousePressed()) {
    onClick();
    return;
  }
  if (hotkey != 0 && menuFirstNewChar() == hotkey && !menuLettersTaken(this)) onClick();
}

void MenuButton::onClick() {
  clicked = 1;
  if (applyConfigOnClick) global->applyConfiguration();
  playMenuSound("mouseClick");
}
