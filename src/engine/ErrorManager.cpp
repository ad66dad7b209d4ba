#include "engine/ErrorManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Logger.h"
#include "platform/PlatformMessageBox.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(ErrorManager, "ErrorManager", ErrorManager);

namespace {
std::atomic<bool> g_inError{false};

[[noreturn]] void endProcess() {
  std::fflush(nullptr);
  ::_exit(ErrorManager::EXIT_CODE & 0xFF);
}
}  // namespace

ErrorManager::ErrorManager() {
  KEZ_LOG("Starting...");
  KEZ_LOG("Started.");
}

void ErrorManager::error(const char* format, ...) {
  if (g_inError.exchange(true)) endProcess();
  if (kez) {
    kez->shuttingDown = 1;
    kez->saveCrashScreenshot(getCrashScreenshotPath());
  }
  va_list ap;
  va_start(ap, format);
  std::string message = Kez::vformat(format, ap);
  va_end(ap);
  Logger* logger = kez ? kez->logger : nullptr;
  if (logger) logger->log("%s(): %s", "ErrorManager::error", message.c_str());
  PlatformMessageBox::showError("Error", message.c_str());
  if (logger) {
    logger->log("%s(): %s", "ErrorManager::error", "Forced exit.");
    logger->closeAndCopy();
  }
  endProcess();
}

void ErrorManager::fail(const std::string& method, const char* file, int line, const std::string& message) {
  error("Error: %s\n Function: %s()\n File: %s\n Line: %d", message.c_str(), method.c_str(), file, line);
}

void ErrorManager::assertFailed(const char* statement, const std::string& method, const char* file, int line) {
  error("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", "Assertion failed.", statement,
        method.c_str(), file, line);
}

std::string ErrorManager::hresultToString(long hr) {
  if (hr >= 0) return "S_OK";
  return Kez::format("%s (0x%08x)", "E_FAIL", unsigned(hr));
}
