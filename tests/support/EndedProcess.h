#pragma once
#include <cerrno>
#include <chrono>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The id of a process that has ended (and been waited for), in plain
// decimal; "" when none could be started.
inline std::string endedProcessId() {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status = 0;
  if (ended < 0 || ::waitpid(ended, &status, 0) != ended) return "";
  return std::to_string(ended);
}

// Waits for the end of the child `pid` (a signal arriving meanwhile does
// not cut the wait short) and forgets its id, which may be given again
// from then on: its wait status; 0 when `pid` is no child.
inline int reapChild(pid_t& pid) {
  int status = 0;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
  return status;
}

// Waits up to `limitMs` until the pipe end `fd` can be read: a byte came, or
// every writer closed it (the child at the other end ended). False when
// neither happened by then.
inline bool readableWithin(int fd, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable = {fd, POLLIN, 0};
    const int got = ::poll(&readable, 1, left.count() > 0 ? int(left.count()) : 0);
    if (got > 0) return true;
    if (got == 0 || errno != EINTR) return false;
  }
}
