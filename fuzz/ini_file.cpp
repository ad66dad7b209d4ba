// Ini text of image side files and the edition file.
#include <cstddef>
#include <cstdint>

#include "engine/MemoryIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  MemoryIniFile ini(data, uint32_t(size));
  // Read back every stored value through the getters.
  for (const auto& [joined, value] : ini.values) {
    size_t dot = joined.find('.');
    if (dot == std::string::npos) __builtin_trap();
    std::string section = joined.substr(0, dot), key = joined.substr(dot + 1);
    if (!ini.hasKey(section, key)) continue;  // a dot inside the section name splits elsewhere
    (void)ini.getInt(section, key);
    (void)ini.getBool(section, key);
  }
  return 0;
}
