#include "game/widgets/MenuButtonWebLink.h"

#include "engine/ContextManager.h"
#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"

void MenuButtonWebLink::onClick() {
  MenuButton::onClick();
  std::string page = url;
  bool local = page.find("://") == std::string::npos;
  std::string path = page.rfind("file://", 0) == 0 ? page.substr(7) : page;
  if ((local || path != page) && !path.empty() && !FileManager::fileExistsOnDisk(path)) {
    KEZ_LOG("The page '%s' does not exist; it is not opened.", path.c_str());
    page.clear();
  }
  global->webPage = page;
  global->contextManager->bEmpty = 1;
}
