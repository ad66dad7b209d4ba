#pragma once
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
