#pragma once
#include "engine/Context.h"

class MenuValue;

// "Career Unlockables": the seven optional features of the current profile,
// each an Off/On choice bound straight to the profile's switch; a feature the
// profile has not unlocked (as it stood when the screen was built) cannot be
// switched and says so. Escape and Back close it; it deletes itself when it
// leaves the stack.
class ContextUnlockables : public Context {
 public:
  static constexpr int ROW_COUNT = 7;

  ContextUnlockables();

  MenuValue* rows[ROW_COUNT] = {};  // children, by feature index
};
