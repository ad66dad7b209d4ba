#pragma once
#include <string>

// One running copy of the program per user data folder.
//
// The running copy holds an exclusive lock (flock) on a lock file in that folder
// and keeps its pid in it. The lock is taken atomically, so two copies started at
// the same moment cannot both win, and the kernel drops it when the process dies,
// so a lock file left by a copy that crashed does not count as a running copy.
class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Lock {
    TAKEN,        // this process holds the lock now
    HELD,         // another live process holds it; `holderPid` names it (0 when unreadable)
    UNAVAILABLE,  // the lock file cannot be made or locked; `reason` says why
  };
  // Takes the lock on `lockPath`.
  Lock acquire(const std::string& lockPath, long& holderPid, std::string& reason);

  enum class Stop {
    REQUESTED,    // the running copy was asked to close
    NOT_RUNNING,  // no live process holds the lock
    FAILED,       // a copy runs but could not be asked; `reason` says why
  };
  // Asks the copy that holds `lockPath` to close as if its window were closed
  // (SIGTERM, handled on its main thread), then waits up to `waitMs` for it to
  // let go of the lock. `pid` is the running copy's pid when one was found.
  static Stop requestStop(const std::string& lockPath, int waitMs, long& pid, std::string& reason);

 private:
  // The pid written in an open lock file; 0 when there is none.
  static long readPid(int fd);

  int fd_ = -1;
};
