#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Notes on what a reader of the player's files repaired. The files are read
// when the application object is built, before the engine exists: a note is
// logged at once in the log open then (the run's log, which the program
// opens first) and otherwise, while none is (before an engine that opens its
// own log, as tests start one), kept until logPending() is called once the
// engine's log is up.
//
// A file that could not be used as it stood is never written over silently:
// keepDamaged keeps a copy of it aside and a message for the player, which
// the start-up shows once. A file that is there but cannot be read at all may
// well be sound (its rights or the disk are at fault), so `read` leaves it
// where it is for its reader to spare while the program runs.
class RepairLog {
 public:
  // What reading one of the player's files found.
  enum Found {
    NO_FILE,     // nothing there, or something that is no file (saving then fails on it by itself)
    UNREADABLE,  // a file that could not be opened or read
    READ,
  };
  // Reads the player's file at `path`. For READ, `size` is its length and
  // `bytes` its content when it is at most `limit` bytes long (a longer one
  // gives none); for UNREADABLE, `reason` is the system's reason.
  static Found readFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, int64_t& size,
                        std::string& reason);
  // Keeps a plain copy of the bytes of the file at `path` (through a link,
  // which stays as it is) at the first free name of `path` + ".damaged",
  // ".damaged.1", ".damaged.2", ...: an earlier kept copy is never replaced,
  // and one that holds these very bytes already is the copy (a file that is
  // refused at every start is kept once). The file itself is left for its
  // reader to write over. Returns the copy's path, or "" with the reason in
  // `reason`.
  static std::string keepAside(const std::string& path, std::string& reason);

  // Far more kept copies of one file than anyone keeps: past them the
  // folder is not sound.
  static constexpr int MAX_KEPT = 1000;
  // The name of the n-th kept copy of `file` (0 <= n < MAX_KEPT):
  // "<file>.damaged", then "<file>.damaged.1", "<file>.damaged.2", ...
  static std::string keptCopyName(const std::string& file, int n);
  // The file whose kept copy `name` is ("Qmxdemo.hst" for
  // "Qmxdemo.hst.damaged.2"), or "" when `name` is no name keptCopyName gives.
  static std::string keptCopyOwner(const std::string& name);

  // `method` and `file` start every line: "%s(): %s: %s".
  RepairLog(const char* method, std::string file) : method(method), file(std::move(file)) {}

  void note(const std::string& text);
  void logPending();
  // The notes not logged yet, handed over and forgotten.
  std::vector<std::string> takePending() { return std::exchange(pending, {}); }
  // Notes made since this log was built, logged or not.
  size_t noteCount() const { return notes; }

  // Keeps a copy of the damaged file at `path` aside (keepAside), notes
  // `what` was wrong and where the copy is, and keeps the player's message:
  // `lost` (for example "the players") could not be read and were started
  // afresh, naming the kept copy. False when no copy could be kept; the
  // message then says that the file is not written over.
  bool keepDamaged(const std::string& path, const std::string& what, const std::string& lost);
  // Reads the file as readFile does. One that cannot be read is noted with
  // the system's reason (it stays as it is, and its reader does not write
  // over it while the program runs), and the player's message is kept:
  // `lost` were started afresh.
  Found read(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, int64_t& size,
             const std::string& lost);
  // The message for the player ("|" between its lines), handed over once;
  // empty when nothing was damaged.
  std::string takePlayerMessage() { return std::exchange(playerMessage, {}); }

  // The player's messages about a file of theirs that could not be used:
  // `headline` (what was lost, in two lines), then where the damaged file is
  // kept (`keptName`, its name in the user data folder), that the damaged
  // file `name` could not be kept aside, or why `name` could not be read.
  static std::string keptMessage(const std::string& headline, const std::string& keptName);
  static std::string notKeptMessage(const std::string& headline, const std::string& name);
  static std::string unreadableMessage(const std::string& headline, const std::string& name,
                                       const std::string& reason);

 private:
  // "<Lost> could not be read|and were started afresh."
  static std::string lostHeadline(const std::string& lost);

  const char* method;
  std::string file;
  std::vector<std::string> pending;
  size_t notes = 0;
  std::string playerMessage;
};
