#include "platform/SingleInstance.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

bool SingleInstance::acquire(const std::string& lockPath) {
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return errno != EWOULDBLOCK;
  }
  char pid[32];
  int n = std::snprintf(pid, sizeof pid, "%ld\n", long(::getpid()));
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid, size_t(n), 0) != n) {
    // The pid only serves "-U3stop"; the lock itself is what guards.
  }
  fd_ = fd;
  return true;
}

bool SingleInstance::requestStop(const std::string& lockPath, int waitMs) {
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // nobody holds it: no running copy
    ::close(fd);
    return false;
  }
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
  if (pid > 1 && pid != long(::getpid())) ::kill(pid_t(pid), SIGTERM);
  // Wait for the running copy to let go of its lock, at most waitMs.
  for (int waited = 0; waited < waitMs; waited += 20) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    struct timespec ts = {0, 20 * 1000 * 1000};
    ::nanosleep(&ts, nullptr);
  }
  ::close(fd);
  return true;
}
