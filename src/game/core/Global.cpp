#include "game/core/Global.h"

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/RuntimeClassManager.h"
#include "language/Language.h"
#include "platform/PlatformWindow.h"

Global* global = nullptr;

Global::Global() {}

Global::~Global() {
  delete language;
  language = nullptr;
  delete kez;
  if (global == this) global = nullptr;
}

void Global::initPreLoader() {
  // Class ids are fixed before anything can be created or sent by id.
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->finalize();
  new Kez();
  KEZ_ASSERT(!m->bBadClasses);
  language = new Language();
  if (PlatformWindow* w = PlatformWindow::instance()) w->show();
}

std::string Global::getWadName() { return std::string("./") + getAppName() + ".dat"; }
