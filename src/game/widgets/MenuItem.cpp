/*
 * Builds each widget from two stretchable box panels: the widget itself and a highlight drawn over
 * it. setSprite replaces both panels and setValue resizes both. tick works out hover from the
 * mouse or forceHighlight, moves the highlight level by the frame time and derives the colour from
 * it. render then draws a shadow copy, the panel, the faded highlight, the help or disabled line
 * and the caption, in that order.
 */
#include "game/widgets/MenuItem.h"

#include <algorithm>

#include "engine/BoxSkin.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "game/widgets/FrontendServices.h"

MenuItem::MenuItem(float x, float y, float z, const std::string& caption, const std::string& helpText)
    : caption(caption),
      idleColour(MENU_IDLE_COLOUR),
      hoverColour(MENU_HOVER_COLOUR),
      disabledColour(MENU_DISABLED_COLOUR),
      helpText(helpText) {
  bHasInvXform = 1;
  font = menuFont("fontMedium");
  setPosition(x, y, z);
  highlightPanel.setPosition(x, y, z);
  setSprite("editbox");
  // This is the base width; subclasses call setValue again with their own width (50 for a
  // checkbox, 512 for the country chooser).
  setValue(256);
}

MenuItem::~MenuItem() {
  deleteImage();
  highlightPanel.deleteImage();
}

void MenuItem::setSprite(const char* sprite) {
  deleteImage();
  highlightPanel.deleteImage();
  bOwnsImage = 1;
  highlightPanel.bOwnsImage = 1;
  setImage(menuBoxSkin(Kez::format("%s:0", sprite), 0));
  highlightPanel.setImage(menuBoxSkin(Kez::format("%s:1", sprite), 0));
}

void MenuItem::setValue(int32_t width) {
  for (Renderable* r : {static_cast<Renderable*>(this), &highlightPanel}) {
    // Images that are not box skins keep their size, but both panels still refresh their
    // transform.
    if (BoxSkin* box = dynamic_cast<BoxSkin*>(r->image)) box->build(float(width), -1.0f);
    r->onTransformChanged();
  }
}

bool MenuItem::wasClicked() {
  bool was = clicked != 0;
  // Clearing on read means each click is reported to one poll only.
  clicked = 0;
  return was;
}

float MenuItem::panelWidth() const { return image ? image->width : 0.0f; }
float MenuItem::panelHeight() const { return image ? image->height : 0.0f; }

void MenuItem::tick(double time, double dt) {
  KezBase::tick(time, dt);
  hovered = containsPoint(menuMouse()) ? 1 : 0;
  if (forceHighlight) hovered = 1;
  // The change is rate times dt, so the fade takes the same time at any frame rate; the clamp
  // keeps the level within [0, 1].
  highlight += (hovered ? MENU_HIGHLIGHT_RATE : -MENU_HIGHLIGHT_RATE) * dt;
  highlight = std::clamp(highlight, 0.0, 1.0);
  if (disabled) currentColour = disabledColour;
  else interpolateColor(currentColour, idleColour, hoverColour, float(highlight));
}

void MenuItem::drawLocalText(FontQuad* textFont, const Vector3& local, uint32_t flags, const char* text,
                             uint32_t colour, bool shadow) {
  // The translation is applied first and the world matrix second, so a local offset is turned and
  // scaled with the widget.
  Matrix4 placed = matrixMultiply(matrixTranslation(local.x, local.y, local.z), worldMatrix);
  if (shadow) textFont->drawTextShadowed(placed, colour, flags, text, 0.0f, -4.0f, 0.0f, MENU_SHADOW_COLOUR);
  else textFont->drawText(placed, colour, flags, text);
}

void MenuItem::render() {
  if (bHidden) return;

  if (dropShadow && widgetShadowsShown() && image) {
    Renderable shadow;
    // The shadow is a throwaway copy of the panel 4 units lower in the shadow colour, drawn before
    // the panel so that it stays underneath.
    Vector3 below(position.x, position.y - 4.0f, position.z);
    shadow.setTransform(image, &below, &rotation, &scale);
    shadow.colour = MENU_SHADOW_COLOUR;
    shadow.render();
  }

  Renderable::render();

  if (!disabled && highlight > 0.0) {
    highlightPanel.setScale(scale.x, scale.y, scale.z);
    // Alpha follows the highlight level: at 0.5 it is int(127.5) = 127 of 255.
    highlightPanel.colour = withAlpha(highlightPanel.colour, int32_t(lerpClamped(0.0f, 255.0f, float(highlight))));
    highlightPanel.render();
  }

  if (hovered) {
    FontQuad* small = menuFont("fontSmall");
    // Coordinates are centred on the screen, so for a view 600 units high the line sits at 4 - 300
    // = -296, just above the bottom edge.
    const float y = 4.0f - float(viewHeight() / 2);
    const uint32_t flags = FontQuad::CENTER_X | FontQuad::BOTTOM;
    if (disabled) small->drawTextAt(0.0f, y, 0.0f, 0xFFFFFFFF, flags, disabledText.c_str());
    else small->drawTextShadowedAt(0.0f, y, 0.0f, 0xFFFFFFFF, flags, helpText.c_str(), 0.0f, -1.0f, 0.0f, 0xFF000000);
  }

  const float w = panelWidth(), h = panelHeight();
  Vector3 offset;
  uint32_t flags = 0;
  switch (captionLocation) {
    case CAPTION_LEFT:
      // The caption is right-aligned 5 units outside the left edge of the panel; for a panel 256
      // units wide, it ends at x = -133.
      offset = Vector3(-w / 2.0f - 5.0f, 0.0f, 0.0f);
      flags = FontQuad::RIGHT | FontQuad::CENTER_Y;
      break;
    case CAPTION_CENTRE:
      flags = FontQuad::CENTER_X | FontQuad::CENTER_Y;
      break;
    case CAPTION_RIGHT:
      offset = Vector3(w / 2.0f + 5.0f, 0.0f, 0.0f);
      flags = FontQuad::CENTER_Y;
      break;
    case CAPTION_ABOVE:
      offset = Vector3(0.0f, h / 2.0f + 5.0f, 0.0f);
      flags = FontQuad::CENTER_X | FontQuad::BOTTOM;
      break;
    default:
      KEZ_ERROR("Invalid caption location.");
  }
  drawLocalText(font, offset, flags, caption.c_str(), currentColour, dropShadow && !disabled);
}
