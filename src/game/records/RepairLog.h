#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Notes on what a reader of the player's files repaired. The files are read
// when the application object is built, before the engine's log exists, so a
// note is logged at once when it can be and otherwise kept until
// logPending() is called once the log is up.
//
// A file that could not be used as it stood is never written over silently:
// keepDamaged moves it aside and keeps a message for the player, which the
// start-up shows once.
class RepairLog {
 public:
  // `method` and `file` start every line: "%s(): %s: %s".
  RepairLog(const char* method, std::string file) : method(method), file(std::move(file)) {}

  void note(const std::string& text);
  void logPending();
  // The notes not logged yet, handed over and forgotten.
  std::vector<std::string> takePending() { return std::exchange(pending, {}); }
  // Notes made since this log was built, logged or not.
  size_t noteCount() const { return notes; }

  // Moves the damaged file at `path` to `path` + ".damaged" (replacing an
  // earlier one), notes `what` was wrong and where the file went, and keeps
  // the player's message: `lost` (for example "the players") could not be
  // read and were started afresh, naming the kept file. False when the file
  // could not be moved; the message then says that it is left where it is.
  bool keepDamaged(const std::string& path, const std::string& what, const std::string& lost);
  // The message for the player ("|" between its lines), handed over once;
  // empty when nothing was damaged.
  std::string takePlayerMessage() { return std::exchange(playerMessage, {}); }

 private:
  const char* method;
  std::string file;
  std::vector<std::string> pending;
  size_t notes = 0;
  std::string playerMessage;
};
