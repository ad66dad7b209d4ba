#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Context.h"

class HTTPfile;
class KezBase;
class MenuButton;
class MessageViewer;

// "Error Reporting", shown at the start after a run that ended in a fatal
// error: Next posts the game's name and version and every crash file there
// is (log, screenshot, network recording) to the web server's
// "/qmx/crashreport.php". While the network wizard has not been completed,
// Next waits and a "Network Wizard..." button opens it. However the page is
// left, the crash files are deleted, so each crash is offered once. Escape
// does not close it.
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

  ContextErrorReport();
  // Deletes the request (a running one finishes on its worker), then the
  // three crash files; a missing one is no error.
  ~ContextErrorReport() override;

  // Next waits for a completed network wizard; once it is, the wizard's
  // button is disabled.
  void onEnter(bool firstEnter) override;
  void tickContents(double time, double dt) override;

  // What the report sends besides the game's name and version: the form
  // fields of the crash files that exist and are small enough (their bytes
  // in `contents`, which must outlive `fields`' use), the lines that tell
  // about files left out, and the bytes attached.
  struct Attachments {
    std::vector<std::vector<uint8_t>> contents;
    std::vector<std::string> skippedLines;
    int64_t totalBytes = 0;
  };
  static void attachCrashFiles(KezBase& fields, Attachments& out);

  MessageViewer* statusViewer = nullptr;
  HTTPfile* upload = nullptr;
  MenuButton* nextButton = nullptr;
  // Null when the wizard had been completed when the page was built.
  MenuButton* wizardButton = nullptr;

 private:
  void startUpload();
};
