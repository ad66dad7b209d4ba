#include "app/CMainFrame.h"

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "engine/Kez.h"
#include "engine/KezInput.h"
#include "engine/Logger.h"
#include "game/core/Global.h"
#include "game/records/SaveReport.h"
#include "platform/PlatformMessageBox.h"

extern char** environ;

std::unique_ptr<CMainFrame> CMainFrame::create(const std::string& title, std::string& error) {
  PlatformWindow* w = PlatformWindow::create(title, error);
  if (!w) return nullptr;
  return std::unique_ptr<CMainFrame>(new CMainFrame(w));
}

CMainFrame::~CMainFrame() { delete window_; }

void CMainFrame::pumpMessages() {
  if (closePosted_) {
    closePosted_ = false;
    onClose();
    return;
  }
  window_->pumpEvents(*this);
}

void CMainFrame::onClose() {
  if (window_->isDestroyed()) return;
  std::string page = global ? global->webPage : std::string();
  if (global) {
    delete global;
    global = nullptr;
  }
  // The files are saved last of all: a failure no screen could tell of yet.
  std::string unsaved = SaveReport::takePlayerMessage();
  std::replace(unsaved.begin(), unsaved.end(), '|', '\n');
  if (!unsaved.empty()) PlatformMessageBox::showError("Error", unsaved.c_str());
  if (!page.empty()) openWebPage(page);
  window_->destroy();
}

void CMainFrame::onActivate(bool active) {
  // In a window the game keeps running behind other windows; full-screen focus
  // loss is handled by the engine once its display exists.
  (void)active;
}

void CMainFrame::onLButtonDown(int x, int y) {
  // A click in the window takes the mouse back from the system cursor.
  if (kez && kez->input) kez->input->setMousePosition(true, Vector3(float(x), float(y), 0.0f));
}

void CMainFrame::openWebPage(const std::string& url) {
  // Never through a shell: the page text goes to the opener as one argument.
  pid_t pid;
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  // Not waited for: the browser outlives the game.
  if (error == 0) return;
  // The window is gone and the log closed by now: the address goes to both,
  // so the player can open it by hand.
  std::fprintf(stderr, "qmxdemo: cannot open the web page %s: xdg-open cannot be started (%s); open it by hand.\n",
               url.c_str(), std::strerror(error));
  Logger::logAfterClose("%s(): Cannot open the web page %s: xdg-open cannot be started (%s); open it by hand.",
                        "CMainFrame::openWebPage", url.c_str(), std::strerror(error));
}
