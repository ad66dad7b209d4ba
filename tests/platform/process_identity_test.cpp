// What tells a process from others of the same id: the start time read from
// /proc/<pid>/stat whatever the command's name holds, and the record of it
// that a lock file keeps, which must be whole to count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/ProcessIdentity.h"
#include "support/EndedProcess.h"

// The start time is the 22nd field, counted from the state letter as field 3 just after the
// command's closing bracket; in the shared fields below, 98765 is the 22nd (S is 3, 1 is 4, and so
// on), and the 12345678 after it must not be taken.
TEST(ProcessIdentity, TheStartTimeIsField22CountedAfterTheCommandsName) {
  const std::string fields = " S 1 1234 1234 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 98765 12345678 300\n";
  struct Case {
    const char* what;
    std::string stat;
    bool found;
    unsigned long long ticks;
  } cases[] = {
      {"a plain name", "1234 (qmxdemo)" + fields, true, 98765},
      {"a name with spaces and brackets", "1234 (a) S 1 2 (b c)" + fields, true, 98765},
      {"a name that looks like fields", "1234 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20)" + fields, true,
       98765},
      {"the last field", "1234 (qmxdemo) S 1 1234 1234 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 98765", true, 98765},
      {"cut before it", "1234 (qmxdemo) S 1 1234 1234 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0", false, 0},
      {"a sign in it", "1234 (qmxdemo) S 1 1234 1234 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 -98765 1", false, 0},
      {"no name's end", "1234 (qmxdemo S 1 1234 1234 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 98765 1", false, 0},
      {"two spaces", "1234 (qmxdemo)  S 1 1234 1234 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 98765 1", false, 0},
      {"nothing", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned long long ticks = 0;
    EXPECT_EQ(ProcessIdentity::startTimeFromStat(c.stat, ticks), c.found);
    // Ticks are compared only on success, so whatever a failed parse leaves in them is not
    // checked.
    if (c.found) {
      EXPECT_EQ(ticks, c.ticks);
    }
  }
}

TEST(ProcessIdentity, ThisProcessIsToldAndARecordReadsBackOnlyWhole) {
  ProcessIdentity me;
  std::string reason;
  ASSERT_TRUE(ProcessIdentity::ofThisProcess(me, reason)) << reason;
  EXPECT_EQ(me.pid, long(::getpid()));
  // The boot id is expected as 36 characters.
  EXPECT_EQ(me.bootId.size(), 36u) << me.bootId;
  unsigned long long started = 0;
  // startTimeOf returns 0 on success and an errno value otherwise; an ended process has no
  // /proc/<pid>/stat to read, hence ENOENT.
  EXPECT_EQ(ProcessIdentity::startTimeOf(me.pid, started), 0);
  EXPECT_EQ(started, me.startTime);
  const std::string ended = endedProcessId();
  ASSERT_NE(ended, "");
  EXPECT_EQ(ProcessIdentity::startTimeOf(std::stol(ended), started), ENOENT);

  // The record written by toText must read back field for field through fromText.
  const std::string text = me.toText();
  EXPECT_EQ(std::stol(text), me.pid) << "the pid comes first, alone on its line";
  ProcessIdentity read;
  ASSERT_TRUE(ProcessIdentity::fromText(text, read));
  EXPECT_EQ(read.pid, me.pid);
  EXPECT_EQ(read.bootId, me.bootId);
  EXPECT_EQ(read.namespaceDevice, me.namespaceDevice);
  EXPECT_EQ(read.namespaceInode, me.namespaceInode);
  EXPECT_EQ(read.startTime, me.startTime);
  // Lines in another order, and lines of other kinds, read the same.
  ProcessIdentity reordered;
  // Past the first line, lines are matched by their key in any order, and a line with an unknown
  // key is skipped rather than refused.
  ASSERT_TRUE(ProcessIdentity::fromText("42\nstart_time 7\nnote written later\npid_namespace 4:40\nboot_id b\n",
                                        reordered));
  EXPECT_EQ(reordered.pid, 42);
  EXPECT_EQ(reordered.startTime, 7u);
  EXPECT_EQ(reordered.namespaceDevice, 4u);
  EXPECT_EQ(reordered.namespaceInode, 40u);
  EXPECT_EQ(reordered.bootId, "b");

  // Each text lacks something a whole record needs: a key line, the end of its last line, a
  // non-empty boot id, a namespace in the form device:inode, an unsigned whole start time, or a
  // positive pid written bare.
  const char* notWhole[] = {
      "42\n",
      "42",
      "42\nboot_id b\npid_namespace 4:40\nstart_time 7",  // its last line not ended
      "42\nboot_id b\npid_namespace 4:40\n",
      "42\nboot_id \npid_namespace 4:40\nstart_time 7\n",
      "42\nboot_id b\npid_namespace 4-40\nstart_time 7\n",
      "42\nboot_id b\npid_namespace 4:\nstart_time 7\n",
      "42\nboot_id b\npid_namespace 4:40\nstart_time -7\n",
      "42\nboot_id b\npid_namespace 4:40\nstart_time 7x\n",
      "0\nboot_id b\npid_namespace 4:40\nstart_time 7\n",
      "-42\nboot_id b\npid_namespace 4:40\nstart_time 7\n",
      " 42\nboot_id b\npid_namespace 4:40\nstart_time 7\n",
      "99999999999999999999\nboot_id b\npid_namespace 4:40\nstart_time 7\n",
      "",
  };
  for (const char* text : notWhole) {
    // The copy starts from this process, so a failed read that still wrote a pid would show up as
    // a changed pid.
    ProcessIdentity untouched = me;
    EXPECT_FALSE(ProcessIdentity::fromText(text, untouched)) << text;
    EXPECT_EQ(untouched.pid, me.pid) << text;
  }
}

// The process id on a record's first line is read one way, for the messages
// (pidOfText) and for the record as a whole (fromText): a first line that
// does not name a process for one names none for the other.
TEST(ProcessIdentity, TheFirstLineNamesAProcessOnlyAsOneWholeNumber) {
  // The rest is always a valid record, so the first line alone decides each case.
  const std::string rest = "boot_id b\npid_namespace 4:40\nstart_time 7\n";
  struct Case {
    const char* what;
    std::string firstLine;
    long pid;
  } cases[] = {
      {"a pid", "42\n", 42},
      {"the largest pid a long holds", std::to_string(LONG_MAX) + "\n", LONG_MAX},
      {"a space before it", " 42\n", 0},
      {"a space after it", "42 \n", 0},
      {"a sign", "+42\n", 0},
      {"a minus", "-42\n", 0},
      {"zero", "0\n", 0},
      {"letters after it", "42x\n", 0},
      {"too large for a long", "99999999999999999999\n", 0},
      {"an empty line", "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.firstLine + rest;
    EXPECT_EQ(ProcessIdentity::pidOfText(text), c.pid);
    EXPECT_EQ(ProcessIdentity::pidOfText(c.firstLine), c.pid) << "the first line alone";
    ProcessIdentity read;
    EXPECT_EQ(ProcessIdentity::fromText(text, read), c.pid != 0);
    // A default record keeps pid 0, so a refused first line must leave it at 0, while an accepted
    // one fills in the same pid that pidOfText gave.
    EXPECT_EQ(read.pid, c.pid);
  }
  EXPECT_EQ(ProcessIdentity::pidOfText("42"), 0) << "a line without its end may still be being written";
  EXPECT_EQ(ProcessIdentity::pidOfText(""), 0);
}
