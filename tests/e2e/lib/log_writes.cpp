// Preloaded (LD_PRELOAD) into the real program by an end-to-end script, to
// follow its log wherever the lines go and to make its log file fail. Only
// fwrite is caught, which is how the program writes its log lines, to the
// file and to stderr alike.
//   QMX_LOG_COPY_FD=<n>: every fwrite to the log file (a file named
//     "Qmxdemo.log") or to stderr is also written to descriptor n, which
//     the script reads: the log's lines whether the file, stderr or neither
//     takes them, and whatever limits the program's files.
//   QMX_LOG_FAIL_FROM=<k>: the k-th fwrite to the log file and every one
//     after it fail with EIO, writing nothing, as on a disk that gives I/O
//     errors.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool isLogFile(int fd) {
  static const char NAME[] = "/Qmxdemo.log";
  const size_t nameLength = sizeof NAME - 1;
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n < ssize_t(nameLength)) return false;
  target[n] = '\0';
  return std::strcmp(target + n - nameLength, NAME) == 0;
}

long numberFrom(const char* variable) {
  const char* text = std::getenv(variable);
  return text && *text ? std::strtol(text, nullptr, 10) : -1;
}

void copyOut(const void* data, size_t length) {
  static const long copyFd = numberFrom("QMX_LOG_COPY_FD");
  if (copyFd < 0) return;
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::write(int(copyFd), bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= size_t(n);
  }
}

using Fwrite = size_t (*)(const void*, size_t, size_t, std::FILE*);
}  // namespace

extern "C" size_t fwrite(const void* data, size_t size, size_t count, std::FILE* stream) {
  static const auto real = reinterpret_cast<Fwrite>(::dlsym(RTLD_NEXT, "fwrite"));
  static const long failFrom = numberFrom("QMX_LOG_FAIL_FROM");
  static long logWrites = 0;
  const int error = errno;
  const int fd = ::fileno(stream);
  const bool toLog = fd > 2 && isLogFile(fd);
  if (toLog || fd == 2) copyOut(data, size * count);
  if (toLog && failFrom > 0 && ++logWrites >= failFrom) {
    errno = EIO;
    return 0;
  }
  errno = error;
  return real ? real(data, size, count, stream) : 0;
}
