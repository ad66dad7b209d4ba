#pragma once
#include <string>

#include "platform/PlatformClock.h"

// One running copy of the program per user data folder.
//
// The running copy holds an exclusive lock (flock) on a lock file in that folder
// and keeps its pid in it, on the first line, with what tells that process
// from others of the same pid below it (ProcessIdentity). The lock is taken
// atomically, so two copies started at the same moment cannot both win, and
// the kernel drops it when the process dies, so a lock file left by a copy
// that crashed does not count as a running copy.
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
    REQUESTED,      // the running copy was asked to close, and it let go of the lock
    NOT_RUNNING,    // no live process holds the lock
    FAILED,         // a copy runs but was not asked: no signal was sent; `reason` says why
    STILL_RUNNING,  // the running copy was asked to close but still held the lock after the wait
  };
  // Asks the copy that holds `lockPath` to close as if its window were closed
  // (SIGTERM, handled on its main thread), then waits up to `waitMs` of
  // `clock`'s milliseconds for it to let go of the lock. `pid` is the
  // running copy's pid when the lock file names one
  // (ProcessIdentity::pidOfText).
  //
  // Only a process shown to be that copy is signalled. The lock file
  // records the copy's identity (ProcessIdentity): it must be of this
  // system and of this process's pid namespace, where the id names a live
  // process that started when the record says and holds the lock: the
  // kernel shows the lock as held through one of its descriptors of the
  // lock file. Having the file open is not enough. Once the record is shown
  // to be of this system and this pid namespace, a pidfd of the process of
  // that id is opened; the start-time and lock checks follow, and the
  // signal is sent through the pidfd. The pidfd does not keep the id from
  // passing to another process; what makes the signal safe is that the
  // pidfd stays on the process it was opened on, which the start-time
  // check, made after it was opened, shows to be the recorded copy: the
  // signal reaches that copy, or nothing once it has ended. Where any of
  // this cannot be shown, nothing is signalled (FAILED).
  static Stop requestStop(const std::string& lockPath, int waitMs, long& pid, std::string& reason,
                          PlatformClock& clock = PlatformClock::system());

 private:
  // What an open lock file holds, once its holder wrote at least its pid
  // (a holder that has just taken the lock is given a moment to write it).
  static std::string readRecord(int fd);
  // Sends SIGTERM to the process that the lock file `fd` (held by another)
  // records, once it is shown to be the holder; false, with the reason,
  // when it is not or cannot be, and nothing was sent.
  static bool signalHolder(int fd, const std::string& record, std::string& reason);

  int fd_ = -1;
};
