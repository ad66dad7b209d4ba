#include "game/startup/Startup.h"

#include <string>

#include "engine/Console.h"
#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/FileManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Logger.h"
#include "engine/ResourceManager.h"
#include "engine/RuntimeClassManager.h"
#include "engine/Texture.h"
#include "engine/TimeKeeper.h"
#include "game/core/Global.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextConfirm.h"
#include "game/frontend/ContextErrorReport.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextIntroStory.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/MenuScreens.h"
#include "game/records/SaveReport.h"
#include "game/startup/Loader.h"
#include "game/startup/OptionPages.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/MousePointer.h"
#include "language/Language.h"
#include "platform/PlatformWindow.h"

namespace {

// The phases' assertion and log line name them as the program's log always
// has; log readers and the start-up checks look for these names.
const char* const PRE_LOADER = "Global::initPreLoader";
const char* const POST_LOADER = "Global::initPostLoader";

template <class T>
void deleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}

// The services record deletes, in its shut-down, the menu screens built here,
// whose classes it does not know.
void deleteMenuScreens(Global& g) {
  deleteAndClear(g.mainMenu);
  deleteAndClear(g.confirmationScreen);
  deleteAndClear(g.menuBackground);
}
[[maybe_unused]] const bool menuScreensHooked = (Global::deleteMenuScreens = &deleteMenuScreens, true);

}  // namespace

void Startup::initPreLoader(std::unique_ptr<Logger> runLog) {
  Global& g = *global;
  // Class ids are fixed before anything can be created or sent by id.
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->finalize();
  new Kez(std::move(runLog));
  if (m->bBadClasses) ErrorManager::assertFailed("!m->bBadClasses", PRE_LOADER, KEZ_FILE, __LINE__);
  // Repairs and failed saves of loading the player's files kept while no
  // log was open: none when the run's log was, as the program opens it first.
  g.configuration.repairs.logPending();
  g.profiles.repairs.logPending();
  SaveReport::logPending();
  if (!kez->debugOff)
    for (int32_t id = 0; id < m->getCount(); ++id)
      Console::print(kez->console, "%d: %s", int(id), m->getClass(id)->name.c_str());
  g.language = new Language();
  g.root = new KezBase();
  if (PlatformWindow* w = PlatformWindow::instance()) w->show();
  kez->fileManager->useWad(Global::getWadName());
  Loader::registerTexture("progressBar", new Texture("system/progressbar.tga", TEXTURE_ALLOW_HALVING, D3DX_SF_UNKNOWN));
  Loader::registerTexture("mousePointer", new Texture("system/mousepointer.tga", 0, D3DX_SF_UNKNOWN));
  g.contextManager = new ContextManager();
  g.contextManager->push(new Loader());
}

void Startup::initPostLoader() {
  Global& g = *global;
  g.menuBackground = new ContextMenuBackground();
  g.menuForeground = new Context();
  buildOptionPages();
  g.profiles.onCurrentProfileChanged();
  g.mainMenu = new ContextMainMenu();
  g.confirmationScreen = new ContextConfirm();
  // The last one pushed runs first.
  ContextManager* screens = g.contextManager;
  screens->push(g.mainMenu);
  // A damaged profiles file or record, kept aside while loading, is told of
  // once, after the story and before the main menu asks for anything.
  std::string damaged = g.profiles.repairs.takePlayerMessage();
  const std::string record = g.configuration.repairs.takePlayerMessage();
  if (!record.empty()) damaged += (damaged.empty() ? "" : "||") + record;
  if (!damaged.empty()) screens->push(newContextDialog("", damaged));
  screens->push(new ContextIntroStory());
  screens->push(new ContextIntro());
  if (crashReportExists()) screens->push(new ContextErrorReport());
  screens->push(new ContextAutoConfigure());
  if (kez->logger)
    kez->logger->log("%s(): %s", POST_LOADER,
                     Kez::format("Global initialization complete at t=%.3lf sec.", kez->timeKeeper->getTime()).c_str());
}

bool Startup::isScreenStackEmpty() { return global && global->contextManager && global->contextManager->bEmpty; }

// ---- what the engine's screens read of the application ----

Context* getConfirmationScreen() { return global ? global->confirmationScreen : nullptr; }
KezBase* createMousePointer() {
  // Screen stacks built without the start-up textures (tests of the screen
  // framework alone) have no pointer.
  if (!global || !kez || !kez->resourceManager || !kez->resourceManager->find("mousePointer", false)) return nullptr;
  return new MousePointer();
}
