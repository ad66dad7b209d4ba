#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GraphicsDevice.h"
#include "platform/RecordingGraphicsDevice.h"

// The device's back buffer as ARGB words, top row first (alpha forced to 255).
inline std::vector<uint32_t> backBufferPixels(GraphicsDevice& d) {
  LockedRect r;
  EXPECT_TRUE(d.lockBackBuffer(r));
  std::vector<uint32_t> out(size_t(r.width) * size_t(r.height));
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      out[size_t(y * r.width + x)] = reinterpret_cast<const uint32_t*>(r.bits + y * r.pitch)[x] | 0xFF000000u;
  d.unlockBackBuffer();
  return out;
}

// The draw calls among the calls a recording device has kept.
inline int countDrawCalls(const RecordingGraphicsDevice& d) {
  return int(std::count_if(d.calls.begin(), d.calls.end(),
                           [](const std::string& c) { return c.rfind("drawPrimitiveVB", 0) == 0; }));
}
