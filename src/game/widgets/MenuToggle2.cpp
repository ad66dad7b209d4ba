/*
 * Builds a collapsible panel that stays a 50-unit title bar until the mouse is pressed on it, then
 * opens to fullHeight and never closes. While collapsed, tick tracks hovering and fades a marker
 * in; the constructor and tick move the centre so the title bar stays in one place in both states.
 * Once expanded, tick and render pass on to KezBase, so only then do the children tick and draw.
 */
#include "game/widgets/MenuToggle2.h"

#include <algorithm>

#include "engine/BoxSkin.h"
#include "engine/FontQuad.h"
#include "game/widgets/FrontendServices.h"

MenuToggle2::MenuToggle2(float x, float y, float z, const std::string& title, float width, float fullHeight,
                         bool style)
    : title(title), fullHeight(fullHeight) {
  BoxSkin* box = menuBoxSkin(style ? "button:2" : "button:0", 20);
  box->build(width, 50.0f);
  bOwnsImage = 1;
  bHasInvXform = 1;
  setImage(box);
  // The bar's centre is raised to the top of the full area: with y 0 and fullHeight 300, the bar
  // centre is 125 and it spans 100 to 150.
  setPosition(x, y + fullHeight / 2.0f - 25.0f, z);
}

void MenuToggle2::tick(double time, double dt) {
  // Once open, hover and press tracking stop; only the children tick.
  if (expanded) {
    KezBase::tick(time, dt);
    return;
  }
  hovered = containsPoint(menuMouse()) ? 1 : 0;
  // Highlight moves toward 1 while hovered and toward 0 otherwise, at MENU_HIGHLIGHT_RATE per
  // second, held to [0, 1].
  highlight = std::clamp(highlight + (hovered ? MENU_HIGHLIGHT_RATE : -MENU_HIGHLIGHT_RATE) * dt, 0.0, 1.0);
  if (!hovered || !menuMousePressed()) return;
  expanded = 1;
  // This moves the centre back to the open panel's centre, undoing the constructor's shift.
  setPosition(position.x, position.y - (fullHeight / 2.0f - 25.0f), position.z);
  if (BoxSkin* box = dynamic_cast<BoxSkin*>(image)) box->build(box->width, fullHeight);
  // Needed after the move and resize so the inverse transform (bHasInvXform) used by hit tests
  // matches the new box.
  onTransformChanged();
}

void MenuToggle2::render() {
  Renderable::render();
  if (bHidden) return;
  const float w = image ? image->width : 0.0f, h = image ? image->height : 0.0f;
  // The title stays fixed across both states: collapsed h is 50, giving position.y; expanded, the
  // raised centre is undone, so y + 300/2 - 25 = 125 either way.
  const float titleY = position.y + h / 2.0f - 25.0f;
  FontQuad* medium = menuFont("fontMedium");
  medium->drawTextAt(position.x, titleY, position.z, MENU_DISABLED_COLOUR, FontQuad::CENTER_X | FontQuad::CENTER_Y,
                     title.c_str());
  if (!expanded) {
    uint32_t marker = 0;
    // The marker's colour runs from MENU_DISABLED_COLOUR to MENU_IDLE_COLOUR as highlight goes
    // from 0 to 1.
    interpolateColor(marker, MENU_DISABLED_COLOUR, MENU_IDLE_COLOUR, float(highlight));
    medium->drawTextAt(position.x + w / 2.0f - 25.0f, titleY, position.z, marker, FontQuad::RIGHT | FontQuad::CENTER_Y,
                       "\x0A");
    return;
  }
  KezBase::render();
}
