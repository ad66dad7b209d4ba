#include "engine/ErrorManager.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Logger.h"
#include "platform/Folders.h"
#include "platform/PlatformMessageBox.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(ErrorManager, "ErrorManager", ErrorManager);

namespace {
std::atomic<bool> g_inError{false};

[[noreturn]] void endProcess() {
  std::fflush(nullptr);
  ::_exit(ErrorManager::EXIT_CODE & 0xFF);
}

// ---- crash signals ----
// Everything the handler needs is prepared beforehand: it may only call
// async-signal-safe functions (open, read, write, close, _exit).

struct CrashSignal {
  int number;
  const char* name;
};
constexpr CrashSignal CRASH_SIGNALS[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}};
constexpr size_t CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];

char g_logPath[4096];
char g_crashLogPath[4096];
struct sigaction g_previous[CRASH_SIGNAL_COUNT];
bool g_installed = false;
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char g_signalStack[256 * 1024];

bool writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

// Appends `text` to the buffer at `at`, never past `size` - 1.
size_t append(char* buffer, size_t size, size_t at, const char* text) {
  while (*text && at + 1 < size) buffer[at++] = *text++;
  buffer[at] = 0;
  return at;
}

size_t appendNumber(char* buffer, size_t size, size_t at, int value) {
  char digits[16];
  int n = 0;
  unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v && n < 15);
  if (value < 0) digits[n++] = '-';
  char text[17];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  return append(buffer, size, at, text);
}

void onCrashSignal(int number, siginfo_t* info, void* context) {
  size_t index = 0;
  while (index < CRASH_SIGNAL_COUNT && CRASH_SIGNALS[index].number != number) ++index;
  if (g_inError.exchange(true)) ::_exit(ErrorManager::EXIT_CODE & 0xFF);

  // The log's own line form ("\t%s(): %s", CR LF), without the time since
  // the line before.
  char line[256];
  size_t at = append(line, sizeof line, 0, "\tErrorManager::error(): Unhandled exception: signal ");
  at = appendNumber(line, sizeof line, at, number);
  at = append(line, sizeof line, at, " (");
  at = append(line, sizeof line, at, index < CRASH_SIGNAL_COUNT ? CRASH_SIGNALS[index].name : "?");
  at = append(line, sizeof line, at, ").\r\n");
  const size_t signalLineEnd = at;
  at = append(line, sizeof line, at, "\tErrorManager::error(): Forced exit.\r\n");
  const int fd = Logger::openLogDescriptor();
  const long stoppedAt = Logger::stoppedLogBytes();
  const bool logged = fd >= 0 && writeAll(fd, line, at);
  // Where the log's lines go once its file cannot take them.
  if (!logged) writeAll(2, line + 1, signalLineEnd - 1);
  // The crash log: the log file with these lines, or, when it did not take
  // them (it had stopped taking lines, or fails now), what it took and then
  // these lines.
  if (g_logPath[0] && g_crashLogPath[0]) {
    if (logged)
      Folders::copyFile(g_logPath, g_crashLogPath);
    else if (fd >= 0 || stoppedAt >= 0)
      Folders::copyFile(g_logPath, g_crashLogPath, stoppedAt, line, at);
  }

  // A handler that was there before (a sanitizer's) gets the signal next, so
  // its report is not lost; otherwise the process ends as the fatal path does.
  if (index < CRASH_SIGNAL_COUNT) {
    const struct sigaction& before = g_previous[index];
    if (before.sa_flags & SA_SIGINFO) {
      if (before.sa_sigaction) before.sa_sigaction(number, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
      before.sa_handler(number);
    }
  }
  ::_exit(ErrorManager::EXIT_CODE & 0xFF);
}

void copyPath(char* out, size_t size, const std::string& path) {
  if (path.size() >= size) {
    out[0] = 0;
    return;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
}

void installCrashSignals() {
  copyPath(g_logPath, sizeof g_logPath, kezLogger() ? kezLogger()->getPath() : std::string());
  copyPath(g_crashLogPath, sizeof g_crashLogPath, getCrashLogPath());
  if (g_installed) return;
  stack_t stack{};
  stack.ss_sp = g_signalStack;
  stack.ss_size = sizeof g_signalStack;
  ::sigaltstack(&stack, nullptr);
  for (size_t i = 0; i < CRASH_SIGNAL_COUNT; ++i) {
    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(CRASH_SIGNALS[i].number, &action, &g_previous[i]);
  }
  g_installed = true;
}

void restoreCrashSignals() {
  if (!g_installed) return;
  for (size_t i = 0; i < CRASH_SIGNAL_COUNT; ++i) ::sigaction(CRASH_SIGNALS[i].number, &g_previous[i], nullptr);
  g_installed = false;
}
}  // namespace

ErrorManager::ErrorManager() {
  KEZ_LOG("Starting...");
  installCrashSignals();
  KEZ_LOG("Started.");
}

ErrorManager::~ErrorManager() { restoreCrashSignals(); }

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
  Logger* logger = kezLogger();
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
  callFailed("Assertion failed.", statement, method, file, line);
}

void ErrorManager::callFailed(const std::string& error, const char* statement, const std::string& method,
                              const char* file, int line) {
  ErrorManager::error("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", error.c_str(), statement,
                      method.c_str(), file, line);
}

std::string ErrorManager::hresultToString(long hr) {
  if (hr >= 0) return "S_OK";
  return Kez::format("%s (0x%08x)", "E_FAIL", unsigned(hr));
}
