#include "platform/PlatformFile.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/SystemRandom.h"

std::function<bool(const std::string&)> PlatformFile::failWholeFileWrite;
std::function<int(const std::string&)> PlatformFile::failOpenForReading;
std::function<void(const std::string&, PlatformFile::WriteStep)> PlatformFile::onWriteStep;
std::function<int(PlatformFile::NamingCall)> PlatformFile::failNamingCall;
bool PlatformFile::unnamedTemporaryFiles = true;

PlatformFile::~PlatformFile() { close(); }

void PlatformFile::fail(int number) {
  errorCode = number;
  error = std::strerror(number);
}

bool PlatformFile::open(const std::string& path, Mode mode) {
  close();
  writtenPath = mode == WRITE ? path : std::string();
  writeFailed = false;
  if (mode == READ && failOpenForReading)
    if (int injected = failOpenForReading(path)) {
      fail(injected);
      return false;
    }
  file = std::fopen(path.c_str(), mode == READ ? "rbe" : "wbe");
  if (!file) {
    fail(errno);
    return false;
  }
  // A folder opens for reading on Linux but cannot be read; refuse it here.
  struct stat st;
  if (mode == READ && ::fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    file = nullptr;
    fail(EISDIR);
    return false;
  }
  error.clear();
  errorCode = 0;
  return true;
}

void PlatformFile::close() {
  if (file) std::fclose(file);
  file = nullptr;
}

size_t PlatformFile::read(void* buffer, size_t length) {
  if (!file || length == 0) return 0;
  size_t got = std::fread(buffer, 1, length, file);
  if (got < length && std::ferror(file)) fail(errno);
  return got;
}

bool PlatformFile::write(const void* data, size_t length) {
  if (!file) return false;
  if (length == 0) return true;
  if (std::fwrite(data, 1, length, file) != length) {
    if (!writeFailed) fail(errno);
    writeFailed = true;
    return false;
  }
  return true;
}

bool PlatformFile::seek(uint64_t position) {
  return file && position <= uint64_t(INT64_MAX) && ::fseeko(file, off_t(position), SEEK_SET) == 0;
}

