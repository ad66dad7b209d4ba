/*
 * Gathers the machine report's facts on Linux. The kernel version comes from uname, memory figures
 * come from sysinfo refined by /proc/meminfo and /proc/self/status, and the process list comes
 * from scanning /proc's numeric entries. The helpers read a /proc text file whole and pull a kB
 * field out of it. An unreadable file reads as empty text, so a missing field leaves the sysinfo
 * value or zero in place.
 */
#include "platform/SystemInfo.h"

#include "platform/PlatformFile.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace SystemInfo {
namespace {

// A file of /proc's text; empty when it cannot be read.
std::string readSmallFile(const std::string& path) {
  std::string text;
  if (PlatformFile::readUnsizedFile(path, text) != 0) text.clear();
  return text;
}

// A "Name:   value kB" field of /proc/meminfo or /proc/self/status, in bytes.
bool procField(const std::string& text, const char* name, uint64_t& bytes) {
  std::string key = std::string(name) + ":";
  size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    // Only a match at a line start counts, so a search for "Cached" skips the tail of
    // "SwapCached:". A value such as "MemAvailable:  8000 kB" yields 8192000 bytes.
    if (at == 0 || text[at - 1] == '\n') {
      unsigned long long kb = 0;
      if (std::sscanf(text.c_str() + at + key.size(), "%llu", &kb) != 1) return false;
      bytes = uint64_t(kb) * 1024u;
      return true;
    }
    at += key.size();
  }
  return false;
}

// Returns everything after the last '/', or the whole path when there is none; "/usr/bin/" gives
// an empty name.
std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool getOsVersion(OsVersion& out) {
  struct utsname u;
  if (::uname(&u) != 0) return false;
  unsigned major = 0, minor = 0, build = 0;
  // A release such as "6.1.0-13-amd64" gives 6, 1 and 0. Any part that does not parse stays 0.
  std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
  out.major = major;
  out.minor = minor;
  out.build = build;
  out.platformId = PLATFORM_OTHER;
  out.servicePack = std::string(u.sysname) + " " + u.release + " " + u.version;
  return true;
}

bool getMemoryStatus(MemoryStatus& out) {
  struct sysinfo si;
  if (::sysinfo(&si) != 0) return false;
  uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  out.totalPhys = uint64_t(si.totalram) * unit;
  out.availPhys = uint64_t(si.freeram) * unit;
  uint64_t available = 0;
  // When the kernel reports MemAvailable, it replaces sysinfo's free-RAM figure as the available
  // physical memory.
  if (procField(readSmallFile("/proc/meminfo"), "MemAvailable", available)) out.availPhys = available;
  out.totalPageFile = out.totalPhys + uint64_t(si.totalswap) * unit;
  out.availPageFile = out.availPhys + uint64_t(si.freeswap) * unit;
  // This is the percent in use: 16 GiB total with 4 GiB available gives 100 - 25 = 75.
  out.memoryLoad = out.totalPhys ? uint32_t(100 - out.availPhys * 100 / out.totalPhys) : 0;
  // The process's address space: its limit (or the 47-bit user space) and
  // what is not mapped yet.
  uint64_t total = uint64_t(1) << 47;
  struct rlimit rl;
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) total = uint64_t(rl.rlim_cur);
  uint64_t used = 0;
  procField(readSmallFile("/proc/self/status"), "VmSize", used);
  out.totalVirtual = total;
  out.availVirtual = used < total ? total - used : 0;
  return true;
}

bool takeProcessSnapshot(std::vector<ProcessRecord>& out) {
  out.clear();
  DIR* dir = ::opendir("/proc");
  if (!dir) return false;
  while (struct dirent* d = ::readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(d->d_name, &end, 10);
    // Skips entries that are not all digits, such as "self".
    if (!end || *end != '\0' || pid <= 0) continue;
    std::string base = std::string("/proc/") + d->d_name;
    // "pid (comm) state ppid ...": the name may itself hold blanks and ')'.
    std::string stat = readSmallFile(base + "/stat");
    size_t open = stat.find('('), close = stat.rfind(')');
    // A process that has gone since readdir leaves empty text and fails this check, so it is left
    // out of the list.
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    char state = 0;
    long long ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %lld", &state, &ppid) != 2) continue;
    ProcessRecord r;
    r.processId = pid;
    r.parentProcessId = ppid;
    // The executable's file name when it can be read, else the first word of
    // the command line, else the kernel's short name.
    char link[4096];
    // readlink does not terminate its result, which is why one byte of room is left for the '\0'.
    // When readlink fails or yields nothing, the command line's first word is tried, and an empty
    // command line falls back to the kernel's short name. A removed executable's link ends in "
    // (deleted)", and that ending is cut.
    ssize_t n = ::readlink((base + "/exe").c_str(), link, sizeof link - 1);
    if (n > 0) {
      link[n] = '\0';
      r.exeFile = baseName(link);
      const char* deleted = " (deleted)";
      if (r.exeFile.size() > std::strlen(deleted) && r.exeFile.ends_with(deleted))
        r.exeFile.resize(r.exeFile.size() - std::strlen(deleted));
    }
    if (r.exeFile.empty()) {
      std::string cmd = readSmallFile(base + "/cmdline");
      r.exeFile = baseName(cmd.substr(0, cmd.find('\0')));
    }
    if (r.exeFile.empty()) r.exeFile = stat.substr(open + 1, close - open - 1);
    out.push_back(std::move(r));
  }
  ::closedir(dir);
  // readdir gives no particular order, so the list is sorted to keep the ascending process id
  // order.
  std::sort(out.begin(), out.end(),
            [](const ProcessRecord& a, const ProcessRecord& b) { return a.processId < b.processId; });
  return true;
}

}  // namespace SystemInfo
