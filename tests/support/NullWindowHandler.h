#pragma once
#include "platform/PlatformWindow.h"

// A window handler that ignores everything, for tests that need a window only
// for its events.
struct NullWindowHandler : PlatformWindow::Handler {
  void onClose() override {}
  void onActivate(bool) override {}
  void onLButtonDown(int, int) override {}
};
