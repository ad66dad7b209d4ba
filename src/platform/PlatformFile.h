#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A file opened for reading or writing through the C runtime, closed when the
// object is deleted. Stands in for the framework's file class: the file manager
// hands these out, and the archive and image writers write through them.
class PlatformFile {
 public:
  enum Mode { READ, WRITE };

  PlatformFile() = default;
  ~PlatformFile();
  PlatformFile(const PlatformFile&) = delete;
  PlatformFile& operator=(const PlatformFile&) = delete;

  // Opens `path` for reading (shared with other readers and writers), or creates
  // or truncates it for writing. On failure returns false and keeps the reason
  // (strerror text) in `errorText()` and its error number in `errorNumber()`.
  bool open(const std::string& path, Mode mode);
  void close();
  bool isOpen() const { return file != nullptr; }

  // Reads up to `length` bytes; returns the count actually read (short at the
  // end, or on a read error, whose reason is then kept as for `open`).
  size_t read(void* buffer, size_t length);
  // Writes all `length` bytes; false when any could not be written.
  bool write(const void* data, size_t length);
  // Moves to an absolute position from the start; false on failure.
  bool seek(uint64_t position);
  // Length of the file in bytes, or -1 when it cannot be learnt.
  int64_t length();
  // Flushes and closes a written file; false when any write failed or the
  // data did not reach the disk. A regular file that was not written whole is
  // then removed, so no partial file is left (the reason is in errorText()).
  bool finish();

  const std::string& errorText() const { return error; }
  int errorNumber() const { return errorCode; }

