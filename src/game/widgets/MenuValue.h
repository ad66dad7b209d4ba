#pragma once
#include "game/widgets/MenuNumber.h"

// A choice among named values: value v shows text baseTextId + v of the
// current language; step 1.
class MenuValue : public MenuNumber {
 public:
  MenuValue(float x, float y, float z, const std::string& caption, const std::string& helpText, int32_t* value,
            int32_t minimum, int32_t maximum, int32_t baseTextId);

  void drawValue(const Vector3& at) override;

  int32_t baseTextId = 0;
};
