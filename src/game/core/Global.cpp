#include "game/core/Global.h"

#include "engine/ContextManager.h"
#include "engine/ContextTestScreen.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/RuntimeClassManager.h"
#include "language/Language.h"
#include "platform/PlatformWindow.h"

Global* global = nullptr;

Global::Global() {}

Global::~Global() {
  delete server;
  server = nullptr;
  // The stack only detaches its screens; the screens are deleted by their owner.
  delete contextManager;
  contextManager = nullptr;
  delete testScreen;
  testScreen = nullptr;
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
  // Repairs made while loading the player's files, before the log existed.
  configuration.logPendingNotes();
  language = new Language();
  if (PlatformWindow* w = PlatformWindow::instance()) w->show();
  contextManager = new ContextManager();
  testScreen = new ContextTestScreen();
  contextManager->push(testScreen);
}

bool Global::isScreenStackEmpty() const { return contextManager && contextManager->bEmpty; }

// ---- what the engine's screens read of the application ----

KezBase* getHostedServer() { return global ? global->server : nullptr; }
Context* getConfirmationScreen() { return global ? global->confirmationScreen : nullptr; }
KezBase* createMousePointer() { return nullptr; }

// Without the application object (engine tests, tools) the options keep the
// defaults of a new record; the detail level can still be changed.
namespace {
int32_t detailWithoutRecord = Configuration::DEFAULT_DETAIL;
}

bool getShowFpsOption() { return global && global->configuration.showFps; }
int32_t getMaximumFpsOption() { return global ? global->configuration.maxFps : Configuration::DEFAULT_MAX_FPS; }
int32_t getDetailLevelOption() { return global ? global->configuration.detail : detailWithoutRecord; }
void setDetailLevelOption(int32_t level) {
  if (global) global->configuration.detail = level;
  else detailWithoutRecord = level;
}
int32_t getFireKeyOption() {
  return global ? global->configuration.keys[Configuration::KEY_FIRE]
                : Configuration::DEFAULT_KEYS[Configuration::KEY_FIRE];
}

std::string Global::getWadName() { return std::string("./") + getAppName() + ".dat"; }
