/*
 * Rebinds through the bound integer. While the row is hovered, tick takes the frame's first new
 * key, clears that code from every key field of the configuration, then stores it here. render
 * shows the input's name for the current code.
 */
#include "game/widgets/MenuKeyBinding.h"

#include "engine/FontQuad.h"
#include "engine/KezInput.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "platform/InputCodes.h"

MenuKeyBinding::MenuKeyBinding(float x, float y, float z, const std::string& caption, const std::string& helpText,
                               int32_t* keyCode)
    : MenuItem(x, y, z, caption, helpText), keyCode(keyCode) {}

void MenuKeyBinding::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  const KezInput* input = menuInput();
  if (!hovered || !input || !keyCode) return;
  const int32_t k = input->firstNewKey();
  if (k == 0 || k == InputCodes::DIK_ESCAPE) return;
  // Clearing runs before the store, so when keyCode points into that same record, the new key is
  // not wiped by its own clearing loop.
  if (global)
    for (int32_t& bound : global->configuration.keys)
      if (bound == k) bound = 0;
  *keyCode = k;
}

void MenuKeyBinding::render() {
  MenuItem::render();
  const KezInput* input = menuInput();
  if (bHidden || !input) return;
  // A code from a file that names no input shows as no key.
  int32_t code = keyCode ? *keyCode : 0;
  if (code < 0 || code >= KezInput::KEY_CODES) code = 0;
  drawLocalText(menuFont("fontMedium"), Vector3(), FontQuad::CENTER_X | FontQuad::CENTER_Y,
                input->keyNames[code].c_str(), currentColour, true);
}
