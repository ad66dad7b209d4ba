#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/PlatformFile.h"
#include "platform/ProcessIdentity.h"

namespace {
// How a process has the lock file: not at all, open, or open and holding
// its lock.
enum class Hold { NOT_OPEN, OPEN, LOCKED };

// Whether the text of a descriptor's /proc/<pid>/fdinfo entry shows that
// its open file description holds an exclusive flock: a line
// "lock:\t<n>: FLOCK  ADVISORY  WRITE <pid> <device:inode> 0 EOF".
bool showsExclusiveFlock(const std::string& fdinfo) {
  std::istringstream lines(fdinfo);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string label, id, type, mode, access;
    if (fields >> label >> id >> type >> mode >> access && label == "lock:" && type == "FLOCK" && access == "WRITE")
      return true;
  }
  return false;
}

// How the process `pid` has the file that `fd` is open on: 0 and `hold`,
// or the error number when its descriptors cannot be read.
//
// A flock belongs to the open file description it was taken through (and
// so to every descriptor that shares it: duplicates, and those a child
// inherited). The kernel lists in a descriptor's fdinfo "lock:" lines only
// the locks that its own open file description holds, so such a line on
// one of the process's descriptors of this very file (the same device and
// inode) is a direct proof that the process holds the lock; a descriptor
// of the file without one (the file opened anew) is not. A file system
// that keeps its locks to itself (FUSE passing them to its server) shows
// none, so there no process is shown to hold the lock. /proc/locks is not
// read: for a flock it shows the pid of the process that took the lock,
// which may have ended while a process that inherited its descriptor holds
// the lock on, and the device numbers there are the file system's own,
// which stat does not give on every file system (a btrfs subvolume has a
// device of its own).
int holdOf(long pid, int fd, Hold& hold) {
  hold = Hold::NOT_OPEN;
  struct stat file;
  if (::fstat(fd, &file) != 0) return errno;
  const std::string process = "/proc/" + std::to_string(pid);
  DIR* dir = ::opendir((process + "/fd").c_str());
  if (!dir) return errno;
  int error = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;  // "." and ".."
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || st.st_dev != file.st_dev || st.st_ino != file.st_ino)
      continue;
    hold = Hold::OPEN;
    std::string fdinfo;
    if (int failed = PlatformFile::readUnsizedFile(process + "/fdinfo/" + entry->d_name, fdinfo)) {
      if (failed == ENOENT) continue;  // closed since it was listed
      error = failed;
      break;
    }
    if (showsExclusiveFlock(fdinfo)) {
      hold = Hold::LOCKED;
      break;
    }
  }
  ::closedir(dir);
  return error;
}
}  // namespace

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

std::string SingleInstance::readRecord(int fd) {
  // The holder writes its record right after it took the lock.
  std::string record;
  for (int tries = 0; tries < 50; ++tries) {
    char buf[1024];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    record.assign(buf, n > 0 ? size_t(n) : 0);
    if (ProcessIdentity::pidOfText(record) != 0) break;
    PlatformClock::system().sleepMs(2);
  }
  return record;
}

SingleInstance::Lock SingleInstance::acquire(const std::string& lockPath, long& holderPid, std::string& reason) {
  holderPid = 0;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = std::strerror(errno);
    return Lock::UNAVAILABLE;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    if (error == EWOULDBLOCK) {
      holderPid = ProcessIdentity::pidOfText(readRecord(fd));
      ::close(fd);
      return Lock::HELD;
    }
    ::close(fd);
    reason = std::strerror(error);
    return Lock::UNAVAILABLE;
  }
  // Where /proc cannot tell who this is, the pid alone: "-U3stop" then
  // refuses to signal anything, and the lock guards as ever.
  ProcessIdentity me;
  std::string unknown;
  const std::string record =
      ProcessIdentity::ofThisProcess(me, unknown) ? me.toText() : std::to_string(long(::getpid())) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, record.data(), record.size(), 0) != ssize_t(record.size())) {
    // The record only serves "-U3stop" and the message of a second copy;
    // the lock itself is what guards, and it is held.
  }
  fd_ = fd;
  return Lock::TAKEN;
}

