#pragma once
// A child process that is a fresh run of this test binary playing a role
// (ChildRole), started with posix_spawn: nothing of the test's threads or
// locks is copied into it, so it may run any code, however many threads the
// test has.
//
//   FreshChild child(writer, {path}, {pipeEnd});
//   ASSERT_TRUE(child.started());
//   EXPECT_TRUE(child.exitsCleanlyWithin(40));
//
// The child runs in the test's current folder with the test's environment at
// the moment it starts. The descriptors in `give` become its 3, 4, ... in
// that order; it has no other descriptor of the test's but its standard
// input, output and error.
#include <sys/types.h>

#include <optional>
#include <vector>

#include "support/ChildRole.h"

class FreshChild {
 public:
  FreshChild(const ChildRole& role, const ChildRole::Words& words, const std::vector<int>& give = {});
  // Kills it when it has not ended yet, and waits for it.
  ~FreshChild();
  FreshChild(const FreshChild&) = delete;
  FreshChild& operator=(const FreshChild&) = delete;

  bool started() const { return started_; }
  long pid() const { return long(pid_); }
  // Waits for its end: its wait status (as waitpid gives it); 0 when it
  // never started or was waited for already.
  int wait();
  // Waits up to `seconds` for its end: its wait status; none when it has
  // not ended by then (it is then left running, pid() still names it) or
  // cannot be waited for (it never started, or was waited for already).
  std::optional<int> statusWithin(double seconds);
  // Waits up to `seconds` for its end, and kills it when it has not ended by
  // then: true when it exited by itself with status 0.
  bool exitsCleanlyWithin(double seconds);
  // Kills it where it stands and waits for it: true when it died of the kill.
  bool kill();

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};
