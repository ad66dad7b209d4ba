#include "platform/Folders.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatformFile.h"

namespace Folders {

bool getCommonAppDataFolder(std::string& out) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) {
    out = xdg;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) return false;
  out = std::string(home) + "/.local/share";
  return true;
}

bool createFolders(const std::string& path) {
  // Every level from the top down; a level that exists already is passed by.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string level = path.substr(0, end);
    if (!level.empty() && level.back() != '/') ::mkdir(level.c_str(), 0755);
    if (end == std::string::npos) break;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
// The probe's name: this mark and the process id of the copy that writes it,
// in plain decimal; its bytes: this many zeros.
constexpr const char PROBE_MARK[] = ".write-test.";
constexpr size_t PROBE_BYTES = 512;
// No Linux system gives a process an id this large or larger (the highest
// pid_max the kernel allows), so a larger number is no probe of the program's.
constexpr long PID_LIMIT = 4194304;
// The most digits such an id has.
constexpr size_t PID_DIGITS = [] {
  size_t digits = 1;
  for (long largest = PID_LIMIT - 1; largest >= 10; largest /= 10) ++digits;
  return digits;
}();

// Whether the regular file `path` holds exactly the probe's bytes. It is
// read through one descriptor, which `fd` keeps open for the caller to
// check that the name still leads to it; -1 when it could not be opened.
bool holdsProbeBytes(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(PROBE_BYTES)) return false;
  // One byte more than the probe's, to see the end where the size was stale.
  char bytes[PROBE_BYTES + 1];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got != PROBE_BYTES) return false;
  for (size_t i = 0; i < PROBE_BYTES; ++i)
    if (bytes[i] != 0) return false;
  return true;
}
}  // namespace

bool canWriteIn(const std::string& folder, std::string& reason) {
  // Bytes written and made durable as every save writes them: on a full disk
  // an empty file can still be made, so only a real write tells.
  const std::string probe = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + PROBE_MARK +
                            std::to_string(long(::getpid()));
  static const char bytes[PROBE_BYTES] = {};
  if (!PlatformFile::writeWholeFileAtomically(probe, bytes, sizeof bytes, &reason)) return false;
  ::unlink(probe.c_str());
  return true;
}

bool isProbeOfEndedProcess(const std::string& name) {
  const size_t mark = sizeof PROBE_MARK - 1;
  // The process id as canWriteIn writes it: no sign, no leading zero, and
  // one a process can have.
  if (name.size() <= mark || name.size() > mark + PID_DIGITS || name.compare(0, mark, PROBE_MARK) != 0 ||
      name[mark] == '0')
    return false;
  long pid = 0;
  for (size_t i = mark; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    pid = pid * 10 + (name[i] - '0');
  }
  if (pid >= PID_LIMIT) return false;
  // A copy starting beside the running one probes before it looks for the
  // lock: its probe is not a leftover while it runs.
  return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void forEachEntry(const std::string& folder,
                  const std::function<void(const std::string& name, const std::string& path)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  while (dirent* entry = ::readdir(dir)) visit(entry->d_name, prefix + entry->d_name);
  ::closedir(dir);
}

std::vector<std::string> removeProbesOfEndedProcesses(const std::string& folder) {
  std::vector<std::string> removed;
  forEachEntry(folder, [&removed](const std::string& name, const std::string& path) {
    if (!isProbeOfEndedProcess(name)) return;
    // Only the probe's own bytes: a file of that name holding anything else
    // is someone's, whatever its name says.
    int fd = -1;
    if (holdsProbeBytes(path, fd) && PlatformFile::removeIfStillNamed(path, fd)) removed.push_back(name);
    if (fd >= 0) ::close(fd);
  });
  return removed;
}

namespace {
bool writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}
}  // namespace

bool copyFile(const char* from, const char* to, long limit, const char* tail, size_t tailLength) {
  int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (size_t left = limit < 0 ? ~size_t(0) : size_t(limit); ok && left > 0;) {
    const ssize_t n = ::read(in, buf, left < sizeof buf ? left : sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = writeAll(out, buf, size_t(n));
    left -= size_t(n);
  }
  if (ok && tailLength > 0) ok = writeAll(out, tail, tailLength);
  ::close(in);
  if (::close(out) != 0) ok = false;
  return ok;
}

std::string executablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "qmxdemo";
  buf[n] = 0;
  return buf;
}

}  // namespace Folders
