// The other program of a test about interrupted writes, when it does not do
// what the test waits for: each wait ends in a failure that says why, where
// it would otherwise hang the test for ever.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "support/TempDir.h"
#include "support/WriteInAnotherProcess.h"

namespace {

using Step = PlatformFile::WriteStep;

// Writes nothing and never ends (until it is killed).
const WriteInAnotherProcess::Work neverWrites("WriteInAnotherProcessTest.neverWrites", [](const ChildRole::Words&) {
  for (;;) ::pause();
  return true;
});

// Writes nothing and ends at once.
const WriteInAnotherProcess::Work endsAtOnce("WriteInAnotherProcessTest.endsAtOnce",
                                             [](const ChildRole::Words&) { return true; });

// Writes the file the word names, then never ends.
const WriteInAnotherProcess::Work hangsAfterItsWrite("WriteInAnotherProcessTest.hangsAfterItsWrite",
                                                     [](const ChildRole::Words& words) {
                                                       PlatformFile::writeWholeFileAtomically(words.at(0), "new", 3);
                                                       for (;;) ::pause();
                                                       return true;
                                                     });

}  // namespace

TEST(WriteInAnotherProcessTest, AProgramThatNeverStopsAtItsStepFailsTheWaitSayingWhy) {
  // The program that never writes gets a short limit, as it never gets
  // there however fast the machine; the one that ends gets the usual one,
  // so that its start on a busy machine cannot pass for the limit.
  struct Case {
    const WriteInAnotherProcess::Work& work;
    int limitSeconds;
    const char* reason;
  } cases[] = {
      {neverWrites, 1, "the other program's write did not reach its step within 1 s"},
      {endsAtOnce, 120, "the other program ended before its write reached its step"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work.role().name());
    WriteInAnotherProcess other(c.work, {}, "", Step::WRITTEN);
    const ::testing::AssertionResult stopped = other.stopped(c.limitSeconds);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(std::string(stopped.message()), c.reason);
  }
}

TEST(WriteInAnotherProcessTest, AProgramThatDoesNotEndOnceItsWriteGoesOnFailsTheWaitAndIsKilled) {
  TempDir dir;
  WriteInAnotherProcess other(hangsAfterItsWrite, {dir.file("file")}, "", Step::WRITTEN);
  ASSERT_TRUE(other.stopped());
  int status = 0;
  EXPECT_NONFATAL_FAILURE(status = other.resume(1), "the other program did not end within 1 s of its write going on");
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(other.kill()) << "it is gone already";
}
