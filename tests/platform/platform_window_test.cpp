#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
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

// Counts the close requests the event loop passes on.
struct CloseCounter : PlatformWindow::Handler {
  void onClose() override { ++closes; }
  void onActivate(bool) override {}
  void onLButtonDown(int, int) override {}
  int closes = 0;
};

// A stop request from another process (SIGTERM), Ctrl+C (SIGINT) and a
// closed terminal (SIGHUP) reach the loop as a close request, which ends the
// program through its clean exit; a program started with Ctrl+C or its
// hang-up ignored (a script's background job, nohup) runs on.
TEST(PlatformWindow, StopSignalsAreCloseRequestsUnlessIgnoredAtTheStart) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction saved[3];
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  std::string error;
  std::unique_ptr<PlatformWindow> w(PlatformWindow::create("test", error));
  ASSERT_TRUE(w) << error;
  struct Case {
    const char* what;
    int signal;
    void (*before)(int);  // the signal's handling the program was started with
    int closes;
  } cases[] = {
      {"SIGTERM", SIGTERM, SIG_DFL, 1},
      {"SIGINT", SIGINT, SIG_DFL, 1},
      {"SIGINT, ignored at the start", SIGINT, SIG_IGN, 0},
      {"SIGHUP", SIGHUP, SIG_DFL, 1},
      {"SIGHUP, ignored at the start", SIGHUP, SIG_IGN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::signal(c.signal, c.before);
    PlatformWindow::installStopSignal();
    CloseCounter handler;
    w->pumpEvents(handler);
    ASSERT_EQ(handler.closes, 0);
    std::raise(c.signal);
    w->pumpEvents(handler);
    w->pumpEvents(handler);
    EXPECT_EQ(handler.closes, c.closes);
  }
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

}  // namespace
