#include "platform/ProcessIdentity.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatformFile.h"

namespace {
// The files of /proc that tell it.
constexpr const char BOOT_ID_FILE[] = "/proc/sys/kernel/random/boot_id";
constexpr const char NAMESPACE_FILE[] = "/proc/self/ns/pid";
// The fields of /proc/<pid>/stat after the command name's ')' begin with
// field 3; the start time is field 22.
constexpr int FIRST_FIELD_AFTER_NAME = 3, START_TIME_FIELD = 22;

// `text` as a whole as an unsigned decimal number: digits only, nothing
// before or after them.
bool parseDecimal(std::string_view text, unsigned long long& value) {
  const char* end = text.data() + text.size();
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// The process id that the first line of `text` is, and where the line after
// it begins (`next`); 0 when that line is not a number from 1 to LONG_MAX
// as a whole, or has no end yet (it may still be being written).
long firstLinePid(std::string_view text, size_t& next) {
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return 0;
  next = end + 1;
  unsigned long long number = 0;
  if (!parseDecimal(text.substr(0, end), number) || number == 0 || number > (unsigned long long)(LONG_MAX)) return 0;
  return long(number);
}
}  // namespace

bool ProcessIdentity::ofThisProcess(ProcessIdentity& out, std::string& reason) {
  ProcessIdentity me;
  me.pid = long(::getpid());
  // A /proc mounted for another pid namespace would tell of other processes.
  char self[32] = {};
  const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
  if (n < 0) {
    reason = failure("/proc/self", errno);
    return false;
  }
  if (std::to_string(me.pid) != self) {
    reason = "/proc is not this process's pid namespace's";
    return false;
  }
  if (int error = PlatformFile::readUnsizedFile(BOOT_ID_FILE, me.bootId)) {
    reason = failure(BOOT_ID_FILE, error);
    return false;
  }
  while (!me.bootId.empty() && (me.bootId.back() == '\n' || me.bootId.back() == ' ')) me.bootId.pop_back();
  if (me.bootId.empty() || me.bootId.find_first_of(" \n") != std::string::npos) {
    reason = std::string(BOOT_ID_FILE) + ": no boot id in it";
    return false;
  }
  struct stat ns;
  if (::stat(NAMESPACE_FILE, &ns) != 0) {
    reason = failure(NAMESPACE_FILE, errno);
    return false;
  }
  me.namespaceDevice = ns.st_dev;
  me.namespaceInode = ns.st_ino;
  if (int error = startTimeOf(me.pid, me.startTime)) {
    reason = failure("/proc/" + std::to_string(me.pid) + "/stat", error);
    return false;
  }
  out = me;
  return true;
}

int ProcessIdentity::startTimeOf(long pid, unsigned long long& ticks) {
  std::string stat;
  if (int error = PlatformFile::readUnsizedFile("/proc/" + std::to_string(pid) + "/stat", stat)) return error;
  return startTimeFromStat(stat, ticks) ? 0 : EINVAL;
}

bool ProcessIdentity::startTimeFromStat(const std::string& stat, unsigned long long& ticks) {
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return false;
  ++at;
  for (int field = FIRST_FIELD_AFTER_NAME;; ++field) {
    if (at >= stat.size() || stat[at] != ' ') return false;
    const size_t begin = at + 1, end = std::min(stat.find_first_of(" \n", begin), stat.size());
    if (end == begin) return false;  // one space between fields, and none empty
    if (field == START_TIME_FIELD) return parseDecimal(std::string_view(stat).substr(begin, end - begin), ticks);
    at = end;
  }
}

std::string ProcessIdentity::toText() const {
  return std::to_string(pid) + "\nboot_id " + bootId + "\npid_namespace " + std::to_string(namespaceDevice) + ":" +
         std::to_string(namespaceInode) + "\nstart_time " + std::to_string(startTime) + "\n";
}

long ProcessIdentity::pidOfText(const std::string& text) {
  size_t next = 0;
  return firstLinePid(text, next);
}

bool ProcessIdentity::fromText(const std::string& text, ProcessIdentity& out) {
  ProcessIdentity got;
  bool boot = false, space = false, start = false;
  size_t at = 0;
  got.pid = firstLinePid(text, at);
  if (got.pid == 0) return false;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Only whole lines: a line without its end may still be being written.
    if (end == std::string::npos) return false;
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    const size_t gap = line.find(' ');
    if (gap == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, gap), value = line.substr(gap + 1);
    if (name == "boot_id") {
      got.bootId = std::string(value);
      boot = !value.empty() && value.find(' ') == std::string_view::npos;
    } else if (name == "pid_namespace") {
      const size_t colon = value.find(':');
      space = colon != std::string_view::npos && parseDecimal(value.substr(0, colon), got.namespaceDevice) &&
              parseDecimal(value.substr(colon + 1), got.namespaceInode);
    } else if (name == "start_time") {
      start = parseDecimal(value, got.startTime);
    }
  }
  if (!boot || !space || !start) return false;
  out = got;
  return true;
}