bool SingleInstance::signalHolder(int fd, const std::string& record, std::string& reason) {
  auto refuse = [&reason](const std::string& why) {
    reason = why;
    return false;
  };
  // A process that is gone shows so in each of the steps below, in its own way.
  auto failed = [&refuse](const char* doing, int error) {
    return refuse(error == ENOENT || error == ESRCH ? std::string("its process has ended")
                                                    : std::string(doing) + ": " + std::strerror(error));
  };
  ProcessIdentity recorded, here;
  if (!ProcessIdentity::fromText(record, recorded))
    return refuse("the lock file does not tell which system and process hold it");
  std::string why;
  if (!ProcessIdentity::ofThisProcess(here, why))
    return refuse("this process cannot tell which system it runs on (" + why + ")");
  if (recorded.bootId != here.bootId) return refuse("it runs on another system (its boot id is not this system's)");
  if (recorded.namespaceDevice != here.namespaceDevice || recorded.namespaceInode != here.namespaceInode)
    return refuse(
        "it runs in another process namespace (a container or sandbox), whose process ids are not this one's");
  if (recorded.pid == here.pid && recorded.startTime == here.startTime) return refuse("that is this process itself");

  // The pidfd stays on the process the id names now, and the signal goes
  // through it. The start-time check below, made after it was opened, shows
  // that /proc under that id and the pidfd are about the recorded copy: the
  // signal reaches that copy, or nothing once it has ended.
  struct Pidfd {
    int fd;
    ~Pidfd() {
      if (fd >= 0) ::close(fd);
    }
  } process{int(::syscall(SYS_pidfd_open, pid_t(recorded.pid), 0))};
  if (process.fd < 0) return failed("cannot reach its process", errno);
  unsigned long long started = 0;
  if (int error = ProcessIdentity::startTimeOf(recorded.pid, started)) return failed("cannot check its process", error);
  if (started != recorded.startTime)
    return refuse("the process of that id on this system is another one (it started at another time)");
  Hold hold = Hold::NOT_OPEN;
  if (int error = holdOf(recorded.pid, fd, hold)) return failed("cannot check its process", error);
  if (hold == Hold::NOT_OPEN) return refuse("the process of that id on this system does not have the lock file open");
  if (hold == Hold::OPEN)
    return refuse("the process of that id on this system has the lock file open but is not shown to hold its lock");
  if (::syscall(SYS_pidfd_send_signal, process.fd, SIGTERM, nullptr, 0) != 0)
    return failed("cannot signal its process", errno);
  return true;
}

SingleInstance::Stop SingleInstance::requestStop(const std::string& lockPath, int waitMs, long& pid,
                                                 std::string& reason, PlatformClock& clock) {
  pid = 0;
  reason.clear();
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Stop::NOT_RUNNING;
    reason = "cannot open " + lockPath + ": " + std::strerror(errno);
    return Stop::FAILED;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // nobody holds it: no running copy
    ::close(fd);
    return Stop::NOT_RUNNING;
  }
  const std::string record = readRecord(fd);
  pid = ProcessIdentity::pidOfText(record);
  if (!signalHolder(fd, record, reason)) {
    ::close(fd);
    return Stop::FAILED;
  }
  // Wait for the running copy to let go of its lock, for at most waitMs as
  // the clock measures them, however long each sleep between two looks
  // takes; the last look is at or after the end of the wait.
  const uint32_t limit = waitMs > 0 ? uint32_t(waitMs) : 0, began = clock.milliseconds();
  Stop stop = Stop::STILL_RUNNING;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      stop = Stop::REQUESTED;
      break;
    }
    const uint32_t passed = clock.milliseconds() - began;  // right across the counter's wrap
    if (passed >= limit) break;
    clock.sleepMs(std::min<uint32_t>(20, limit - passed));
  }
  ::close(fd);
  return stop;
}
