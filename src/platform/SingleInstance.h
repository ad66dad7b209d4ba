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

  // Takes the lock on `lockPath`. Returns false when another live process holds it.
  // A lock file that cannot be created at all (no rights) is not a running copy:
  // the program runs unguarded, as the platform's own test did when it could not
  // list the processes.
  bool acquire(const std::string& lockPath);

  // Asks the copy that holds `lockPath` to close as if its window were closed
  // (SIGTERM, handled on its main thread), then waits up to `waitMs` for it to go.
  // Returns true when a running copy was found.
  static bool requestStop(const std::string& lockPath, int waitMs);

 private:
  int fd_ = -1;
};
