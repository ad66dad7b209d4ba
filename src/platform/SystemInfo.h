#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the machine report needs of the platform: the system's version record,
// the memory status and a snapshot of the running processes, read from uname,
// sysinfo and /proc. Each call answers false when its source cannot be read.
namespace SystemInfo {

// Platform ids of the version record; this system is neither kind of Windows.
constexpr uint32_t PLATFORM_WINDOWS_9X = 1;
constexpr uint32_t PLATFORM_WINDOWS_NT = 2;
constexpr uint32_t PLATFORM_OTHER = 0x100;

struct OsVersion {
  uint32_t major = 0, minor = 0, build = 0;
  uint32_t platformId = PLATFORM_OTHER;
  std::string servicePack;  // free text about the build
};
bool getOsVersion(OsVersion& out);

// Bytes, except `memoryLoad` (percent of physical memory in use).
struct MemoryStatus {
  uint32_t memoryLoad = 0;
  uint64_t totalPhys = 0, availPhys = 0;
  uint64_t totalPageFile = 0, availPageFile = 0;
  uint64_t totalVirtual = 0, availVirtual = 0;
};
bool getMemoryStatus(MemoryStatus& out);

struct ProcessRecord {
  int64_t processId = -1;
  int64_t parentProcessId = 0;
  std::string exeFile;  // executable file name without its folder
};
// Every process, in ascending process id order.
bool takeProcessSnapshot(std::vector<ProcessRecord>& out);

}  // namespace SystemInfo
