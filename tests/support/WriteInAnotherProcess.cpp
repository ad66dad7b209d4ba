/*
 * Runs a Work's body in a fresh run of the test binary that talks to the test over two pipes. The
 * constructor puts the step number and the path part in front of the test's words. In the child, a
 * hook on PlatformFile::onWriteStep sends one byte on TO_TEST when the first matching write
 * reaches that step, then blocks reading FROM_TEST. stopped() waits for that byte, resume() sends
 * the byte that lets the write go on and then collects the exit status, and kill() or the
 * destructor ends the child.
 */
#include "support/WriteInAnotherProcess.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/EndedProcess.h"

namespace {
// The other program's ends of the two pipes: it tells the test through the
// first that it stopped, and reads from the second when to go on.
constexpr int TO_TEST = 3, FROM_TEST = 4;
}  // namespace

// The program's words: the step, the path part, then the work's own.
WriteInAnotherProcess::Work::Work(const std::string& name, std::function<bool(const ChildRole::Words&)> body)
    : role_(name, [body = std::move(body)](const ChildRole::Words& words) {
        // Without the step and the path part the child ends with status 2, which none of the
        // body's outcomes (0, 1, 3) use.
        if (words.size() < 2) return 2;
        const auto step = PlatformFile::WriteStep(std::atoi(words[0].c_str()));
        const std::string pathPart = words[1];
        bool stoppedThere = false;
        // Only the first write that reaches `step` on a path containing `pathPart` stops; ""
        // matches every path because find("") is 0. The hook captures locals by reference and is
        // cleared before they go.
        PlatformFile::onWriteStep = [&](const std::string& path, PlatformFile::WriteStep reached) {
          if (stoppedThere || reached != step || path.find(pathPart) == std::string::npos) return;
          stoppedThere = true;
          char c = 's';
          // The test is gone: end at once, as a kill would.
          if (::write(TO_TEST, &c, 1) != 1 || ::read(FROM_TEST, &c, 1) != 1) ::_exit(4);
        };
        const bool ok = body(ChildRole::Words(words.begin() + 2, words.end()));
        PlatformFile::onWriteStep = nullptr;
        // Never stopping gives 3 even when the body succeeded, so a test cannot mistake a write
        // that took another path for a pass.
        return !stoppedThere ? 3 : ok ? 0 : 1;
      }) {}

WriteInAnotherProcess::WriteInAnotherProcess(const Work& work, const ChildRole::Words& words,
                                             const std::string& pathPart, PlatformFile::WriteStep step) {
  int toTest[2], fromTest[2];
  // If either pipe fails, program_ stays null, so stopped() reports that the program did not start
  // and resume() returns -1.
  if (::pipe2(toTest, O_CLOEXEC) != 0) return;
  if (::pipe2(fromTest, O_CLOEXEC) != 0) {
    ::close(toTest[0]);
    ::close(toTest[1]);
    return;
  }
  ChildRole::Words all = {std::to_string(int(step)), pathPart};
  all.insert(all.end(), words.begin(), words.end());
  // The child's two ends are listed in the order of TO_TEST and FROM_TEST.
  program_ = std::make_unique<FreshChild>(work.role(), all, std::vector<int>{toTest[1], fromTest[0]});
  ::close(toTest[1]);
  ::close(fromTest[0]);
  ready_ = toTest[0];
  go_ = fromTest[1];
}

WriteInAnotherProcess::~WriteInAnotherProcess() {
  program_.reset();  // killed when it still runs
  if (ready_ >= 0) ::close(ready_);
  if (go_ >= 0) ::close(go_);
}

::testing::AssertionResult WriteInAnotherProcess::stopped(int limitSeconds) {
  if (!program_ || !program_->started()) return ::testing::AssertionFailure() << "the other program did not start";
  if (!readableWithin(ready_, limitSeconds * 1000))
    return ::testing::AssertionFailure() << "the other program's write did not reach its step within " << limitSeconds
                                         << " s";
  char c;
  ssize_t n;
  // Retried on EINTR. One byte is the stop signal; 0 is end of file, meaning the child ended
  // first.
  while ((n = ::read(ready_, &c, 1)) < 0 && errno == EINTR) {
  }
  if (n == 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the other program ended before its write reached its step";
}

int WriteInAnotherProcess::resume(int limitSeconds) {
  char c = 'g';
  if (!program_ || ::write(go_, &c, 1) != 1) return -1;
  const std::optional<int> status = program_->statusWithin(limitSeconds);
  if (!status) {
    if (program_->pid() > 0) {
      ADD_FAILURE() << "the other program did not end within " << limitSeconds << " s of its write going on";
      program_->kill();
    }
    return -1;
  }
  // Only a normal exit gives its code; death by a signal returns -1, the same as no end at all.
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

bool WriteInAnotherProcess::kill() { return program_ && program_->kill(); }
