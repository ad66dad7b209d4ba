#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/PlatformWindow.h"
#include "support/TempDir.h"

namespace {

bool isFullScreen(PlatformWindow& w) {
  return (SDL_GetWindowFlags(w.sdlWindow()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// run.sh keeps the game in a window through QMXDEMO_WINDOWED, whatever the
// game's own full-screen option says; unset or "0", the option decides.
TEST(PlatformWindow, WindowedOverrideKeepsTheWindowOutOfFullScreen) {
  struct Case {
    const char* value;
    bool fullScreen;
  } cases[] = {{nullptr, true}, {"0", true}, {"", true}, {"1", false}, {"yes", false}};
  for (const Case& c : cases) {
    ScopedEnv env("QMXDEMO_WINDOWED", c.value);
    std::string error;
    std::unique_ptr<PlatformWindow> w(PlatformWindow::create("test", error));
    ASSERT_TRUE(w) << error;
    w->setDisplayMode(800, 600, true);
    EXPECT_EQ(isFullScreen(*w), c.fullScreen) << (c.value ? c.value : "(unset)");
    w->setDisplayMode(800, 600, false);
    EXPECT_FALSE(isFullScreen(*w));
  }
}

}  // namespace
