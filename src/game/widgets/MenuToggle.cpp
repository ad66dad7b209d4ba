/*
 * Draws a fixed framed box with a centred title near its top edge. The box mesh comes from
 * menuBoxSkin and is owned by the widget through bOwnsImage. render lays the title over whatever
 * Renderable::render draws.
 */
#include "game/widgets/MenuToggle.h"

#include "engine/BoxSkin.h"
#include "engine/FontQuad.h"
#include "game/widgets/FrontendServices.h"

MenuToggle::MenuToggle(float x, float y, float z, const std::string& title, float width, float height, bool style)
    : title(title) {
  // The second argument, 20, is passed through to menuBoxSkin unchanged.
  BoxSkin* box = menuBoxSkin(style ? "button:2" : "button:0", 20);
  box->build(width, height);
  bOwnsImage = 1;
  setImage(box);
  setPosition(x, y, z);
}

void MenuToggle::render() {
  Renderable::render();
  if (bHidden) return;
  const float h = image ? image->height : 0.0f;
  // The title sits 30 units below the top edge: with a box 200 high, h / 2 - 30 puts it at
  // position.y + 70.
  menuFont("fontMedium")->drawTextAt(position.x, position.y + h / 2.0f - 30.0f, position.z, MENU_DISABLED_COLOUR,
                                     FontQuad::CENTER_X | FontQuad::CENTER_Y, title.c_str());
}
