#include "engine/Logger.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "platform/Folders.h"
#include "platform/SystemNames.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Logger, "Logger", Logger);

namespace {
std::atomic<int> g_logDescriptor{-1};
// The run's log file once the engine closed it at its end, and the time of
// its last line: later lines are added to it (see logAfterClose).
std::string g_closedLogPath;
uint32_t g_closedLogTick = 0;

// One line as the log file holds it: the milliseconds since the line before
// (none on the first), a tab, the message, and CR LF on a log file (LF on
// stderr, which is not one).
std::string formatLine(uint32_t& lastTick, const char* message, bool toFile) {
  uint32_t now = SystemNames::getTickCount();
  std::string line;
  if (lastTick != 0 && now != lastTick) line = "+" + std::to_string(uint32_t(now - lastTick));
  line += '\t';
  line += message;
  line += '\n';
  lastTick = now;
  std::string out;
  out.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\n' && toFile) out += '\r';
    out += c;
  }
  return out;
}
}  // namespace

int Logger::openLogDescriptor() { return g_logDescriptor.load(); }

Logger::Logger() {
  g_closedLogPath.clear();
  path = getLogFilePath();
  std::string computer = SystemNames::computerName();
  std::string user = SystemNames::userName();
  file = std::fopen(path.c_str(), "wb");
  if (!file) {
    // The program never runs without a log: its lines go to stderr instead.
    std::fprintf(stderr, "qmxdemo: cannot write the log file %s (%s); the log goes to stderr.\n", path.c_str(),
                 std::strerror(errno));
    file = stderr;
  } else {
    g_logDescriptor = fileno(file);
  }
  log("Application: %s version %s", getAppName(), Kez::VERSION);
  log("Patch level: A");
  log("Executing %s->%s->%s", computer.c_str(), user.c_str(), Folders::executablePath().c_str());
  log("Log file: %s", path.c_str());
  log("Log date: %s", formatTime(std::time(nullptr), "%c").c_str());
  std::string problem = getUserDataProblem();
  if (!problem.empty()) log("%s(): %s", "Logger::Logger", problem.c_str());
}

Logger::~Logger() {
  if (file && file != stderr) {
    g_closedLogPath = path;
    g_closedLogTick = lastTick;
  }
  closeFile();
}

void Logger::closeFile() {
  if (file && file != stderr) {
    g_logDescriptor = -1;
    std::fclose(file);
  }
  file = nullptr;
}

std::string Logger::getLogFileName() { return std::string(getAppName()) + ".log"; }

std::string Logger::getLogFilePath() { return getUserDataPathNoCreate() + getLogFileName(); }

std::string Logger::formatTime(std::time_t time, const char* format) {
  struct tm local;
  if (!localtime_r(&time, &local)) return "";
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, format, &local);
  if (n == 0) return "";
  return std::string(buf, n);
}

void Logger::log(const char* format, ...) {
  if (!file) return;
  va_list ap;
  va_start(ap, format);
  std::string message = Kez::vformat(format, ap);
  va_end(ap);
  writeLine(message.c_str());
}

void Logger::writeLine(const char* message) {
  const std::string out = formatLine(lastTick, message, file != stderr);
  std::fwrite(out.data(), 1, out.size(), file);
  std::fflush(file);
}

bool Logger::logAfterClose(const char* format, ...) {
  if (g_closedLogPath.empty()) return false;
  va_list ap;
  va_start(ap, format);
  std::string message = Kez::vformat(format, ap);
  va_end(ap);
  std::FILE* closed = std::fopen(g_closedLogPath.c_str(), "abe");
  if (!closed) return false;
  const std::string out = formatLine(g_closedLogTick, message.c_str(), true);
  bool ok = std::fwrite(out.data(), 1, out.size(), closed) == out.size();
  return std::fclose(closed) == 0 && ok;
}

void Logger::closeAndCopy() {
  closeFile();
  Folders::copyFile(path, getCrashLogPath());
}
