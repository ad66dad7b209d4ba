/*
 * Moves a pointer sprite to the menu mouse each tick and turns the state of its buttons into a
 * press amount. That amount picks a frame of the "mousePointer" texture. sprite is looked up once
 * in the constructor; without it the initial frame stays.
 */
#include "game/widgets/MousePointer.h"

#include <algorithm>

#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/ResourceManager.h"
#include "engine/Texture.h"
#include "game/widgets/FrontendServices.h"

MousePointer::MousePointer() {
  // dynamic_cast leaves sprite null when the resource is not a Texture, which disables frame
  // stepping.
  sprite = dynamic_cast<Texture*>(kez->resourceManager->find("mousePointer", true));
  setImage(menuSprite("mousePointer:0"));
}

void MousePointer::tick(double time, double dt) {
  KezBase::tick(time, dt);
  Vector3 mouse = menuMouse();
  setPosition(mouse.x, mouse.y, 0.0f);

  const KezInput* input = menuInput();
  // The high bit (0x80) of a button byte marks it held; the left and right buttons both count.
  bool held = input && ((input->mouseState.rgbButtons[0] & 0x80) || (input->mouseState.rgbButtons[1] & 0x80));
  // At 8 per second a press runs from 0 to 1 in 0.125 s.
  press += float((held ? 8.0 : -8.0) * dt);
  press = std::clamp(press, 0.0f, 1.0f);

  int32_t frames = sprite ? int32_t(sprite->skins.size()) : 0;
  if (frames > 0) {
    // With 5 frames and press 0.6, 4 · 0.6 = 2.4 truncates to frame 2.
    int32_t frame = std::clamp(int32_t(float(frames - 1) * press), 0, frames - 1);
    Skin* skin = sprite->skins[size_t(frame)];
    // The image is only changed when the frame differs.
    if (skin != image) setImage(skin);
  }
}
