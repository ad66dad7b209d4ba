#include "game/frontend/ContextErrorReport.h"

#include <cstdio>
#include <cstring>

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
  if (!global->configuration.networkConfigured) {
    statusViewer->addMessage("");
    statusViewer->addMessage(menuText(TEXT_RUN_WIZARD));
    statusViewer->addMessage(menuText(TEXT_RUN_WIZARD + 1));
    wizardButton = new MenuButton(0.0f, 50.0f - float(viewHeight() / 2), 0.0f, menuText(TEXT_WIZARD), "");
    append(wizardButton);
  }
  assignMenuHotkeys(this);
}

ContextErrorReport::~ContextErrorReport() {
  delete upload;
  for (int f = 0; f < CRASH_FILE_COUNT; ++f) std::remove(crashFilePath(CrashFile(f)).c_str());
}

void ContextErrorReport::onEnter(bool firstEnter) {
  Context::onEnter(firstEnter);
  const bool configured = global->configuration.networkConfigured != 0;
  if (!upload) nextButton->disabled = configured ? 0 : 1;
  if (wizardButton && configured) wizardButton->disabled = 1;
}

void ContextErrorReport::attachCrashFiles(KezBase& fields, Attachments& out) {
  out.contents.reserve(CRASH_FILE_COUNT);
  for (int f = 0; f < CRASH_FILE_COUNT; ++f) {
    const std::string path = crashFilePath(CrashFile(f));
    if (!FileManager::fileExistsOnDisk(path)) continue;
    // Only the file's own name: the folder would tell the server the user's
    // folder names.
    const std::string name = baseName(path);
    std::vector<uint8_t> bytes;
    if (!PlatformFile::readWholeFile(path, MAX_ATTACHED_FILE, bytes)) {
      out.skippedLines.push_back(Kez::format("%s cannot be read or is larger than 4 MiB; it is not sent.", name.c_str()));
      continue;
    }
    out.totalBytes += int64_t(bytes.size());
    out.contents.push_back(std::move(bytes));
    const std::vector<uint8_t>& kept = out.contents.back();
    fields.append(new UploadField(fieldName(CrashFile(f)), name, kept.data(), uint32_t(kept.size())));
  }
}

void ContextErrorReport::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (wizardButton && wizardButton->wasClicked()) global->contextManager->push(newContextNetWizard());
  if (upload) showUploadOutcome(statusViewer, nextButton, *upload, TEXT_DONE_PLAIN);
  if (!nextButton->wasClicked()) return;
  if (upload) {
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
  Attachments files;
  attachCrashFiles(fields, files);
  for (const std::string& line : files.skippedLines) statusViewer->addMessage(line);
  statusViewer->addMessage(Kez::format(menuText(TEXT_UPLOADING), formatNumberGrouped(files.totalBytes).c_str()));
  statusViewer->addMessage(menuText(ERROR_REPORT_TEXT_PLEASE_WAIT));
  upload = new HTTPfile(HTTPfile::webServerHost(), UPLOAD_PATH, &fields);
}
