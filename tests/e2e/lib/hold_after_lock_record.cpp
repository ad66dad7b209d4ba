// Preloaded (LD_PRELOAD) into the real program by an end-to-end script: the
// first pwrite into a file whose name ends in ".lock" (the one-copy lock
// file, whose record the copy writes with pwrite right after it took the
// lock; other calls that write are not caught) stops the program (SIGSTOP)
// once that write is done. The script then acts while the
// copy holds its lock and its record names it, before the copy goes on with
// its start, and lets it go on with SIGCONT.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
bool stoppedOnce = false;

bool isLockFile(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n < 5) return false;
  target[n] = '\0';
  return std::strcmp(target + n - 5, ".lock") == 0;
}

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

ssize_t writeThenHold(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, name));
  if (!real) return -1;
  const ssize_t written = real(fd, bytes, count, offset);
  const int error = errno;
  if (!stoppedOnce && isLockFile(fd)) {
    stoppedOnce = true;
    ::raise(SIGSTOP);
  }
  errno = error;
  return written;
}
}  // namespace

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return writeThenHold("pwrite", fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return writeThenHold("pwrite64", fd, bytes, count, offset);
}
