#pragma once
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "engine/InputScript.h"
#include "platform/SingleInstance.h"

// The application: refuses a second running copy, handles "-U3stop", owns the
// frame window and turns each pass of the event loop into one engine frame.
class CkezDX8frameworkApp {
 public:
  // The whole life of the process; returns the exit code.
  int run(int argc, char** argv);

  // False to end the process at once (a stop request, or another copy runs).
  bool InitInstance(const std::string& commandLine);
  bool isAlreadyRunning();
  // One idle pass: the first creates Global, every one runs a frame.
  bool OnIdle(long count);
  int ExitInstance();

 private:
  static std::string lockFilePath();

  SingleInstance instance_;
  std::unique_ptr<CMainFrame> mainFrame_;
  // The script named by QMXDEMO_INPUT_SCRIPT, played from the first frame on.
  std::unique_ptr<InputScript> inputScript_;
};
