#pragma once
#include "engine/Context.h"

class MenuButtonBack;

// "Are you sure?" with "Yes" and "No", drawn over the unchanged screen below
// it. The application builds one and keeps it; Escape on the main menu pushes
// it. "Yes" (or its hotkey) closes it and the screen below; "No" or Escape
// close it alone.
class ContextConfirm : public Context {
 public:
  ContextConfirm();
  // The screen below first, then the box.
  void renderContents() override;

  MenuButtonBack* yesButton = nullptr;  // a child
  MenuButtonBack* noButton = nullptr;   // a child
};
