#pragma once
// Work of another running program that writes a file, stopped at one step of
// making it (PlatformFile::WriteStep): the test does meanwhile what another
// copy's start would do, then lets the write go on or kills the program
// there, as a kill from outside would.
//
//   WriteInAnotherProcess other([&] { return PlatformFile::writeWholeFileAtomically(path, "new", 3); },
//                               [](const std::string&) { return true; }, PlatformFile::WriteStep::WRITTEN);
//   ASSERT_TRUE(other.stopped());
//   ... a start ...
//   EXPECT_EQ(other.resume(), 0);  // or EXPECT_TRUE(other.kill());
#include <csignal>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/PlatformFile.h"
#include "support/EndedProcess.h"

class WriteInAnotherProcess {
 public:
  // Runs `work` in a child process (a fork of the test). The first write of
  // a path that `which` accepts stops when it reaches `step`. The child
  // ends with status 0 when `work` answered true after stopping there, 1
  // when it answered false, 3 when it never stopped.
  WriteInAnotherProcess(const std::function<bool()>& work, const std::function<bool(const std::string&)>& which,
                        PlatformFile::WriteStep step) {
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0) return;
    if (::pipe(toChild) != 0) {
      ::close(toParent[0]);
      ::close(toParent[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toParent[0]);
      ::close(toChild[1]);
      bool stoppedThere = false;
      PlatformFile::onWriteStep = [&](const std::string& path, PlatformFile::WriteStep reached) {
        if (stoppedThere || reached != step || !which(path)) return;
        stoppedThere = true;
        char c = 's';
        if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(4);
      };
      const bool ok = work();
      // No exit handler of the test runs in the copy.
      ::_exit(!stoppedThere ? 3 : ok ? 0 : 1);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    ready_ = toParent[0];
    go_ = toChild[1];
    if (pid_ < 0) {
      ::close(ready_);
      ::close(go_);
      ready_ = go_ = -1;
    }
  }
  ~WriteInAnotherProcess() {
    if (pid_ > 0) kill();
    if (ready_ >= 0) ::close(ready_);
    if (go_ >= 0) ::close(go_);
  }
  WriteInAnotherProcess(const WriteInAnotherProcess&) = delete;
  WriteInAnotherProcess& operator=(const WriteInAnotherProcess&) = delete;

  // Waits until the write stopped at its step; false when the program ended
  // without getting there.
  bool stopped() {
    char c;
    return pid_ > 0 && ::read(ready_, &c, 1) == 1;
  }
  // Lets the write go on and waits for the program's end: its exit status,
  // or -1 when it did not exit by itself.
  int resume() {
    char c = 'g';
    if (::write(go_, &c, 1) != 1) return -1;
    const int status = reapChild(pid_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Kills the program where it stands; true when it died of the kill.
  bool kill() {
    ::kill(pid_, SIGKILL);
    const int status = reapChild(pid_);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1, go_ = -1;
};