  // Writes `data` to `path` through a temporary file in the same folder that is
  // then renamed over `path`, so the previous copy survives any failure, and
  // syncs the folder so that the new name outlives a power cut. A symbolic
  // link at `path` is followed (link after link): the file it names is
  // written, through a temporary file beside it, and the link stays. A file
  // that is replaced keeps its rights (and, for root, its owner); a new one
  // gets 0644. A file whose owner-write bit is clear is read-only by the
  // player's choice and is not replaced ("Permission denied"), nor is a
  // folder or anything that is no regular file. Returns false (and leaves no
  // temporary file) when anything fails, with the reason (strerror text of
  // the step that failed) in `reason` when one is given. The temporary file
  // is locked (flock) from before it has its name until it is renamed or
  // removed, so a start of another copy that writes beside the same linked
  // file never takes it (removeLeftoverTemporaryFiles).
  static bool writeWholeFileAtomically(const std::string& path, const void* data, size_t length,
                                       std::string* reason = nullptr);
  // The name of the temporary file a whole-file write of the file `name`
  // (its name without the folder) makes: "<name>.tmp-" and 16 lower-case
  // hexadecimal digits, the 8 of `word` (a random word) and the 8 of a check,
  // the 32-bit FNV-1a hash of the bytes of `name` followed by those first 8
  // digits. No person gives a copy of their own such a name, so a start can
  // tell what a killed save left from the player's look-alikes.
  static std::string temporaryName(const std::string& name, uint32_t word);
  // The name of the file whose temporary file `file` is (`file` is exactly
  // temporaryName(name, word) for some word), or "" when `file` is no such
  // name: another form, capital digits or a check that does not match.
  static std::string temporaryNameOwner(const std::string& file);
  // Removes what an interrupted whole-file write left in `folder`: regular
  // files with a temporary name (temporaryNameOwner) whose owner `isTarget`
  // accepts and that no program holds locked: the temporary file of a write
  // still going on, in this program or another, stays. Where a lock cannot
  // be taken at all (a file system without them) the file stays too.
  // Anything else, such as the player's own "<name>.backup" or
  // "<name>.tmp-backup", stays. Returns the removed file names.
  static std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& folder,
                                                               const std::function<bool(const std::string&)>& isTarget);
  // The same beside the files that links in `folder` name, for each link
  // whose name `isLink` accepts: a save through a link writes its temporary
  // file beside the file the link finally names. Only that file's own
  // temporary files are removed there; the folder's other files stay.
  // Returns the paths of the removed files.
  static std::vector<std::string> removeLeftoversBesideLinkTargets(const std::string& folder,
                                                                   const std::function<bool(const std::string&)>& isLink);
  // Removes `path` when it names the file open at `fd` (the same device and
  // inode, the name itself looked at with lstat, so a link there is not
  // followed): what was put at that name since the file was opened, another
  // file or a link, and found there by that look, stays. The look and the
  // unlink are two calls, and the unlink removes whatever has the name by
  // then: something put at the name in between, after the look, is removed
  // in the file's place. True when the name was removed.
  static bool removeIfStillNamed(const std::string& path, int fd);
  // Reads the whole text of a small file whose size the file system does not
  // say (those of /proc), up to its end: 0, or the error number.
  static int readUnsizedFile(const std::string& path, std::string& text);
  // Reads a whole file into `out`. False when it cannot be opened, is longer
  // than `limit` bytes or cannot be read whole.
  static bool readWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out);
  // Tests make writes fail here, as a full disk would ("No space left on
  // device"): while set, a whole-file write to a path for which it returns
  // true fails after writing its temporary file (which is removed again), and
  // so does the finish of a file opened for writing at such a path (which is
  // removed).
  static std::function<bool(const std::string& path)> failWholeFileWrite;
  // The steps of making a file under its temporary name, in order: the
  // file is there (named and locked), its bytes are written, its rights are
  // set (and it is on the disk), and, for writeNewFile, it has its own name,
  // however it was given (where a link gave it, the temporary name is
  // removed next). Tests stop or kill a write at each of them through
  // `onWriteStep`, which is called with the path of the file being written
  // (as the caller gave it) and the step.
  enum class WriteStep { MADE, WRITTEN, RIGHTS_SET, NAMED };
  static std::function<void(const std::string& path, WriteStep step)> onWriteStep;
  // Temporary files are made without a name, locked, and then named where
  // the file system can (Linux's O_TMPFILE, and a link from /proc);
  // elsewhere, or when such a file cannot be named for any reason but a
  // taken name, they are made under their name and locked at once. Tests
  // clear this to take the second way on any file system.
  static bool unnamedTemporaryFiles;
  // The calls that give a file made whole its name: linking a file made
  // without a name (where the file system can make one), a hard link, and a
  // rename that refuses a taken name. Tests make them fail here, as file
  // systems without them do: while set, a call for which it returns an
  // error number fails with that error; 0 runs it.
  enum class NamingCall { UNNAMED_LINK, HARD_LINK, REFUSING_RENAME };
  static std::function<int(NamingCall call)> failNamingCall;
  // Tests make reads fail here, as a file the user may not read would: while
  // set, opening a path for reading for which it returns an error number (for
  // example EACCES) fails with that error; 0 opens it as usual.
  static std::function<int(const std::string& path)> failOpenForReading;

  // Creates the file `path` with `data` and the rights `mode`, unless
  // something named `path` exists already (a dangling link too), which is
  // never replaced. The file is made whole under a temporary name beside it
  // (locked, as for writeWholeFileAtomically) and only then given its name,
  // so the name never holds an empty, cut or private file, even when the
  // program is killed; the file and its name are on the disk before it
  // returns. The name is given by a hard link, else by a rename that
  // refuses a taken name, else (a file system with neither) by a rename
  // once the name is seen free. Returns 0, or the error number (EEXIST when
  // the name is taken).
  static int writeNewFile(const std::string& path, const void* data, size_t length, unsigned mode);
  // The file that `path` finally names: a symbolic link is followed (a
  // relative one from the link's folder), link after link; anything else,
  // nothing there included, is `path` itself. Returns 0, or the error number
  // (ELOOP for a circle of links).
  static int resolveLinks(const std::string& path, std::string& target);

 private:
  void fail(int number);

  std::FILE* file = nullptr;
  std::string error;
  int errorCode = 0;
  std::string writtenPath;   // the path opened for writing; empty when reading
  bool writeFailed = false;  // a write failed since the file was opened
};
