// What the process settles first: the standard descriptors it was started
// without, and writes that fail instead of ending it. Each case runs in a
// child process of its own, which reports by its exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/ProcessStart.h"
#include "support/TempDir.h"

namespace {
// Runs `body` in a child process and returns its exit status (-1 when it
// did not exit by itself: a signal ended it).
int inChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isDevNull(int fd) {
  char target[64] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  return ::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target) == "/dev/null";
}
}  // namespace

// Started without some of descriptors 0, 1 and 2, the process gets /dev/null
// on each, and the files it opens afterwards take numbers above them.
TEST(ProcessStart, ClosedStandardDescriptorsGetDevNullAndFilesOpenAboveThem) {
  TempDir dir;
  const std::string file = dir.file("opened");
  const std::vector<std::vector<int>> cases = {{2}, {1}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    EXPECT_EQ(inChild([&] {
                for (int fd : closed) ::close(fd);
                if (!ProcessStart::openClosedStandardDescriptors()) return 1;
                for (int fd : closed)
                  if (!isDevNull(fd)) return 2;
                const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                return opened > 2 ? 0 : 3;
              }),
              0);
  }
}

// A write to a pipe nobody reads, or past the file-size limit, fails
// (EPIPE, EFBIG) and the process goes on; a signal it was started with
// ignored stays ignored.
TEST(ProcessStart, WritesThatWouldEndTheProcessFailInstead) {
  TempDir dir;
  const std::string file = dir.file("limited");
  struct Case {
    const char* what;
    std::function<int()> write;
  } cases[] = {
      {"a pipe without a reader",
       [] {
         int ends[2];
         if (::pipe(ends) != 0) return 10;
         ::close(ends[0]);
         return ::write(ends[1], "x", 1) == -1 && errno == EPIPE ? 0 : 11;
       }},
      {"past the file-size limit",
       [&] {
         const struct rlimit limit = {4, 4};
         const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 20;
         if (::write(fd, "1234", 4) != 4) return 21;
         return ::write(fd, "5", 1) == -1 && errno == EFBIG ? 0 : 22;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool ignoredAtStart : {false, true}) {
      SCOPED_TRACE(ignoredAtStart ? "started with the signals ignored" : "started with their defaults");
      EXPECT_EQ(inChild([&] {
                  if (ignoredAtStart) {
                    std::signal(SIGPIPE, SIG_IGN);
                    std::signal(SIGXFSZ, SIG_IGN);
                  } else {
                    std::signal(SIGPIPE, SIG_DFL);
                    std::signal(SIGXFSZ, SIG_DFL);
                  }
                  ProcessStart::failWritesInsteadOfSignals();
                  const int result = c.write();
                  if (result != 0) return result;
                  for (int signal : {SIGPIPE, SIGXFSZ}) {
                    struct sigaction now = {};
                    ::sigaction(signal, nullptr, &now);
                    if ((now.sa_handler == SIG_IGN) != ignoredAtStart) return 30;
                  }
                  return 0;
                }),
                0);
    }
  }
}
