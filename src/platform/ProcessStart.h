#pragma once

// What the process settles first of all, before it opens a file or writes a
// line: the standard descriptors it may have been started without, and the
// signals that would end it where a write only failed.
class ProcessStart {
 public:
  // Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, lowest
  // first. Otherwise the next file the program opens takes that number, and
  // what is meant for stdout or stderr is written into it (the lock file,
  // opened first, would have its record overwritten by the log). False when
  // one stays closed (no /dev/null to open).
  static bool openClosedStandardDescriptors();

  // A write to a pipe that nobody reads any more (stderr piped to a program
  // that has ended) or past the file-size limit fails with EPIPE or EFBIG,
  // which every writer handles as a failed write, instead of ending the
  // process by SIGPIPE or SIGXFSZ. The signals are caught, not ignored, so a
  // program started later (the browser for a web page) gets them at their
  // defaults again; one this process was started with ignored stays ignored.
  static void failWritesInsteadOfSignals();
};
