#pragma once
#include "game/widgets/MenuNumber.h"

// A level shown as one vertical bar per unit of the value (24 bars span the
// widget from -84 to +77); step 1.
class MenuSlider : public MenuNumber {
 public:
  MenuSlider(float x, float y, float z, const std::string& caption, const std::string& helpText, int32_t* value,
             int32_t minimum, int32_t maximum);

  void drawValue(const Vector3& at) override;
};
