#include "game/core/Global.h"

#include <algorithm>
#include <sys/stat.h>

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "language/Language.h"

Global* global = nullptr;
void (*Global::deleteMenuScreens)(Global&) = nullptr;

namespace {
template <class T>
void deleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}
}  // namespace

Global::Global() {}

Global::~Global() {
  shutdown();
  if (global == this) global = nullptr;
  // Then the members end: the record saves itself last.
}

void Global::saveUserFiles() {
  profiles.save();
  configuration.save();
}

void Global::shutdown() {
  deleteAndClear(server);
  deleteAndClear(pageGameplay);
  deleteAndClear(pageGraphics);
  deleteAndClear(pageSound);
  deleteAndClear(pageControls);
  deleteAndClear(pageControls2);
  deleteAndClear(pageOptions);
  // The menu screens' classes live above this record: the start-up that
  // builds them deletes them.
  if (deleteMenuScreens) deleteMenuScreens(*this);
  deleteAndClear(menuForeground);
  deleteAndClear(netManager);
  if (contextManager) {
    // Screens that the stack deletes when they leave it (the loading screen,
    // the start-up screens) are still its own when the program ends early.
    while (Context* top = contextManager->getTop()) {
      contextManager->remove(top);
      if (top->bDeleteWhenFinished) delete top;
    }
  }
  deleteAndClear(contextManager);
  // A font built but not yet registered is in no tree.
  for (FontQuad*& font : fonts) {
    if (font && !font->parent) delete font;
  }
  deleteAndClear(root);
  for (FontQuad*& font : fonts) font = nullptr;
  deleteAndClear(language);
  delete kez;  // which clears `kez`
}

void Global::applyConfiguration() {
  // The screen modes and output rates the options choose from; a record that
  // holds an index outside them gets the nearest one.
  static constexpr int32_t WIDTHS[] = {320, 640, 800, 1024};
  static constexpr int32_t HEIGHTS[] = {240, 480, 600, 768};
  static constexpr int32_t FREQUENCIES[] = {11025, 22050, 44100};
  const Configuration& c = configuration;
  KezGraphics* g = kez->pKezGraphics;

  kez->saveDefaultLanguage();
  g->bBilinearFilter = c.bilinearFilter;
  g->bUseVSync = c.vSync;
  // Never a period from a rate below one frame per second.
  kez->timer.start(1.0 / double(std::max(c.maxFps, 1)));
  kez->audio->setSampleVolume(float(c.soundVolume) * (1.0f / 24.0f));
  kez->audio->setStreamVolume(float(c.musicVolume) * (1.0f / 24.0f));

  bool restart = g->bFullScreen != c.fullScreen;
  g->bFullScreen = c.fullScreen;
  const int32_t mode = std::clamp(c.screenResolution, 0, 3);
  if (g->screenWidth != WIDTHS[mode] || g->screenHeight != HEIGHTS[mode]) restart = true;
  g->screenWidth = WIDTHS[mode];
  g->screenHeight = HEIGHTS[mode];
  // The output rate takes effect at the next start.
  kez->audio->saveFrequency(FREQUENCIES[std::clamp(c.audioQuality, 0, 2)]);
  kez->input->mouseSensitivity = double(c.sensitivity) * 0.25 + 0.5;

  if (restart) {
    KEZ_LOG("Restarting to apply configuration.");
    kez->objects.forEach(&KezBase::onApplicationFocusLost);
    g->releaseDXobjects();
    g->allocateDXobjects();
    kez->objects.forEach(&KezBase::onApplicationFocusGained);
  } else {
    g->setGlobalRenderState();
  }
}

bool crashReportExists() {
  const std::string path = getCrashLogPath();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  // Something else under the crash log's name (a folder, say) can be neither
  // read nor removed by the report: it is not offered, and named in the log
  // once. The record is written at every exit, so a thing older than the
  // record was already named by an earlier run.
  struct stat record;
  const bool named = ::stat(Configuration::getFilePath().c_str(), &record) == 0 &&
                     (st.st_mtim.tv_sec < record.st_mtim.tv_sec ||
                      (st.st_mtim.tv_sec == record.st_mtim.tv_sec && st.st_mtim.tv_nsec < record.st_mtim.tv_nsec));
  if (!named) KEZ_LOG("The crash log %s is not a file; no error report is offered.", path.c_str());
  return false;
}

std::string formatNumberGrouped(int64_t value) {
  std::string digits = std::to_string(value);
  std::string sign;
  if (digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  const Language* texts = global ? global->language : nullptr;
  const std::string separator =
      texts && texts->currentLanguage >= 0 ? texts->getText(Language::TEXT_THOUSANDS_SEPARATOR) : ",";
  for (size_t at = digits.size(); at > 3;) {
    at -= 3;
    digits.insert(at, separator);
  }
  return sign + digits;
}

// ---- what the engine's screens read of the application ----

KezBase* getHostedServer() { return global ? global->server : nullptr; }
ContextManager* getScreenStack() { return global ? global->contextManager : nullptr; }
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
