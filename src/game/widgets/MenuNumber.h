#pragma once
#include "game/widgets/MenuItem.h"

// An integer bound to a variable, with limits and a step: a mouse press on
// the left arrow's spot lowers it by the step, on the right one raises it,
// and the result is held to the limits. Every press on the widget plays
// "mouseClick", sets the clicked flag and applies the configuration when
// flagged, also one that changes nothing. The arrows show while the widget is
// highlighted and the value can still move that way.
class MenuNumber : public MenuItem {
 public:
  MenuNumber(float x, float y, float z, const std::string& caption, const std::string& helpText, int32_t* value,
             int32_t minimum, int32_t maximum, int32_t step);

  void tick(double time, double dt) override;
  void render() override;
  // Draws the value's text at the widget (here "%d").
  virtual void drawValue(const Vector3& at);

  int32_t* value = nullptr;  // not owned
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t step = 1;

 protected:
  // The bound value held to the limits (0 without a variable): what the
  // widget shows, whatever the variable holds.
  int32_t shownValue() const;
  // A value text centred on the widget, turned and scaled with it, with the
  // menu shadow when dropShadow is set.
  void drawValueText(const char* text);
};
