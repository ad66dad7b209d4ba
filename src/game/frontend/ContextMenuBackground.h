#pragma once
#include "engine/Context.h"

class Renderable;

// Stand-in for the menu screens' scrolling star field (issue 22 replaces it):
// the sheet "starfield" stretched over the view, still.
class ContextMenuBackground : public Context {
 public:
  ContextMenuBackground();
  // The backdrop covers the whole view, so the coverage pass of an alpha
  // screenshot leaves it out: only what the menus draw over it is opaque.
  void renderContents() override;

  Renderable* stars = nullptr;  // a child
};
