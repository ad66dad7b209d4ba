#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "engine/ClassInfo.h"

// The run's log file: created anew each run in the log folder, one line per
// event, each line flushed at once and carrying the milliseconds since the line
// before ("+%lu\t%s"). On a fatal error it is closed and copied to the crash log.
// When the file cannot be created, or a line can no longer be written to it
// whole (a full disk, an I/O error, the file-size limit), the lines from then
// on go to stderr, said there first, once; a line stderr cannot take is lost.
// The crash log of a file that stopped taking lines is what it took, then the
// last of the lines that went to stderr, the fatal error's among them.
class Logger : public RuntimeObject {
  KEZ_DECLARE_CLASS(Logger)

 public:
  Logger();
  virtual ~Logger();

  // Opens the run's log: the log of this run of the program, opened once the
  // copy's start has settled on its user data folder (it holds the folder's
  // lock, or runs without one where the lock cannot be taken), before the
  // engine exists, and handed to the engine when it starts. Until it is
  // deleted it is `Logger::run()`, where lines logged before the engine go.
  static std::unique_ptr<Logger> openRun();
  // The run's log while it exists (whoever owns it), else null.
  static Logger* run();

  // Formats and writes one line; does nothing once the file is closed.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Closes the file and copies it over the crash log; later lines are dropped.
  // When the file had stopped taking lines, the crash log is its whole lines,
  // then the last lines that went to stderr (at most 64 KiB of them), so it
  // still ends with the lines that came just before.
  void closeAndCopy();
  // A line that comes after the engine ended and closed the run's log (the
  // player's files are saved last of all) is added to the end of that file.
  // It goes to stderr when the log had gone there, or when the file can no
  // longer take it whole (said once, as for `log`). False, writing nothing,
  // when no log was closed that way in this run.
  static bool logAfterClose(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Forgets the log closed at the end of an engine, as a new run starts
  // without one (tests run many in one process).
  static void forgetClosedLog();

  // A calendar time as local time through strftime (128 characters at most);
  // empty when either step fails.
  static std::string formatTime(std::time_t time, const char* format);
  static std::string getLogFileName();
  static std::string getLogFilePath();

  // The descriptor of the open log file, or -1 (no file, or only stderr).
  // Read by the crash-signal handler, which may not touch the FILE object.
  static int openLogDescriptor();
  // -1, or, once the run's log file stopped taking lines (they go to stderr),
  // the bytes of the whole lines it holds. Read by the crash-signal handler,
  // which then copies those to the crash log and adds its own lines.
  static long stoppedLogBytes();

  const std::string& getPath() const { return path; }
  bool isOpen() const { return file != nullptr; }

 private:
  void writeLine(const char* message);
  void closeFile();
  // From the line that could not be written on: the file is closed and the
  // lines go to stderr, after one line there that names the file and `error`.
  void moveToStderr(int error);
  // Keeps a line that went to stderr after the move for the crash log, with
  // the last of the ones before it.
  void keepForCrashLog(const std::string& line);

  std::string path;
  std::FILE* file = nullptr;
  uint32_t lastTick = 0;
  // The bytes of the whole lines the file took.
  size_t wholeBytes = 0;
  // The file took lines, then stopped: they go to stderr, and the last of
  // them are kept in `stderrTail` (as the file would hold them) for the crash log.
  bool stopped = false;
  std::string stderrTail;
};
