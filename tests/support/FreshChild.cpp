/*
 * Starts a fresh run of this test binary with posix_spawn, as a FreshChild, and waits for it or
 * kills it. The constructor passes the role as environment variables and a gtest filter that
 * selects no test. It places the given descriptors at 3, 4, … and resets the child's signal mask
 * and handlers. pid_ is shared by wait, statusWithin, kill and the destructor; each sets it to -1
 * once the child is reaped, so later calls find nothing to wait for.
 */
#include "support/FreshChild.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/EndedProcess.h"

extern char** environ;

namespace {

// readlink does not add a terminating zero, and a result that fills the whole buffer may be cut
// short, so both that and an error give "". The constructor then returns without starting
// anything.
std::string thisProgram() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || size_t(n) >= path.size()) return "";
  path.resize(size_t(n));
  return path;
}

// The test's environment without any role of its own, then the role's.
std::vector<std::string> roleEnvironment(const ChildRole& role, const ChildRole::Words& words) {
  // Entries named exactly QMX_TEST_ROLE, or starting with QMX_TEST_ROLE_, are dropped from the
  // inherited environment before the role's own are added.
  const std::string prefix = std::string(ChildRole::NAME_VARIABLE);
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.compare(0, prefix.size(), prefix) == 0 && entry.size() > prefix.size() &&
        (entry[prefix.size()] == '=' || entry[prefix.size()] == '_'))
      continue;
    all.push_back(entry);
  }
  all.push_back(prefix + "=" + role.name());
  // Word i goes into wordVariable(i), in the order of `words`.
  for (size_t i = 0; i < words.size(); ++i) all.push_back(ChildRole::wordVariable(i) + "=" + words[i]);
  return all;
}

}  // namespace

FreshChild::FreshChild(const ChildRole& role, const ChildRole::Words& words, const std::vector<int>& give) {
  const std::string program = thisProgram();
  if (program.empty()) return;
  // The filter matches no test: the run plays its role and nothing else.
  std::string filter = "--gtest_filter=-*";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
  std::vector<std::string> environment = roleEnvironment(role, words);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The given descriptors are first copied above the child's numbers, so
  // that placing one cannot overwrite another before it is placed.
  const int firstFree = 3 + int(give.size());
  // Example: give {4, 3} needs 4 at 3 and 3 at 4; placing 4 at 3 directly would overwrite 3 before
  // it is moved. So both are first copied to 5 or above.
  std::vector<int> copies;
  bool copied = true;
  for (int fd : give) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, firstFree);
    // A failed copy does not stop the loop, but it makes the spawn be skipped; the copies already
    // made are still closed below.
    if (copy < 0) copied = false;
    else copies.push_back(copy);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  for (size_t i = 0; i < copies.size(); ++i) ::posix_spawn_file_actions_adddup2(&actions, copies[i], 3 + int(i));
  ::posix_spawn_file_actions_addclosefrom_np(&actions, firstFree);
  // Signals as a new program has them, whatever the test blocked or handled.
  sigset_t none, all;
  ::sigemptyset(&none);
  ::sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // When the spawn fails or is skipped, pid_ is set back to -1, so wait, kill and the destructor
  // do nothing.
  if (copied && ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0)
    started_ = true;
  else
    pid_ = -1;
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  // Only the parent's temporary copies are closed; the descriptors in `give` stay open for the
  // caller.
  for (int copy : copies) ::close(copy);
}

FreshChild::~FreshChild() {
  // kill also reaps the child, so no zombie is left behind.
  if (pid_ > 0) kill();
}

int FreshChild::wait() { return reapChild(pid_); }

// Polls every 20 ms with WNOHANG, which returns 0 while the child runs; EINTR is retried. With
// seconds 0 it checks once. Any other waitpid error leaves pid_ as it was.
std::optional<int> FreshChild::statusWithin(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (pid_ > 0) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      pid_ = -1;
      return status;
    }
    if (ended < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool FreshChild::exitsCleanlyWithin(double seconds) {
  const std::optional<int> status = statusWithin(seconds);
  if (!status) {
    // A child still running at the deadline is killed and reaped here, so no process outlives the
    // call.
    if (pid_ > 0) kill();
    return false;
  }
  return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

bool FreshChild::kill() {
  if (pid_ <= 0) return false;
  ::kill(pid_, SIGKILL);
  const int status = reapChild(pid_);
  // A child that had already exited before the signal arrived reports false.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
