#include "game/frontend/ContextErrorReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ContextManager.h"
#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/frontend/ContextNetManager.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/UploadField.h"
#include "game/frontend/WizardPages.h"
#include "game/frontend/FrontendCommon.h"
#include "platform/PlatformFile.h"

namespace {

constexpr int32_t TEXT_DONE_PLAIN = 7;   // "Done"
constexpr int32_t ERROR_REPORT_TEXT_TITLE = 227;
constexpr int32_t ERROR_REPORT_TEXT_INTRO = 228;       // three lines
constexpr int32_t TEXT_RUN_WIZARD = 231;  // two lines
constexpr int32_t TEXT_UPLOADING = 233;
constexpr int32_t ERROR_REPORT_TEXT_PLEASE_WAIT = 234;

// The part of a path after its last "/".
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a crash file on disk can go with the report: it opens for reading
// and is not above the limit. Its bytes are read only when Next sends them.
bool fitsTheReport(const std::string& path) {
  PlatformFile in;
  if (!in.open(path, PlatformFile::READ)) return false;
  const int64_t size = in.length();
  return size >= 0 && uint64_t(size) <= ContextErrorReport::MAX_ATTACHED_FILE;
}

}  // namespace

const char* ContextErrorReport::fieldName(CrashFile file) {
  switch (file) {
    case CRASH_LOG: return "crashLog";
    case CRASH_SCREENSHOT: return "crashScreenshot";
    default: return "crashNetTraffic";
  }
}

std::string ContextErrorReport::crashFilePath(CrashFile file) {
  switch (file) {
    case CRASH_LOG: return getCrashLogPath();
    case CRASH_SCREENSHOT: return getCrashScreenshotPath();
    default: return ContextNetManager::getPlaybackFileName();
  }
}

ContextErrorReport::ContextErrorReport() {
  setUpWizardPage(this);
  bEscapable = 0;
  addPageTitle(this, menuText(ERROR_REPORT_TEXT_TITLE));
  statusViewer = addStatusLines(this);
  addCancelButton(this);
  nextButton = addNextButton(this, TEXT_NEXT);
  for (int32_t id = ERROR_REPORT_TEXT_INTRO; id < ERROR_REPORT_TEXT_INTRO + 3; ++id) statusViewer->addMessage(menuText(id));
  bool unfit[CRASH_FILE_COUNT] = {};
  for (int f = 0; f < CRASH_FILE_COUNT; ++f) {
    const std::string path = crashFilePath(CrashFile(f));
    if (!FileManager::fileExistsOnDisk(path)) continue;
    unfit[f] = !fitsTheReport(path);
    if (!unfit[f]) nothingToSend = false;
  }
  // With nothing to send the wizard is not needed, and the page only waits
  // to be read: its right button is Finish from the start.
  if (!global->configuration.networkConfigured && !nothingToSend) {
    statusViewer->addMessage("");
    statusViewer->addMessage(menuText(TEXT_RUN_WIZARD));
    statusViewer->addMessage(menuText(TEXT_RUN_WIZARD + 1));
    wizardButton = new MenuButton(0.0f, 50.0f - float(viewHeight() / 2), 0.0f, menuText(TEXT_WIZARD), "");
    append(wizardButton);
  }
  for (int f = 0; f < CRASH_FILE_COUNT; ++f)
    if (unfit[f]) markNotSent(CrashFile(f));
  if (nothingToSend) nextButton->caption = menuText(TEXT_FINISH);
  assignMenuHotkeys(this);
}

ContextErrorReport::~ContextErrorReport() { delete upload; }

void ContextErrorReport::markNotSent(CrashFile file) {
  if (cannotBeSent[file]) return;
  cannotBeSent[file] = true;
  statusViewer->addMessage(Kez::format("%s cannot be read or is larger than 4 MiB; it is not sent.",
                                       baseName(crashFilePath(file)).c_str()));
}

void ContextErrorReport::onEnter(bool firstEnter) {
  Context::onEnter(firstEnter);
  const bool configured = global->configuration.networkConfigured != 0;
  if (!upload) nextButton->disabled = configured || nothingToSend ? 0 : 1;
  if (wizardButton && configured) wizardButton->disabled = 1;
}

void ContextErrorReport::onExit(bool popped) {
  Context::onExit(popped);
  // Another page over this one (the wizard) is no leaving.
  if (!popped) return;
  if (upload && outcome != HTTPfile::SUCCEEDED) {
    KEZ_LOG("The error report %s; the crash files stay for the next start.",
            outcome == HTTPfile::FAILED ? "could not be sent" : "was left while it was being sent");
    return;
  }
  // Cancel before Next, or Finish: every crash file is done with. One that
  // cannot be sent would never be, and would bring the report back at every
  // start.
  for (int f = 0; f < CRASH_FILE_COUNT; ++f) {
    const std::string path = crashFilePath(CrashFile(f));
    if (std::remove(path.c_str()) != 0) {
      if (errno != ENOENT) KEZ_LOG("The crash file %s could not be deleted: %s", path.c_str(), std::strerror(errno));
    } else if (!leftByFinish) {
      KEZ_LOG("The error report was cancelled; %s is deleted.", path.c_str());
    } else if (!attached[f]) {
      KEZ_LOG("%s could not be sent; it is deleted.", path.c_str());
    }
  }
}

void ContextErrorReport::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (wizardButton && wizardButton->wasClicked()) global->contextManager->push(newContextNetWizard());
  if (upload) {
    const int32_t status = showUploadOutcome(statusViewer, nextButton, *upload, TEXT_DONE_PLAIN);
    if (status == HTTPfile::FAILED || status == HTTPfile::SUCCEEDED) outcome = status;
  }
  if (!nextButton->wasClicked()) return;
  if (upload || nothingToSend) {
    leftByFinish = true;
    bFinished = 1;
    return;
  }
  startUpload();
}

void ContextErrorReport::startUpload() {
  nextButton->disabled = 1;
  const Configuration& c = global->configuration;
  KezBase fields;
  fields.append(new UploadField("gameName", "", c.tag, uint32_t(strnlen(c.tag, sizeof c.tag))));
  fields.append(new UploadField("gameVersion", "", c.version, uint32_t(strnlen(c.version, sizeof c.version))));
  // The bytes live until the request has copied them into its body.
  std::vector<std::vector<uint8_t>> contents;
  contents.reserve(CRASH_FILE_COUNT);
  int64_t totalBytes = 0;
  for (int f = 0; f < CRASH_FILE_COUNT; ++f) {
    const std::string path = crashFilePath(CrashFile(f));
    if (!FileManager::fileExistsOnDisk(path)) continue;
    std::vector<uint8_t> bytes;
    if (!PlatformFile::readWholeFile(path, MAX_ATTACHED_FILE, bytes)) {
      markNotSent(CrashFile(f));
      continue;
    }
    totalBytes += int64_t(bytes.size());
    contents.push_back(std::move(bytes));
    const std::vector<uint8_t>& kept = contents.back();
    // Only the file's own name: the folder would tell the server the user's
    // folder names.
    fields.append(new UploadField(fieldName(CrashFile(f)), baseName(path), kept.data(), uint32_t(kept.size())));
    attached[f] = true;
  }
  statusViewer->addMessage(Kez::format(menuText(TEXT_UPLOADING), formatNumberGrouped(totalBytes).c_str()));
  statusViewer->addMessage(menuText(ERROR_REPORT_TEXT_PLEASE_WAIT));
  upload = new HTTPfile(HTTPfile::webServerHost(), UPLOAD_PATH, &fields);
}
