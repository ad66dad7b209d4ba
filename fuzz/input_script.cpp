// Input scripts as a user writes them: parsed, then played for a while with no
// program running (the input goes nowhere), so every command kind runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputScript script(std::string(reinterpret_cast<const char*>(data), size));
  for (int frame = 0; frame < 256 && script.playing(); ++frame) script.step();
  return 0;
}
