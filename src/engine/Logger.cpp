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
// -1, or, once the run's log file stopped taking lines, the bytes of the
// whole lines it took.
std::atomic<long> g_stoppedLogBytes{-1};
// The most the crash log keeps of the lines that went to stderr after the log
// file stopped taking them: those before the fatal error are context only.
constexpr size_t STDERR_TAIL_BYTES = 64 * 1024;
Logger* g_run = nullptr;
// Where a line goes that comes after the run's log was deleted at the end of
// the engine (see logAfterClose): the end of that file, continuing the time
// of its last line, or stderr when the log had gone there.
std::string g_closedLogPath;
uint32_t g_closedLogTick = 0;
bool g_closedLogOnStderr = false;

// The time column and the message: the milliseconds since the line before
// (none on the first, nor on one in the same tick), a tab, the message.
std::string timedMessage(uint32_t& lastTick, const char* message) {
  const uint32_t now = SystemNames::getTickCount();
  std::string text;
  if (lastTick != 0 && now != lastTick) text = "+" + std::to_string(uint32_t(now - lastTick));
  text += '\t';
  text += message;
  lastTick = now;
  return text;
}

// `text` as a line of the log file, every line end CR LF, or of stderr,
// which is not one (LF).
std::string asLine(const std::string& text, bool toFile) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text + '\n') {
    if (c == '\n' && toFile) out += '\r';
    out += c;
  }
  return out;
}

// Writes `bytes` to `file` and flushes them: 0 once they are all written,
// else the error (EIO for a short write that gave none).
int writeWhole(std::FILE* file, const std::string& bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
    return errno != 0 ? errno : EIO;
  return 0;
}

void writeToStderr(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Said once a run, when the log file stops taking lines.
void sayTheLogGoesToStderr(const std::string& path, int error) {
  std::fprintf(stderr, "qmxdemo: cannot write the log file %s any more (%s); the rest of the log goes to stderr.\n",
               path.c_str(), std::strerror(error));
}
}  // namespace

int Logger::openLogDescriptor() { return g_logDescriptor.load(); }

long Logger::stoppedLogBytes() { return g_stoppedLogBytes.load(); }

void Logger::forgetClosedLog() {
  g_closedLogPath.clear();
  g_closedLogOnStderr = false;
}

Logger::Logger() {
  forgetClosedLog();
  g_stoppedLogBytes = -1;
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

std::unique_ptr<Logger> Logger::openRun() {
  auto log = std::make_unique<Logger>();
  g_run = log.get();
  return log;
}

Logger* Logger::run() { return g_run; }

Logger::~Logger() {
  if (g_run == this) g_run = nullptr;
  if (file) {
    g_closedLogOnStderr = file == stderr;
    g_closedLogPath = g_closedLogOnStderr ? std::string() : path;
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
  const std::string text = timedMessage(lastTick, message);
  if (file != stderr) {
    const std::string line = asLine(text, true);
    const int error = writeWhole(file, line);
    if (error == 0) {
      wholeBytes += line.size();
      return;
    }
    moveToStderr(error);
  }
  // The line that did not fit in the file too, whole: part of it may be there.
  writeToStderr(asLine(text, false));
  if (stopped) keepForCrashLog(asLine(text, true));
}

void Logger::moveToStderr(int error) {
  sayTheLogGoesToStderr(path, error);
  closeFile();
  file = stderr;
  stopped = true;
  g_stoppedLogBytes = long(wholeBytes);
}

void Logger::keepForCrashLog(const std::string& line) {
  stderrTail += line;
  if (stderrTail.size() <= STDERR_TAIL_BYTES) return;
  const size_t cut = stderrTail.find('\n', stderrTail.size() - STDERR_TAIL_BYTES);
  stderrTail.erase(0, cut == std::string::npos ? stderrTail.size() : cut + 1);
}

bool Logger::logAfterClose(const char* format, ...) {
  if (g_closedLogPath.empty() && !g_closedLogOnStderr) return false;
  va_list ap;
  va_start(ap, format);
  std::string message = Kez::vformat(format, ap);
  va_end(ap);
  const std::string text = timedMessage(g_closedLogTick, message.c_str());
  if (!g_closedLogOnStderr) {
    std::FILE* closed = std::fopen(g_closedLogPath.c_str(), "abe");
    int error = closed ? writeWhole(closed, asLine(text, true)) : errno;
    if (closed && std::fclose(closed) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return true;
    sayTheLogGoesToStderr(g_closedLogPath, error);
    g_closedLogPath.clear();
    g_closedLogOnStderr = true;
  }
  writeToStderr(asLine(text, false));
  return true;
}

void Logger::closeAndCopy() {
  closeFile();
  // A file that stopped taking lines gives its whole lines only (part of the
  // one it failed on may follow them there: that line is in the tail whole),
  // then come those that went to stderr instead.
  Folders::copyFile(path.c_str(), getCrashLogPath().c_str(), stopped ? long(wholeBytes) : -1, stderrTail.data(),
                    stderrTail.size());
}
