#pragma once
#include "engine/Context.h"

class Renderable;

// Stand-in for the menu screens' scrolling star field (issue 22 replaces it):
// the sheet "starfield" stretched over the view, still.
class ContextMenuBackground : public Context {
 public:
  ContextMenuBackground();

  Renderable* stars = nullptr;  // a child
};
