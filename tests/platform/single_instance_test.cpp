// The single-instance guard: one holder per lock file, stale locks, a lock
// file that cannot be made, and "-U3stop", which signals the holder only
// once its lock file's record shows the process to be it on this system,
// holding the lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/ProcessIdentity.h"
#include "platform/SingleInstance.h"
#include "support/EndedProcess.h"
#include "support/TempDir.h"
#include "support/WaitingChild.h"

namespace {

// The identity of `child`, a process of this system beside the test.
ProcessIdentity identityOf(const WaitingChild& child) {
  ProcessIdentity id;
  std::string reason;
  EXPECT_TRUE(ProcessIdentity::ofThisProcess(id, reason)) << reason;
  id.pid = child.pid();
  EXPECT_EQ(ProcessIdentity::startTimeOf(id.pid, id.startTime), 0);
  return id;
}

constexpr unsigned long long STOP_BIT = 1ull << (SIGTERM - 1);

// How long a child asked to close may take to end before the test fails
// (it normally ends at once: it has let go of its lock by then).
constexpr int END_LIMIT_MS = 30000;

// A clock on which every sleep takes a whole second, as on a machine too
// busy to wake a sleeper on time. It starts a few seconds before its
// millisecond count wraps.
class SluggishClock : public PlatformClock {
 public:
  uint32_t milliseconds() override { return now; }
  void sleepMs(uint32_t ms) override {
    asked.push_back(ms);
    now += 1000;
  }
  uint32_t now = 0xFFFFFFFFu - 4000;
  std::vector<uint32_t> asked;  // the sleeps asked for
};

}  // namespace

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
    // The holder's record is whole and shows it to be this very process,
    // which is not signalled.
    EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::FAILED);
    EXPECT_EQ(pid, long(getpid()));
    EXPECT_EQ(reason, "that is this process itself");
    // A holder that cannot be signalled (here: its pid names no process, and
    // the file holds nothing else).
    { std::ofstream(lock) << "2147483646\n"; }
    EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::FAILED);
    EXPECT_EQ(pid, 2147483646L);
    EXPECT_EQ(reason, "the lock file does not tell which system and process hold it");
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

