#pragma once
#include <string>

#include "engine/ClassInfo.h"
#include "engine/KezMethod.h"

// The one exit for internal errors: logs the message, shows it, copies the log to
// the crash log (and, once the display exists, saves the crash screenshot) and
// ends the process with exit code -1 without running destructors.
class ErrorManager : public RuntimeObject {
  KEZ_DECLARE_CLASS(ErrorManager)

 public:
  // Also takes over the crash signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
  // SIGILL): one arriving takes the file steps of the fatal path that are safe
  // in a signal handler (the log lines "Unhandled exception: signal N (NAME)."
  // and "Forced exit.", the log copied to the crash log; when the log file no
  // longer takes lines, the crash log is what it took, then those two) and
  // ends the process. The destructor gives the signals back.
  ErrorManager();
  virtual ~ErrorManager();

  // Never returns. Usable before the engine exists: the message then goes
  // to the run's log, with "Forced exit." and the crash log, when that log
  // is open (kezLogger), and is only shown when it is not. A fatal error
  // raised while one is being handled ends the process at once with the
  // same exit code.
  [[noreturn]] static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The two report forms every caller uses.
  [[noreturn]] static void fail(const std::string& method, const char* file, int line, const std::string& message);
  [[noreturn]] static void assertFailed(const char* statement, const std::string& method, const char* file, int line);
  // A call of a device or library that failed: `error` names its result code
  // and the report quotes the statement that made the call.
  [[noreturn]] static void callFailed(const std::string& error, const char* statement, const std::string& method,
                                      const char* file, int line);

  // A result code as text: "S_OK" for success codes, else "%s (0x%08x)".
  static std::string hresultToString(long hr);

  static constexpr int EXIT_CODE = -1;
};

// Internal error with a message already formatted.
#define KEZ_ERROR(message) ::ErrorManager::fail(KEZ_METHOD, KEZ_FILE, __LINE__, (message))
// Failed call: the result's name and the call's statement are part of the report.
#define KEZ_CALL_FAILED(error, statement) ::ErrorManager::callFailed((error), (statement), KEZ_METHOD, KEZ_FILE, __LINE__)
// Assertion: the statement's text is part of the report.
#define KEZ_ASSERT(cond)                                                          \
  do {                                                                            \
    if (!(cond)) ::ErrorManager::assertFailed(#cond, KEZ_METHOD, KEZ_FILE, __LINE__); \
  } while (0)
