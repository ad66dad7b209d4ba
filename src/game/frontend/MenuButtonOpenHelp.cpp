/*
 * A click pushes a newly built help screen onto the context manager.
 */
#include "game/frontend/MenuButtonOpenHelp.h"

#include "engine/ContextManager.h"
#include "game/core/Global.h"
#include "game/frontend/MenuScreens.h"

void MenuButtonOpenHelp::onClick() { global->contextManager->push(newContextHelp()); }
