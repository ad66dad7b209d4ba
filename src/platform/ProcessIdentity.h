#pragma once
#include <string>

// What tells one process from every other, where a process id alone does
// not: the same number names another process on another system sharing a
// folder, in another pid namespace (a container or sandbox), or once the
// process has ended and its id is given again. A process is the one
// recorded only when all of these match.
class ProcessIdentity {
 public:
  long pid = 0;
  // The system's start (/proc/sys/kernel/random/boot_id): another system,
  // or this one started again, has another.
  std::string bootId;
  // The pid namespace the process id is a number of (/proc/self/ns/pid).
  unsigned long long namespaceDevice = 0, namespaceInode = 0;
  // When the process started, in clock ticks from the system's start
  // (/proc/<pid>/stat): a process that got the id later started later.
  unsigned long long startTime = 0;

  // This process's identity as /proc tells it. False, with the reason, when
  // /proc cannot tell it (not mounted, or mounted for another namespace).
  static bool ofThisProcess(ProcessIdentity& out, std::string& reason);
  // The start time of the process `pid` of this system: 0, or the error
  // number (ENOENT when there is no such process).
  static int startTimeOf(long pid, unsigned long long& ticks);
  // The start time in the text of a /proc/<pid>/stat file (its field 22,
  // counted after the last ')': the command name before it may hold any
  // character); false when the text has none.
  static bool startTimeFromStat(const std::string& stat, unsigned long long& ticks);

  // The identity as lines of text: the process id alone on the first, then
  // "boot_id ...", "pid_namespace DEVICE:INODE" and "start_time TICKS".
  std::string toText() const;
  // Reads toText's lines (in any order after the first; others are passed
  // by). False when any of them is missing or malformed, as in a text that
  // holds only a process id.
  static bool fromText(const std::string& text, ProcessIdentity& out);
  // The process id on the first line of such a text, read as fromText reads
  // it: the whole line, ended, is a decimal number above 0 (digits only, no
  // sign or space) that a long holds. 0 when the first line is anything
  // else, so a text that fromText refuses for its first line names no
  // process either.
  static long pidOfText(const std::string& text);
};
