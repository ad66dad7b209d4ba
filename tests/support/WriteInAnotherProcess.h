#pragma once
// Work of another running program that writes a file, stopped at one step of
// making it (PlatformFile::WriteStep): the test does meanwhile what another
// copy's start would do, then lets the write go on or kills the program
// there, as a kill from outside would.
//
//   const WriteInAnotherProcess::Work save("Suite.save", [](const ChildRole::Words& words) {
//     return PlatformFile::writeWholeFileAtomically(words.at(0), "new", 3);
//   });
//   ...
//   WriteInAnotherProcess other(save, {path}, "", PlatformFile::WriteStep::WRITTEN);
//   ASSERT_TRUE(other.stopped());
//   ... a start ...
//   EXPECT_EQ(other.resume(), 0);  // or EXPECT_TRUE(other.kill());
//
// The other program is a fresh run of the test binary (FreshChild): it
// starts in the test's current folder with the test's environment (its user
// data folder, say), but none of the test's memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/PlatformFile.h"
#include "support/ChildRole.h"
#include "support/FreshChild.h"

class WriteInAnotherProcess {
 public:
  // What the other program does, made at namespace scope like a ChildRole:
  // `body` gets the words the test gives and answers whether it succeeded.
  class Work {
   public:
    Work(const std::string& name, std::function<bool(const ChildRole::Words& words)> body);
    const ChildRole& role() const { return role_; }

   private:
    ChildRole role_;
  };

  // Runs `work` with `words` in the other program. The first write of a
  // path that contains `pathPart` ("" for any) stops when it reaches
  // `step`. The program ends with status 0 when `work` answered true after
  // stopping there, 1 when it answered false, 3 when it never stopped.
  WriteInAnotherProcess(const Work& work, const ChildRole::Words& words, const std::string& pathPart,
                        PlatformFile::WriteStep step);
  ~WriteInAnotherProcess();
  WriteInAnotherProcess(const WriteInAnotherProcess&) = delete;
  WriteInAnotherProcess& operator=(const WriteInAnotherProcess&) = delete;

  // Waits up to `limitSeconds` until the write stopped at its step; a
  // failure, saying why, when the program ended without getting there or
  // had not got there by then (the destructor kills it).
  ::testing::AssertionResult stopped(int limitSeconds = 120);
  // Lets the write go on and waits up to `limitSeconds` for the program's
  // end: its exit status, or -1 when it did not exit by itself; one that
  // had not ended by then is killed, a failure of the test that says so.
  int resume(int limitSeconds = 120);
  // Kills the program where it stands; true when it died of the kill.
  bool kill();

 private:
  std::unique_ptr<FreshChild> program_;
  int ready_ = -1, go_ = -1;
};
