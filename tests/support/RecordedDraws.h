#pragma once
#include <string>
#include <vector>

#include "platform/RecordingGraphicsDevice.h"

// The draw calls the device recorded since the last look, without the buffer
// names ("drawPrimitiveVB TRIANGLESTRIP 0 4"); the record is cleared.
inline std::vector<std::string> takeDrawCalls(RecordingGraphicsDevice& d) {
  std::vector<std::string> out;
  for (const std::string& c : d.calls) {
    if (c.rfind("drawPrimitiveVB", 0) != 0) continue;
    size_t name = c.find(" vb");
    out.push_back(c.substr(0, name) + c.substr(c.find(' ', name + 1)));
  }
  d.calls.clear();
  return out;
}
