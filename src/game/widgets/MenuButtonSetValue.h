#pragma once
#include "game/widgets/MenuButton.h"

// A small square button that stores a fixed value into a bound integer.
// Several bound to one integer form a radio group: the one whose value is
// current shows the check mark, also when the integer changed elsewhere.
class MenuButtonSetValue : public MenuButton {
 public:
  // 50 units wide, caption right of it.
  MenuButtonSetValue(float x, float y, float z, const std::string& caption, const std::string& helpText,
                     int32_t* target, int32_t value);

  void onClick() override;
  void render() override;

  int32_t* target = nullptr;  // not owned
  int32_t value = 0;
};
