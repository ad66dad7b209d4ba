#pragma once
#include <cstdint>
#include <string>

#include "engine/Renderable.h"

class FontQuad;

// Base of every menu widget: a stretchable panel with a caption beside or on
// it, a help line at the bottom of the screen while the mouse is over it, a
// hover highlight that fades in and out at 4 per second, an enabled/disabled
// state and a one-shot clicked flag that the owning screen polls with
// wasClicked. Screens append widgets as their children and set the fields
// below directly after construction.
class MenuItem : public Renderable {
 public:
  // Where the caption goes.
  enum CaptionLocation : int32_t { CAPTION_LEFT = 4, CAPTION_CENTRE = 5, CAPTION_RIGHT = 6, CAPTION_ABOVE = 8 };

  // At (x, y, z) with the "editbox" panel, 256 units wide.
  MenuItem(float x, float y, float z, const std::string& caption, const std::string& helpText);
  ~MenuItem() override;

  // Hover test, highlight and colour of this frame (after the children's tick).
  void tick(double time, double dt) override;
  // Shadow, panel, highlight panel, help line and caption.
  void render() override;

  // New panels from frames 0 (the widget) and 1 (the highlight) of a sprite
  // sheet, with fixed borders of 25 units left and right.
  void setSprite(const char* sprite);
  // Rebuilds both panels `width` units wide at their frame's height.
  void setValue(int32_t width);
  // The clicked flag, which this clears.
  bool wasClicked();

  int32_t captionLocation = CAPTION_LEFT;
  uint8_t applyConfigOnClick = 0;
  uint8_t disabled = 0;
  uint8_t dropShadow = 1;
  uint8_t hovered = 0;
  uint8_t forceHighlight = 0;
  std::string caption;
  std::string disabledText;
  uint8_t clicked = 0;
  double highlight = 0.0;
  uint32_t idleColour;
  uint32_t hoverColour;
  uint32_t currentColour = 0xFFFFFFFF;
  uint32_t disabledColour;
  std::string helpText;
  FontQuad* font = nullptr;
  Renderable highlightPanel;

 protected:
  // The panel's width and height (before scaling).
  float panelWidth() const;
  float panelHeight() const;
  // A text at a point of the widget's own space, turned and scaled with the
  // widget, optionally with the menu shadow 4 units below.
  void drawLocalText(FontQuad* textFont, const Vector3& local, uint32_t flags, const char* text, uint32_t colour,
                     bool shadow);
};
