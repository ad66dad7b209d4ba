// The data archive's count and directory, as read when an archive is opened.
#include <cstddef>
#include <cstdint>

#include "engine/FileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<WadEntry> entries;
  std::string error;
  if (FileManager::parseWadDirectory("fuzz.dat", data, size, size, entries, error)) {
    // Every accepted entry must lie inside the file.
    for (const WadEntry& e : entries)
      if (uint64_t(e.offset) + e.size > size) __builtin_trap();
  }
  return 0;
}
