#pragma once
#include <SDL.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

// The one top-level window and its event loop: the stand-in for the application
// framework's frame window and idle processing. Each pass of the loop drains the
// pending events (the "window messages") and then calls the idle handler once.
class PlatformWindow {
 public:
  // What the frame window does with the events the engine cares about.
  struct Handler {
    virtual ~Handler() = default;
    virtual void onClose() = 0;                 // close request (window, Alt+F4, SIGTERM, SIGINT, SIGHUP)
    virtual void onActivate(bool active) = 0;   // keyboard focus gained or lost
    virtual void onLButtonDown(int x, int y) = 0;
  };

  // Creates the window hidden, with the given title. Returns null (and fills
  // `error`) when the video system or the window cannot be created.
  static PlatformWindow* create(const std::string& title, std::string& error);
  static PlatformWindow* instance() { return instance_; }
  ~PlatformWindow();

  void show();
  void destroy();  // ends the event loop after the current pass
  bool isShown() const { return shown_; }
  bool isDestroyed() const { return destroyed_; }
  SDL_Window* sdlWindow() const { return window_; }

  // Client size and placement: a window of `width` x `height` centred on the
  // display, or the whole desktop (the picture is then scaled by the device).
  // With `QMXDEMO_WINDOWED` set (and not "0") the window never goes full
  // screen, whatever the game's settings ask: run.sh starts the game that way.
  void setDisplayMode(int width, int height, bool fullScreen);
  static bool windowedOnly();
  // The modes the display offers, as (width, height, bits per pixel); the
  // desktop mode alone when the video driver lists none.
  static std::vector<std::array<int, 3>> displayModes();
  // Sets the display's gamma ramp to the identity (where the display has one).
  void setIdentityGamma();

  // The GL context of the window, made current. `accelerated` asks for a
  // hardware-accelerated one only. False (with `error`) when it cannot be made.
  bool createGLContext(bool accelerated, std::string& error);
  void destroyGLContext();
  bool hasGLContext() const { return glContext_ != nullptr; }

  // Every SDL event is also passed to the listeners (input devices read them).
  // A listener id is returned for removal.
  int addEventListener(std::function<void(const SDL_Event&)> listener);
  void removeEventListener(int id);

  // Drains all waiting events, dispatching them to `handler`.
  void pumpEvents(Handler& handler);

  // Installs the SIGTERM handler that turns a stop request from another process
  // into a close request, handled on the main thread by pumpEvents; SIGINT
  // (Ctrl+C) and SIGHUP (a closed terminal) are one too, each unless the
  // program was started with it ignored.
  static void installStopSignal();

 private:
  PlatformWindow() = default;
  static PlatformWindow* instance_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext glContext_ = nullptr;
  bool shown_ = false;
  bool destroyed_ = false;
  int nextListener_ = 1;
  std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
};
