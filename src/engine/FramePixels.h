#pragma once
#include <functional>

// Which frames fill their pixels. Every frame does, unless a run that looks
// at few of its frames (the in-process test harness) sets `wanted`: it is
// asked in every focused frame before the frame draws, and false lets the
// frame make every draw call without filling a pixel on the GL device. A
// frame whose picture F9 saves is always filled, and so is drawing outside
// the frame (pictures, the loading screen).
struct FramePixels {
  static std::function<bool()> wanted;
};
