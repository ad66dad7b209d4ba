#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/ClassInfo.h"

// The run's log file: created anew each run in the log folder, one line per
// event, each line flushed at once and carrying the milliseconds since the line
// before ("+%lu\t%s"). On a fatal error it is closed and copied to the crash log.
// When the file cannot be created the lines go to stderr, said there first.
class Logger : public RuntimeObject {
  KEZ_DECLARE_CLASS(Logger)

 public:
  Logger();
  virtual ~Logger();

  // Formats and writes one line; does nothing once the file is closed.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Closes the file and copies it over the crash log; later lines are dropped.
  void closeAndCopy();
  // A line that comes after the engine ended and closed the run's log (the
  // player's files are saved last of all) is added to the end of that file.
  // False, writing nothing, when no log file was closed that way in this run
  // or it cannot be written.
  static bool logAfterClose(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // A calendar time as local time through strftime (128 characters at most);
  // empty when either step fails.
  static std::string formatTime(std::time_t time, const char* format);
  static std::string getLogFileName();
  static std::string getLogFilePath();

  // The descriptor of the open log file, or -1 (no file, or only stderr).
  // Read by the crash-signal handler, which may not touch the FILE object.
  static int openLogDescriptor();

  const std::string& getPath() const { return path; }
  bool isOpen() const { return file != nullptr; }

 private:
  void writeLine(const char* message);
  void closeFile();

  std::string path;
  std::FILE* file = nullptr;
  uint32_t lastTick = 0;
};
