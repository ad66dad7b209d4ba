/*
 * On click, pushes a screen owned elsewhere onto the context stack; a missing screen, one deleted
 * when it finishes, or one that still has a parent is not pushed.
 */
#include "game/widgets/MenuButtonChangeContext.h"

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"

void MenuButtonChangeContext::onClick() {
  MenuButton::onClick();
  if (!newContext) ErrorManager::assertFailed("newContext!=NULL", KEZ_METHOD, KEZ_FILE, __LINE__);
  if (newContext->bDeleteWhenFinished) {
    KEZ_LOG("The button '%s' opens a screen that is deleted when it finishes; not opened.", caption.c_str());
    return;
  }
  if (newContext->parent) return;
  global->contextManager->push(newContext);
}
