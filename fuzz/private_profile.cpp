// Settings and edition files: lookups and write-through on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CLocaleNumbers.h"
#include "platform/PrivateProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  PrivateProfile profile(text);
  const char* keys[] = {"warning", "debugLevel", "frameRate", "bEmulateLocalhost", "bMultilanguage"};
  const char* sections[] = {"Kez", "Language", "Edition"};
  for (const char* section : sections) {
    for (const char* key : keys) {
      std::string value;
      if (profile.find(section, key, value)) {
        double d;
        int32_t i;
        CLocaleNumbers::parseDouble(value.c_str(), d);
        CLocaleNumbers::parseInt(value.c_str(), i);
      }
    }
  }
  // Writing a key makes it readable with exactly that value, and writing the
  // same value again changes nothing.
  profile.set("Kez", "frameRate", "0.01500000");
  std::string value;
  if (!profile.find("Kez", "frameRate", value) || value != "0.01500000") __builtin_trap();
  std::string once = profile.text();
  profile.set("kez", "FRAMERATE", "0.01500000");
  if (profile.text() != once) __builtin_trap();
  return 0;
}
