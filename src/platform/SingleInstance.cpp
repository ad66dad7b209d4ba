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

long SingleInstance::readPid(int fd) {
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
  return pid > 0 ? pid : 0;
}

SingleInstance::Lock SingleInstance::acquire(const std::string& lockPath, long& holderPid, std::string& reason) {
  holderPid = 0;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = std::strerror(errno);
    return Lock::UNAVAILABLE;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    if (error == EWOULDBLOCK) {
      // The holder writes its pid right after it took the lock: give it a moment.
      for (int tries = 0; tries < 50 && (holderPid = readPid(fd)) == 0; ++tries) {
        struct timespec ts = {0, 2 * 1000 * 1000};
        ::nanosleep(&ts, nullptr);
      }
      ::close(fd);
      return Lock::HELD;
    }
    ::close(fd);
    reason = std::strerror(error);
    return Lock::UNAVAILABLE;
  }
  char pid[32];
  int n = std::snprintf(pid, sizeof pid, "%ld\n", long(::getpid()));
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid, size_t(n), 0) != n) {
    // The pid only serves "-U3stop" and the message of a second copy; the
    // lock itself is what guards, and it is held.
  }
  fd_ = fd;
  return Lock::TAKEN;
}

SingleInstance::Stop SingleInstance::requestStop(const std::string& lockPath, int waitMs, long& pid,
                                                 std::string& reason) {
  pid = 0;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Stop::NOT_RUNNING;
    reason = "cannot open " + lockPath + ": " + std::strerror(errno);
    return Stop::FAILED;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // nobody holds it: no running copy
    ::close(fd);
    return Stop::NOT_RUNNING;
  }
  pid = readPid(fd);
  if (pid <= 1 || pid == long(::getpid())) {
    ::close(fd);
    reason = "its pid is not in " + lockPath;
    return Stop::FAILED;
  }
  if (::kill(pid_t(pid), SIGTERM) != 0) {
    ::close(fd);
    reason = std::strerror(errno);
    return Stop::FAILED;
  }
  // Wait for the running copy to let go of its lock, at most waitMs.
  for (int waited = 0; waited < waitMs; waited += 20) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    struct timespec ts = {0, 20 * 1000 * 1000};
    ::nanosleep(&ts, nullptr);
  }
  ::close(fd);
  return Stop::REQUESTED;
}