// A copy holds the lock, and its lock file's record does not show it (or
// shows a process of this system that does not hold the lock): as when a
// copy in a container of its own wrote its pid there, which on this system
// is an unrelated process. Nothing is signalled, neither the holder nor the
// bystanders whose pids the record may name (one of them has the lock file
// open, without its lock), and the reason is said.
TEST(SingleInstance, StopSignalsNothingWhenTheRecordDoesNotShowTheHolder) {
  TempDir dir;
  const std::string lock = dir.file("Qmxdemo.lock");
  WaitingChild holder(lock, true), bystander("", true), opener(lock, true, WaitingChild::FileUse::OPEN_ONLY);
  ASSERT_TRUE(holder.ready());
  ASSERT_TRUE(bystander.ready());
  ASSERT_TRUE(opener.ready());
  const ProcessIdentity held = identityOf(holder), other = identityOf(bystander), open = identityOf(opener);
  const std::string ended = endedProcessId();
  ASSERT_NE(ended, "");
  auto with = [](ProcessIdentity id, const std::function<void(ProcessIdentity&)>& change) {
    change(id);
    return id.toText();
  };
  const std::string unknown = "the lock file does not tell which system and process hold it";
  struct Case {
    const char* what;
    std::string record;
    long pid;  // as the messages name it
    const char* reason;
  } cases[] = {
      {"only a pid, as older copies wrote", std::to_string(held.pid) + "\n", held.pid, unknown.c_str()},
      {"nothing", "", 0, unknown.c_str()},
      {"a record cut short", held.toText().substr(0, held.toText().size() - 3), held.pid, unknown.c_str()},
      {"a record without its start time",
       std::to_string(held.pid) + "\nboot_id " + held.bootId + "\npid_namespace " +
           std::to_string(held.namespaceDevice) + ":" + std::to_string(held.namespaceInode) + "\n",
       held.pid, unknown.c_str()},
      {"a space before the pid", " " + held.toText(), 0, unknown.c_str()},
      {"another system", with(held, [](ProcessIdentity& id) { id.bootId = "1eabfb56-d07a-4919-820a-000000000000"; }),
       held.pid, "it runs on another system (its boot id is not this system's)"},
      {"a container's pid that here names the bystander",
       with(held,
            [&](ProcessIdentity& id) {
              id.pid = other.pid;
              id.namespaceInode += 1;
            }),
       other.pid,
       "it runs in another process namespace (a container or sandbox), whose process ids are not this one's"},
      {"a pid namespace on another device", with(held, [](ProcessIdentity& id) { id.namespaceDevice += 1; }), held.pid,
       "it runs in another process namespace (a container or sandbox), whose process ids are not this one's"},
      {"the holder's pid, started at another time", with(held, [](ProcessIdentity& id) { id.startTime += 1; }),
       held.pid, "the process of that id on this system is another one (it started at another time)"},
      {"a live process of this system without the lock file", other.toText(), other.pid,
       "the process of that id on this system does not have the lock file open"},
      {"a live process of this system with the lock file open, not its lock", open.toText(), open.pid,
       "the process of that id on this system has the lock file open but is not shown to hold its lock"},
      {"a process that has ended", with(held, [&](ProcessIdentity& id) { id.pid = std::stol(ended); }),
       std::stol(ended), "its process has ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(lock) << c.record; }
    long pid = -1;
    std::string reason;
    EXPECT_EQ(SingleInstance::requestStop(lock, 0, pid, reason), SingleInstance::Stop::FAILED);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(pid, c.pid);
    for (WaitingChild* child : {&holder, &bystander, &opener}) {
      EXPECT_TRUE(child->running()) << "pid " << child->pid() << " ended";
      EXPECT_EQ(child->pendingSignals(), 0u) << "pid " << child->pid() << " was signalled";
    }
  }
}

// A holder whose record shows it is asked to close, and only it: it closes
// (REQUESTED), or it keeps the lock past the wait (STILL_RUNNING, not a
// success).
TEST(SingleInstance, StopSignalsTheHolderItsRecordShowsAndWaitsForItsLock) {
  struct Case {
    const char* what;
    bool blocksStop;
    int waitMs;
    SingleInstance::Stop result;
  } cases[] = {
      {"a holder that closes", false, 10000, SingleInstance::Stop::REQUESTED},
      {"a holder that keeps the lock", true, 0, SingleInstance::Stop::STILL_RUNNING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string lock = dir.file("Qmxdemo.lock");
    WaitingChild holder(lock, c.blocksStop), bystander("", true);
    ASSERT_TRUE(holder.ready());
    ASSERT_TRUE(bystander.ready());
    { std::ofstream(lock) << identityOf(holder).toText(); }
    long pid = -1;
    std::string reason;
    EXPECT_EQ(SingleInstance::requestStop(lock, c.waitMs, pid, reason), c.result);
    EXPECT_EQ(pid, holder.pid());
    EXPECT_EQ(reason, "");
    if (c.blocksStop) {
      EXPECT_EQ(holder.pendingSignals(), STOP_BIT);
    } else {
      const int ending = holder.endingSignal(END_LIMIT_MS);
      if (ending == WaitingChild::STILL_RUNNING) {
        ADD_FAILURE() << "the holder still runs " << END_LIMIT_MS << " ms after -U3stop's request";
      } else {
        EXPECT_EQ(ending, SIGTERM);
      }
    }
    EXPECT_TRUE(bystander.running());
    EXPECT_EQ(bystander.pendingSignals(), 0u);
  }
}

// The wait for the asked copy to let go of its lock lasts as long as the
// clock says, however long each sleep in it takes: on a machine where each
// takes a second, a wait of 10 s ends after 10 s, not after as many sleeps
// as 10 s would hold on an idle one.
TEST(SingleInstance, TheWaitForTheLockIsMeasuredByTheClock) {
  TempDir dir;
  const std::string lock = dir.file("Qmxdemo.lock");
  WaitingChild holder(lock, true);
  ASSERT_TRUE(holder.ready());
  { std::ofstream(lock) << identityOf(holder).toText(); }
  SluggishClock clock;
  const uint32_t began = clock.now;
  long pid = -1;
  std::string reason;
  EXPECT_EQ(SingleInstance::requestStop(lock, 10000, pid, reason, clock), SingleInstance::Stop::STILL_RUNNING);
  EXPECT_EQ(reason, "");
  EXPECT_EQ(holder.pendingSignals(), STOP_BIT);
  const uint32_t waited = clock.now - began;
  EXPECT_GE(waited, 10000u) << "the wait ended early";
  EXPECT_LE(waited, 11000u) << "the wait went on past its end (" << clock.asked.size() << " sleeps)";
  for (uint32_t ms : clock.asked) EXPECT_LE(ms, 20u) << "a look at the lock every 20 ms at most";
}
