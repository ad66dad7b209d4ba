/*
 * A click pushes a newly built network wizard onto the context manager.
 */
#include "game/frontend/MenuButtonOpenNetWizard.h"

#include "engine/ContextManager.h"
#include "game/core/Global.h"
#include "game/frontend/MenuScreens.h"

void MenuButtonOpenNetWizard::onClick() { global->contextManager->push(newContextNetWizard()); }
