#pragma once
// A child process that only waits, holding the lock (flock) of a file, or
// only having the file open, if asked: a running copy of the program, or a
// bystander, for tests of what is signalled. With SIGTERM blocked, a
// SIGTERM sent to it stays pending, so a test sees whether one was sent
// without waiting for anything.
//
// It is a fork of the test, which may have threads of its own: the child
// makes only async-signal-safe calls (no allocation), and ends when the
// test does (its pipe closes) or is killed by the destructor.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/EndedProcess.h"

class WaitingChild {
 public:
  // What it does with its file: takes its lock, or only opens it (a
  // description of its own, which holds no lock).
  enum class FileUse { LOCK, OPEN_ONLY };
  // What endingSignal returns when the child has not ended in time.
  static constexpr int STILL_RUNNING = -1;

  // `path` empty: no file. `blockStop`: SIGTERM stays pending, else it ends
  // the child.
  WaitingChild(const std::string& path, bool blockStop, FileUse use = FileUse::LOCK) {
    int ready[2], alive[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(alive, O_CLOEXEC) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    const char* file = path.empty() ? nullptr : path.c_str();
    const bool lock = use == FileUse::LOCK;
    pid_ = ::fork();
    if (pid_ == 0) {
      struct sigaction byDefault = {};
      byDefault.sa_handler = SIG_DFL;
      ::sigaction(SIGTERM, &byDefault, nullptr);
      sigset_t stop;
      ::sigemptyset(&stop);
      ::sigaddset(&stop, SIGTERM);
      ::sigprocmask(blockStop ? SIG_BLOCK : SIG_UNBLOCK, &stop, nullptr);
      ::close(ready[0]);
      ::close(alive[1]);
      if (file) {
        const int fd = ::open(file, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || (lock && ::flock(fd, LOCK_EX | LOCK_NB) != 0)) ::_exit(2);
      }
      // Its end of `ready` stays open until it ends: the parent's sign of its end.
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) ::_exit(3);
      while (::read(alive[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(alive[0]);
    alive_ = alive[1];
    char c;
    ready_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ended_ = ready[0];
  }
  ~WaitingChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reapChild(pid_);
    }
    if (alive_ >= 0) ::close(alive_);
    if (ended_ >= 0) ::close(ended_);
  }
  WaitingChild(const WaitingChild&) = delete;
  WaitingChild& operator=(const WaitingChild&) = delete;

  // Whether it started, with its file open or locked as asked.
  bool ready() const { return ready_; }
  long pid() const { return long(pid_); }
  // Whether it has not ended.
  bool running() {
    int status = 0;
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;  // reaped: its id may be given again
    return false;
  }
  // The signals sent to it and not yet handled (SigPnd and ShdPnd of its
  // /proc status, one bit a signal); ~0 when they cannot be read.
  unsigned long long pendingSignals() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    unsigned long long pending = 0;
    int found = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
        pending |= std::strtoull(line.c_str() + 7, nullptr, 16);
        ++found;
      }
    }
    return found == 2 ? pending : ~0ull;
  }
  // Waits up to `limitMs` for its end, seen as its end of a pipe closing:
  // the signal that ended it, 0 when it exited, or STILL_RUNNING when it
  // has not ended by then (it is then left running).
  int endingSignal(int limitMs) {
    // Nothing more is written to the pipe after the first byte: readable means closed.
    if (!readableWithin(ended_, limitMs)) return STILL_RUNNING;
    const int status = reapChild(pid_);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

 private:
  pid_t pid_ = -1;
  int alive_ = -1;
  int ended_ = -1;  // the parent's end of `ready`
  bool ready_ = false;
};
