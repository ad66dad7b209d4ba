/*
 * On click, finishes the top screen and, when asked, the Context directly before it.
 */
#include "game/widgets/MenuButtonBack.h"

#include "engine/ContextManager.h"
#include "game/core/Global.h"

void MenuButtonBack::onClick() {
  MenuButton::onClick();
  Context* top = global->contextManager->getTop();
  if (!top) return;
  top->bFinished = 1;
  if (alsoCloseBelow)
    if (Context* below = dynamic_cast<Context*>(top->prev)) below->bFinished = 1;
}