int64_t PlatformFile::length() {
  if (!file) return -1;
  struct stat st;
  if (std::fflush(file) != 0 || ::fstat(fileno(file), &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool PlatformFile::finish() {
  if (!file) return false;
  bool ok = !writeFailed;
  if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
    fail(errno);
    ok = false;
  }
  if (ok && !writtenPath.empty() && failWholeFileWrite && failWholeFileWrite(writtenPath)) {
    fail(ENOSPC);
    ok = false;
  }
  // Only a regular file is removed: never a device or a pipe the caller named.
  struct stat st;
  const bool regular = ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  if (std::fclose(file) != 0 && ok) {
    fail(errno);
    ok = false;
  }
  file = nullptr;
  // What was not written whole is of no use and would pass for a good file.
  if (!ok && regular && !writtenPath.empty()) ::unlink(writtenPath.c_str());
  return ok;
}

namespace {
// The temporary file of a whole-file write: its target's name, this mark, a
// random word and a check over the name and the word (temporaryName).
constexpr const char TEMPORARY_MARK[] = ".tmp-";
constexpr size_t TEMPORARY_WORD_DIGITS = 8, TEMPORARY_DIGITS = 2 * TEMPORARY_WORD_DIGITS;
constexpr size_t TEMPORARY_SUFFIX = sizeof TEMPORARY_MARK - 1 + TEMPORARY_DIGITS;

// The check of a temporary name: 32-bit FNV-1a over the target's name and
// the random word's digits.
uint32_t temporaryCheck(const std::string& name, const char* wordDigits) {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](char c) { hash = (hash ^ uint8_t(c)) * 16777619u; };
  for (char c : name) mix(c);
  for (size_t i = 0; i < TEMPORARY_WORD_DIGITS; ++i) mix(wordDigits[i]);
  return hash;
}

// `value` as 8 lower-case hexadecimal digits.
std::string hexWord(uint32_t value) {
  char digits[TEMPORARY_WORD_DIGITS + 1];
  std::snprintf(digits, sizeof digits, "%08x", unsigned(value));
  return std::string(digits, TEMPORARY_WORD_DIGITS);
}

// The folder that holds `file` ("." for a bare name, "/" at the top).
std::string folderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// Makes a rename in the folder of `file` lasting: until the folder's entry is
// on the disk, a power cut may bring the old name back. A file system that
// cannot sync a folder (EINVAL) and a folder that cannot be opened leave it to
// the system; returns 0 or the error number of the sync.
int syncFolderOf(const std::string& file) {
  const int fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

// `name` in `folder`, with or without its closing slash.
std::string inFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Writes all `length` bytes to `fd`; 0 or the error number (ENOSPC for a
// write that makes no progress).
int writeAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  for (size_t done = 0; done < length;) {
    const ssize_t n = ::write(fd, p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  return 0;
}

// Whether the tests make the call `call` fail here (PlatformFile::
// failNamingCall); errno then holds the error they chose.
bool refusedByTest(PlatformFile::NamingCall call) {
  if (!PlatformFile::failNamingCall) return false;
  const int error = PlatformFile::failNamingCall(call);
  if (error != 0) errno = error;
  return error != 0;
}

// Takes the lock that marks a temporary file as being written, waiting
// while a start that holds it decides about it. A file system without such
// locks leaves the file unlocked: a start cannot lock it either, and keeps it.
void lockForWriting(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Opens a new temporary file for a write of `target`, beside it, under a name
// of the program's own form (`tmp`; a name taken by anything is never opened,
// another random word is tried), locked until `fd` is closed. A start removes
// only a temporary file that no one holds, so it never takes one whose write
// goes on, in this program or in another running copy that writes beside the
// same linked file. Where the file system can, the file is made without a
// name, locked and only then named: there is no moment in which it has its
// name and no lock. Elsewhere it is made under its name and locked at once;
// should a start take it in between (it then has no name once the lock is
// ours), another is made. Returns 0 or the error number.
int openTemporaryFile(const std::string& target, std::string& tmp, int& fd) {
  constexpr int TRIES = 8;
  const std::string folder = folderOf(target), name = target.substr(target.rfind('/') + 1);
  bool unnamed = PlatformFile::unnamedTemporaryFiles;
  fd = -1;
  for (int attempt = 0; attempt < TRIES; ++attempt) {
    tmp = inFolder(folder, PlatformFile::temporaryName(name, SystemRandom::word()));
    if (unnamed && fd < 0) {
      fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      // A file system (or kernel) that cannot make a file without a name.
      if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
      if (fd < 0) unnamed = false;
      else lockForWriting(fd);
    }
    if (unnamed) {
      char self[32];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
      if (!refusedByTest(PlatformFile::NamingCall::UNNAMED_LINK) &&
          ::linkat(AT_FDCWD, self, AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
      if (errno == EEXIST) continue;
      // Without /proc, or where the system will not link such a file
      // (EPERM, EACCES, EINVAL...), it is made under its name instead: a
      // file that can be written is never refused for the way it is made.
      ::close(fd);
      fd = -1;
      unnamed = false;
    }
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    lockForWriting(fd);
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return 0;
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0) ::close(fd);
  fd = -1;
  return EEXIST;
}

// Removes the temporary file `path` unless a program holds it locked: its
// write goes on. It is removed while the lock is held, so no write can take
// it up in between; one that cannot be opened or locked at all stays.
bool removeUnlessHeld(const std::string& path) {
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  // Opened for writing where it can be: some file systems lock only such files.
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held;
  // The file found under that name, nobody writes it, and it is still there.
  const bool removed = ::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 && PlatformFile::removeIfStillNamed(path, fd);
  ::close(fd);
  return removed;
}

// Tells the tests' observer that the write of `path` reached `step`.
void reached(const std::string& path, PlatformFile::WriteStep step) {
  if (PlatformFile::onWriteStep) PlatformFile::onWriteStep(path, step);
}

// Gives the whole file `tmp` the name `path`, never in place of anything
// that has that name. A hard link fails on a taken name, and so does a
// rename that refuses one; a file system with neither (exFAT or FAT through
// FUSE: EPERM, then EINVAL) gets a plain rename once the name is seen free.
// Two programs that race for one name there both hold the same bytes (a
// copy of the same damaged file), so nothing is lost if the second replaces
// the first. Returns 0 or the error number (EEXIST for a taken name), and
// whether the file still has its temporary name too (`linked`).
int nameWithoutReplacing(const std::string& tmp, const std::string& path, bool& linked) {
  linked = false;
  if (!refusedByTest(PlatformFile::NamingCall::HARD_LINK) && ::link(tmp.c_str(), path.c_str()) == 0) {
    linked = true;
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  if (!refusedByTest(PlatformFile::NamingCall::REFUSING_RENAME) &&
      ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno == EEXIST) return EEXIST;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string PlatformFile::temporaryName(const std::string& name, uint32_t word) {
  const std::string digits = hexWord(word);
  return name + TEMPORARY_MARK + digits + hexWord(temporaryCheck(name, digits.c_str()));
}

std::string PlatformFile::temporaryNameOwner(const std::string& file) {
  if (file.size() <= TEMPORARY_SUFFIX) return "";
  const size_t mark = file.size() - TEMPORARY_SUFFIX, digits = file.size() - TEMPORARY_DIGITS;
  if (file.compare(mark, sizeof TEMPORARY_MARK - 1, TEMPORARY_MARK) != 0) return "";
  for (size_t i = digits; i < file.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(file[i])) && (file[i] < 'a' || file[i] > 'f')) return "";
  const std::string name = file.substr(0, mark);
  return file.compare(digits + TEMPORARY_WORD_DIGITS, TEMPORARY_WORD_DIGITS,
                      hexWord(temporaryCheck(name, file.c_str() + digits))) == 0
             ? name
             : "";
}

int PlatformFile::resolveLinks(const std::string& path, std::string& target) {
  // As many links as the system follows in one path.
  constexpr int MAX_LINKS = 40;
  target = path;
  for (int links = 0;; ++links) {
    struct stat st;
    // Anything but a link (nothing there included) is the file named.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (links == MAX_LINKS) return ELOOP;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), to, sizeof to);
    if (n < 0) return errno;
    if (n == 0) return ENOENT;
    if (size_t(n) == sizeof to) return ENAMETOOLONG;
    const size_t slash = target.rfind('/');
    target = to[0] == '/' || slash == std::string::npos ? std::string(to, size_t(n))
                                                         : target.substr(0, slash + 1) + std::string(to, size_t(n));
  }
}

bool PlatformFile::writeWholeFileAtomically(const std::string& path, const void* data, size_t length,
                                            std::string* reason) {
  // The first step that fails gives the reason; the temporary file goes.
  int failure = 0;
  auto failed = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  std::string target;
  if (int error = resolveLinks(path, target)) return failed(std::strerror(error));
  // The file as the player left it: its rights and owner carry over to the
  // new copy. A file whose owner may not write it (its owner-write bit is
  // clear) was made read-only on purpose; it is not replaced, whoever runs
  // the program: the bit is read, not the rights of this process, which for
  // root would allow anything, and a rename would replace it regardless.
  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return failed(std::strerror(errno));
  if (exists && S_ISDIR(old.st_mode)) return failed(std::strerror(EISDIR));
  // A device or a pipe is never replaced by a file.
  if (exists && !S_ISREG(old.st_mode)) return failed("not a regular file");
  if (exists && !(old.st_mode & S_IWUSR)) return failed(std::strerror(EACCES));

  auto step = [&failure](bool done) {
    if (!done && failure == 0) failure = errno != 0 ? errno : EIO;
    return done;
  };
  std::string tmp;
  int fd = -1;
  if (int error = openTemporaryFile(target, tmp, fd)) return failed(std::strerror(error));
  reached(path, WriteStep::MADE);
  failure = writeAll(fd, data, length);
  if (failure == 0) reached(path, WriteStep::WRITTEN);
  if (failure == 0 && failWholeFileWrite && failWholeFileWrite(path)) failure = ENOSPC;
  // The temporary file is made private to the user: a new file gets the
  // usual rights, a replaced one its own (owner first: a change of owner may
  // clear mode bits). Only root may give a file away; for others it stays
  // theirs.
  if (failure == 0 && exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    const int givenAway = ::fchown(fd, old.st_uid, old.st_gid);
    (void)givenAway;
  }
  if (failure == 0) step(::fchmod(fd, exists ? old.st_mode & 0777 : 0644) == 0);
  if (failure == 0) step(::fsync(fd) == 0);
  if (failure == 0) reached(path, WriteStep::RIGHTS_SET);
  if (failure == 0) step(::rename(tmp.c_str(), target.c_str()) == 0);
  // The lock goes only once the temporary name is gone.
  if (failure != 0) ::unlink(tmp.c_str());
  ::close(fd);
  if (failure != 0) return failed(std::strerror(failure));
  if (int error = syncFolderOf(target)) return failed(std::strerror(error));
  return true;
}

std::vector<std::string> PlatformFile::removeLeftoverTemporaryFiles(
    const std::string& folder, const std::function<bool(const std::string&)>& isTarget) {
  std::vector<std::string> removed;
  Folders::forEachEntry(folder, [&](const std::string& name, const std::string& path) {
    const std::string owner = temporaryNameOwner(name);
    if (!owner.empty() && isTarget(owner) && removeUnlessHeld(path)) removed.push_back(name);
  });
  return removed;
}

int PlatformFile::writeNewFile(const std::string& path, const void* data, size_t length, unsigned mode) {
  // A name taken by anything, a dangling link too, is refused; so is one
  // taken while the file is made (below).
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  std::string tmp;
  int fd = -1;
  if (int error = openTemporaryFile(path, tmp, fd)) return error;
  reached(path, WriteStep::MADE);
  int error = writeAll(fd, data, length);
  if (error == 0) reached(path, WriteStep::WRITTEN);
  if (error == 0 && ::fchmod(fd, mode_t(mode & 0777)) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0) reached(path, WriteStep::RIGHTS_SET);
  // The whole file gets its name only now, and never in place of another.
  bool linked = false;
  if (error == 0) error = nameWithoutReplacing(tmp, path, linked);
  const bool named = error == 0;
  if (named) reached(path, WriteStep::NAMED);
  // A renamed file has no temporary name left to remove.
  if (!named || linked) ::unlink(tmp.c_str());
  ::close(fd);
  if (error == 0) error = syncFolderOf(path);
  if (error != 0 && named) ::unlink(path.c_str());
  return error;
}

std::vector<std::string> PlatformFile::removeLeftoversBesideLinkTargets(
    const std::string& folder, const std::function<bool(const std::string&)>& isLink) {
  std::vector<std::string> removed;
  Folders::forEachEntry(folder, [&](const std::string& name, const std::string& link) {
    struct stat st;
    if (!isLink(name) || ::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    std::string target;
    if (resolveLinks(link, target) != 0) return;
    // A save writes beside a file, or beside the name of one not made yet;
    // a link to anything else (a folder) is never saved through.
    if (::lstat(target.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) return;
    // The folder as the system names it, for the log: not "user/../sync".
    char canonical[PATH_MAX];
    const std::string targetFolder = ::realpath(folderOf(target).c_str(), canonical) ? canonical : folderOf(target);
    const std::string targetName = target.substr(target.rfind('/') + 1);
    for (const std::string& left : removeLeftoverTemporaryFiles(
             targetFolder, [&targetName](const std::string& of) { return of == targetName; }))
      removed.push_back(inFolder(targetFolder, left));
  });
  return removed;
}

bool PlatformFile::removeIfStillNamed(const std::string& path, int fd) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0;
}

int PlatformFile::readUnsizedFile(const std::string& path, std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[1024];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  return error;
}

bool PlatformFile::readWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out) {
  PlatformFile in;
  if (!in.open(path, READ)) return false;
  const int64_t size = in.length();
  if (size < 0 || uint64_t(size) > limit) return false;
  out.resize(size_t(size));
  return in.read(out.data(), out.size()) == out.size();
}
