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
// The probe's name: this mark and the process id of the copy that writes it.
constexpr const char PROBE_MARK[] = ".write-test.";
}  // namespace

bool canWriteIn(const std::string& folder, std::string& reason) {
  // Bytes written and made durable as every save writes them: on a full disk
  // an empty file can still be made, so only a real write tells.
  const std::string probe = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + PROBE_MARK +
                            std::to_string(long(::getpid()));
  static const char bytes[512] = {};
  if (!PlatformFile::writeWholeFileAtomically(probe, bytes, sizeof bytes, &reason)) return false;
  ::unlink(probe.c_str());
  return true;
}

bool isProbeOfEndedProcess(const std::string& name) {
  const size_t mark = sizeof PROBE_MARK - 1;
  if (name.size() <= mark || name.size() > mark + 9 || name.compare(0, mark, PROBE_MARK) != 0) return false;
  long pid = 0;
  for (size_t i = mark; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    pid = pid * 10 + (name[i] - '0');
  }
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
    struct stat st;
    if (isProbeOfEndedProcess(name) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::unlink(path.c_str()) == 0)
      removed.push_back(name);
  });
  return removed;
}

bool copyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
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
