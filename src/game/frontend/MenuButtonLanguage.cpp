/*
 * Pushes a dialog built from texts 63 and 64, then sets the default language to -1 so the next
 * start asks again.
 */
#include "game/frontend/MenuButtonLanguage.h"

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/MenuScreens.h"

void MenuButtonLanguage::onClick() {
  global->contextManager->push(newContextDialog(menuText(63), menuText(64)));
  kez->defaultLanguage = -1;
}
