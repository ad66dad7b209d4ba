#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"

class HTTPfile;
class MenuButton;
class MessageViewer;

// "Error Reporting", shown at the start after a run that ended in a fatal
// error: Next posts the game's name and version and every crash file there
// is (log, screenshot, network recording) to the web server's
// "/qmx/crashreport.php". While the network wizard has not been completed,
// Next waits and a "Network Wizard..." button opens it. Escape does not
// close it.
//
// The crash files go only when the player leaves the page: Cancel before Next
// or Finish after a sent report deletes them all, one that could not go
// (unreadable, above 4 MiB) too, since it never could. When no file can go,
// the right button is Finish from the start and no wizard is asked for. A
// report that failed or was still being sent keeps them all, and so does a
// program closed while the page waits: the next start offers the report again.
// The log names each file deleted unsent.
class ContextErrorReport : public Context {
 public:
  static constexpr const char* UPLOAD_PATH = "/qmx/crashreport.php";
  // A crash file larger than this is not sent.
  static constexpr uint64_t MAX_ATTACHED_FILE = 4 * 1024 * 1024;

  // The crash files in the order they are sent.
  enum CrashFile { CRASH_LOG, CRASH_SCREENSHOT, CRASH_NET_TRAFFIC, CRASH_FILE_COUNT };
  // The form field of each ("crashLog", "crashScreenshot", "crashNetTraffic").
  static const char* fieldName(CrashFile file);
  // Its path: "crash." + application name + ".log" or ".jpg" in the user
  // data folder (created when missing), ".net" beside the network
  // recordings (the folder is not created).
  static std::string crashFilePath(CrashFile file);

  // Says at once which crash files cannot be sent.
  ContextErrorReport();
  // Deletes the request (a running one finishes on its worker); the crash
  // files stay.
  ~ContextErrorReport() override;

  // Next waits for a completed network wizard; once it is, the wizard's
  // button is disabled.
  void onEnter(bool firstEnter) override;
  // Leaving by Cancel or Finish removes the crash files, unless a report was
  // started and not sent.
  void onExit(bool popped) override;
  void tickContents(double time, double dt) override;

  MessageViewer* statusViewer = nullptr;
  HTTPfile* upload = nullptr;
  MenuButton* nextButton = nullptr;
  // Null when the wizard had been completed when the page was built.
  MenuButton* wizardButton = nullptr;

 private:
  void startUpload();
  // Marks `file` as one that cannot be sent, and says so once.
  void markNotSent(CrashFile file);

  // The outcome the request reported (HTTPfile::Status), NOTHING until then.
  int32_t outcome = 0;
  // The files the request carries.
  bool attached[CRASH_FILE_COUNT] = {};
  // Unreadable or above the limit.
  bool cannotBeSent[CRASH_FILE_COUNT] = {};
  // No crash file can go with a report.
  bool nothingToSend = true;
  // The player pressed Finish (not Cancel).
  bool leftByFinish = false;
};
