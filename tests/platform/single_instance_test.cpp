// The single-instance guard: one holder per lock file, stale locks, a holder
// that cannot be signalled, and a lock file that cannot be made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/SingleInstance.h"
#include "support/TempDir.h"

TEST(SingleInstance, OneHolderPerLockFileAndStaleLocksDoNotCount) {
  TempDir dir;
  std::string lock = dir.file("Qmxdemo.lock");
  long pid = -1;
  std::string reason;
  EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::NOT_RUNNING);
  {
    // A lock file left behind by a copy that died holds a pid but no lock.
    std::ofstream(lock) << "999999\n";
  }
  EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::NOT_RUNNING);
  {
    SingleInstance first;
    EXPECT_EQ(first.acquire(lock, pid, reason), SingleInstance::Lock::TAKEN);
    SingleInstance second;
    EXPECT_EQ(second.acquire(lock, pid, reason), SingleInstance::Lock::HELD);
    EXPECT_EQ(pid, long(getpid()));
    EXPECT_EQ(std::stoi(readWholeFile(lock)), getpid());
    // A holder that cannot be signalled (here: its pid names no process).
    { std::ofstream(lock) << "2147483646\n"; }
    EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::FAILED);
    EXPECT_EQ(pid, 2147483646L);
    EXPECT_EQ(reason, "No such process");
  }
  SingleInstance again;
  EXPECT_EQ(again.acquire(lock, pid, reason), SingleInstance::Lock::TAKEN);
}

TEST(SingleInstance, ALockFileThatCannotBeMadeIsSaidNotIgnored) {
  TempDir dir;
  { std::ofstream(dir.file("file")) << "not a folder"; }
  SingleInstance guard;
  long pid = -1;
  std::string reason;
  EXPECT_EQ(guard.acquire(dir.file("file/Qmxdemo.lock"), pid, reason), SingleInstance::Lock::UNAVAILABLE);
  EXPECT_EQ(reason, "Not a directory");
}
