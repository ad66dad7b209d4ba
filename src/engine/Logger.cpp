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
}  // namespace

int Logger::openLogDescriptor() { return g_logDescriptor.load(); }

Logger::Logger() {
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

Logger::~Logger() { closeFile(); }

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
  uint32_t now = SystemNames::getTickCount();
  std::string line;
  if (lastTick != 0 && now != lastTick) line = "+" + std::to_string(uint32_t(now - lastTick));
  line += '\t';
  line += message;
  line += '\n';
  // The log is a text-mode file: every line break is stored as CR LF (but
  // not on stderr, which is not a log file).
  std::string out;
  out.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\n' && file != stderr) out += '\r';
    out += c;
  }
  std::fwrite(out.data(), 1, out.size(), file);
  std::fflush(file);
  lastTick = now;
}

void Logger::closeAndCopy() {
  closeFile();
  Folders::copyFile(path, getCrashLogPath());
}
