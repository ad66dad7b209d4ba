#pragma once
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "engine/InputScript.h"
#include "engine/Logger.h"
#include "platform/SingleInstance.h"

// The application: refuses a second running copy, handles "-U3stop", owns the
// frame window and turns each pass of the event loop into one engine frame.
class CkezDX8frameworkApp {
 public:
  // The whole life of the process; returns the exit code.
  int run(int argc, char** argv);

  // False to end the process at once (a stop request, or another copy runs).
  bool InitInstance(const std::string& commandLine);
  // True when another copy holds the user data folder's lock (said on
  // stderr); a lock that cannot be taken at all is said too, and the program
  // runs unguarded.
  bool isAlreadyRunning();
  // One idle pass: the first creates Global, every one runs a frame.
  bool OnIdle(long count);
  // The process's exit code: 0, or 1 for a "-U3stop" that did not close a copy.
  int ExitInstance();

 private:
  static std::string lockFilePath();
  // "-U3stop": asks the running copy of this user data folder to close. False
  // (said on stderr, with why) when none runs, it cannot be shown to be that
  // copy or be asked (nothing is signalled then), or it has not closed by
  // the end of the wait.
  static bool stopRunningCopy();
  static std::string pidText(long pid);
  // A line of this class's `method` in the run's log while it is still ours.
  void logBeforeEngine(const char* method, const std::string& message);

  SingleInstance instance_;
  // This copy holds its user data folder's lock (it may run without).
  bool folderLocked_ = false;
  // The run's log, from the lock (or the start's going on without one) until
  // the first frame hands it to the engine.
  std::unique_ptr<Logger> runLog_;
  std::unique_ptr<CMainFrame> mainFrame_;
  // The script named by QMXDEMO_INPUT_SCRIPT, played from the first frame on.
  std::unique_ptr<InputScript> inputScript_;
  int exitCode_ = 0;
};
