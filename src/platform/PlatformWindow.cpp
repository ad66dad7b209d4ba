#include "platform/PlatformWindow.h"

#include <csignal>

PlatformWindow* PlatformWindow::instance_ = nullptr;

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;
void onStopSignal(int) { g_stopRequested = 1; }
}  // namespace

void PlatformWindow::installStopSignal() {
  struct sigaction sa = {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
}

PlatformWindow* PlatformWindow::create(const std::string& title, std::string& error) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!w) {
    error = SDL_GetError();
    return nullptr;
  }
  auto* pw = new PlatformWindow();
  pw->window_ = w;
  instance_ = pw;
  return pw;
}

PlatformWindow::~PlatformWindow() {
  if (window_) SDL_DestroyWindow(window_);
  if (instance_ == this) instance_ = nullptr;
}

void PlatformWindow::show() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  shown_ = true;
}

void PlatformWindow::destroy() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_ = false;
  destroyed_ = true;
}

int PlatformWindow::addEventListener(std::function<void(const SDL_Event&)> listener) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void PlatformWindow::removeEventListener(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->first == id) {
      listeners_.erase(it);
      return;
    }
}

void PlatformWindow::pumpEvents(Handler& handler) {
  if (g_stopRequested) {
    g_stopRequested = 0;
    handler.onClose();
    if (destroyed_) return;
  }
  SDL_Event e;
  while (!destroyed_ && SDL_PollEvent(&e)) {
    for (auto& l : listeners_) l.second(e);
    switch (e.type) {
      case SDL_QUIT:
        handler.onClose();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) handler.onClose();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) handler.onActivate(false);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) handler.onActivate(true);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) handler.onLButtonDown(e.button.x, e.button.y);
        break;
      default:
        break;
    }
  }
}
