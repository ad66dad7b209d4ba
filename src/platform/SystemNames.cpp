/*
 * Reads the host name, the effective user's name and a monotonic millisecond counter from the
 * system.
 */
#include "platform/SystemNames.h"

#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace SystemNames {

std::string computerName() {
  char buf[256] = {};
  // The zeroed buffer and the byte held back keep the name terminated even if it was cut short.
  if (::gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

std::string userName() {
  // Falls back to USER when the effective uid has no passwd entry, and then to empty.
  if (struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* u = std::getenv("USER");
  return u ? u : "";
}

uint32_t getTickCount() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

}  // namespace SystemNames
