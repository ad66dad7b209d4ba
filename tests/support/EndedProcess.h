#pragma once
#include <cerrno>
#include <string>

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
