#pragma once
#include <string>
#include <utility>
#include <vector>

// Notes on what a reader of the player's files repaired. The files are read
// when the application object is built, before the engine's log exists, so a
// note is logged at once when it can be and otherwise kept until
// logPending() is called once the log is up.
class RepairLog {
 public:
  // `method` and `file` start every line: "%s(): %s: %s".
  RepairLog(const char* method, std::string file) : method(method), file(std::move(file)) {}

  void note(const std::string& text);
  void logPending();
  // The notes not logged yet, handed over and forgotten.
  std::vector<std::string> takePending() { return std::exchange(pending, {}); }

 private:
  const char* method;
  std::string file;
  std::vector<std::string> pending;
};
