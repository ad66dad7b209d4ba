#include "app/CkezDX8frameworkApp.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Logger.h"
#include "game/core/Global.h"
#include "game/records/UserData.h"
#include "game/startup/Startup.h"
#include "platform/PlatformMessageBox.h"
#include "platform/PlatformWindow.h"
#include "platform/ProcessStart.h"

std::string CkezDX8frameworkApp::lockFilePath() { return getUserDataPath(true) + getAppName() + ".lock"; }

int CkezDX8frameworkApp::run(int argc, char** argv) {
  // Before anything is opened or written: the log's last resort is stderr,
  // which must be neither one of the program's own files nor a way to end it.
  ProcessStart::openClosedStandardDescriptors();
  ProcessStart::failWritesInsteadOfSignals();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  if (!InitInstance(commandLine)) return ExitInstance();
  while (!mainFrame_->isDestroyed()) {
    mainFrame_->pumpMessages();
    if (mainFrame_->isDestroyed()) break;
    OnIdle(0);
  }
  return ExitInstance();
}

bool CkezDX8frameworkApp::InitInstance(const std::string& commandLine) {
  if (commandLine.find("-U3stop") != std::string::npos) {
    exitCode_ = stopRunningCopy() ? 0 : 1;
    return false;
  }
  // An unusable user data folder is said at once, before the lock that lives in it.
  getUserDataProblem();
  // From before the lock is taken: once the lock file names this copy,
  // -U3stop may ask it to close, and the request (or Ctrl+C, or a closed
  // terminal) must find the handler that closes it cleanly, not end it by
  // the signal's default.
  PlatformWindow::installStopSignal();
  if (isAlreadyRunning()) return false;
  // The run's log from the moment this copy has settled on its folder (it
  // holds the folder's lock, or runs without one where the lock cannot be
  // taken): a copy asked to close before its first frame, or one that
  // cannot open its display, leaves a log of its own, not an earlier run's.
  // Lines and fatal errors before the engine go there; the first frame
  // hands it to the engine.
  runLog_ = Logger::openRun();
  if (folderLocked_) {
    // No other copy writes in this folder, but one with a folder of its
    // own may be saving beside a file that links of both folders name:
    // only what no running program holds is taken away.
    for (const std::string& line : removeInterruptedWriteLeftovers()) logBeforeEngine("InitInstance", line);
  }
  std::string error;
  mainFrame_ = CMainFrame::create(getAppName(), error);
  if (!mainFrame_) {
    const std::string message = "Error: Could not open the display: " + error;
    logBeforeEngine("InitInstance", message);
    PlatformMessageBox::showError("Error", message.c_str());
    ::_exit(ErrorManager::EXIT_CODE & 0xFF);
  }
  return true;
}

void CkezDX8frameworkApp::logBeforeEngine(const char* method, const std::string& message) {
  runLog_->log("CkezDX8frameworkApp::%s(): %s", method, message.c_str());
}

bool CkezDX8frameworkApp::isAlreadyRunning() {
  std::string lockPath = lockFilePath(), reason;
  long pid = 0;
  switch (instance_.acquire(lockPath, pid, reason)) {
    case SingleInstance::Lock::TAKEN:
      folderLocked_ = true;
      return false;
    case SingleInstance::Lock::HELD:
      std::fprintf(stderr, "qmxdemo: already running for the user data folder %s (%s); this copy ends.\n",
                   getUserDataPath(true).c_str(), pidText(pid).c_str());
      return true;
    case SingleInstance::Lock::UNAVAILABLE:
      break;
  }
  std::fprintf(stderr, "qmxdemo: cannot lock %s: %s; running without the one-copy guard.\n", lockPath.c_str(),
               reason.c_str());
  return false;
}

bool CkezDX8frameworkApp::stopRunningCopy() {
  // The signal is handled between frames: a copy still loading at its
  // start may finish a frame of seconds first, on a busy machine (measured:
  // up to 2.4 s in the sanitizer build beside other work). Only a copy that
  // has not closed by the end of this wait counts as still running.
  constexpr int STOP_WAIT_MS = 10000;
  std::string reason;
  long pid = 0;
  const std::string folder = getUserDataPath(true);
  switch (SingleInstance::requestStop(lockFilePath(), STOP_WAIT_MS, pid, reason)) {
    case SingleInstance::Stop::REQUESTED:
      return true;
    case SingleInstance::Stop::NOT_RUNNING:
      std::fprintf(stderr, "qmxdemo -U3stop: no copy is running for the user data folder %s.\n", folder.c_str());
      return false;
    case SingleInstance::Stop::STILL_RUNNING:
      std::fprintf(stderr,
                   "qmxdemo -U3stop: the copy running for the user data folder %s (%s) was asked to close but "
                   "still runs after %d ms.\n",
                   folder.c_str(), pidText(pid).c_str(), STOP_WAIT_MS);
      return false;
    case SingleInstance::Stop::FAILED:
      break;
  }
  std::fprintf(stderr,
               "qmxdemo -U3stop: cannot stop the copy running for the user data folder %s (%s): %s; no signal was "
               "sent.\n",
               folder.c_str(), pidText(pid).c_str(), reason.c_str());
  return false;
}

std::string CkezDX8frameworkApp::pidText(long pid) { return pid > 0 ? "pid " + std::to_string(pid) : "pid unknown"; }

bool CkezDX8frameworkApp::OnIdle(long) {
  if (!global) {
    global = new Global();
    Startup::initPreLoader(std::move(runLog_));
    KEZ_LOG("Entering game loop.");
    if (const char* script = std::getenv("QMXDEMO_INPUT_SCRIPT"); script && *script)
      inputScript_ = InputScript::fromFile(script);
  }
  try {
    kez->runFrame(global->contextManager);
    // The script's input for the next frame, drained with the window's events
    // before it; frames without focus do not count.
    if (inputScript_ && inputScript_->playing() && kez->hasFocus) inputScript_->step();
    if (Startup::isScreenStackEmpty()) mainFrame_->postClose();
  } catch (const std::exception& e) {
    std::string text = std::string(e.what()).substr(0, 1023);
    ErrorManager::fail(KEZ_METHOD, KEZ_FILE, __LINE__, Kez::format("Unhandled exception: %s", text.c_str()));
  }
  return true;
}

int CkezDX8frameworkApp::ExitInstance() {
  mainFrame_.reset();
  // Still ours when the copy closed before its first frame started the engine.
  if (runLog_) {
    logBeforeEngine("ExitInstance", "Closed before the first frame.");
    runLog_.reset();
  }
  return exitCode_;
}
