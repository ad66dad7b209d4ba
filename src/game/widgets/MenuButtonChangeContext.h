#pragma once
#include "game/widgets/MenuButton.h"

class Context;

// Opens a screen that someone else owns (the application's menu screens and
// option pages) on top of the current one; the same screen again at every
// click once it has left the stack.
class MenuButtonChangeContext : public MenuButton {
 public:
  using MenuButton::MenuButton;
  // Without a target the program ends with an assertion. A screen that the
  // stack deletes when it finishes is refused (the next click would push a
  // deleted screen), and a screen that is already on the stack is not pushed
  // again.
  void onClick() override;

  Context* newContext = nullptr;  // not owned
};
