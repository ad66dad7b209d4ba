/*
 * Wraps the single SDL window. create makes it hidden and records it as the instance; show and
 * setDisplayMode place it; createGLContext attaches a compatibility GL context. pumpEvents drains
 * SDL events on each pass, giving every event to the registered listeners first and then turning
 * close, focus and left-click events into Handler calls. A stop signal only sets a flag, which
 * pumpEvents turns into onClose on the main thread. destroy releases the context and window and
 * marks the object destroyed, which ends draining; the destructor does the same cleanup and clears
 * the instance.
 */
#include "platform/PlatformWindow.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

PlatformWindow* PlatformWindow::instance_ = nullptr;

namespace {
// volatile sig_atomic_t is the kind of object a signal handler may write and the main thread may
// later read.
volatile std::sig_atomic_t g_stopRequested = 0;
void onStopSignal(int) { g_stopRequested = 1; }
}  // namespace

void PlatformWindow::installStopSignal() {
  struct sigaction sa = {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  // Ctrl+C and a closed terminal end the program as a stop request does,
  // through its clean exit that saves the player's files. Started with
  // either ignored, it runs on: nohup ignores the hang-up, and a script's
  // background job (run.sh's game) starts with Ctrl+C ignored, as the
  // script itself turns Ctrl+C into a stop request.
  for (int signal : {SIGINT, SIGHUP}) {
    struct sigaction before = {};
    // The previous action's sa_handler tells whether the signal was ignored at start; when the
    // query fails, the signal is left as it was.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(signal, &sa, nullptr);
  }
}

PlatformWindow* PlatformWindow::create(const std::string& title, std::string& error) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // 800 x 600 is only the starting size; setDisplayMode later resizes the window or makes it full
  // screen.
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!w) {
    error = SDL_GetError();
    return nullptr;
  }
  // One extra reference keeps the GL driver, which the window loaded, loaded for
  // the whole process: later windows and contexts start faster, and the
  // driver's own allocations stay attributable.
  static bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driverPinned;
  // A second create replaces instance_; the earlier window still exists, but instance() no longer
  // returns it.
  auto* pw = new PlatformWindow();
  pw->window_ = w;
  instance_ = pw;
  return pw;
}

PlatformWindow::~PlatformWindow() {
  destroyGLContext();
  if (window_) SDL_DestroyWindow(window_);
  // Clears instance_ only when it still points here, so deleting an older window keeps a newer one
  // registered.
  if (instance_ == this) instance_ = nullptr;
}

void PlatformWindow::show() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  shown_ = true;
}

// The object itself stays alive; destroyed_ makes pumpEvents stop draining, even in the middle of
// a pass when a handler calls this.
void PlatformWindow::destroy() {
  destroyGLContext();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shown_ = false;
  destroyed_ = true;
}

int PlatformWindow::addEventListener(std::function<void(const SDL_Event&)> listener) {
  // Ids start at 1 and only grow, so a removed id is never handed out again.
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
  // The flag is cleared before onClose runs, so a signal that arrives during the handler is kept
  // for the next pass.
  if (g_stopRequested) {
    g_stopRequested = 0;
    handler.onClose();
    // onClose may have destroyed the window; the queued events are then left undrained.
    if (destroyed_) return;
  }
  SDL_Event e;
  while (!destroyed_ && SDL_PollEvent(&e)) {
    // Listeners see every event before the handler does, close events included.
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

bool PlatformWindow::windowedOnly() {
  const char* v = std::getenv("QMXDEMO_WINDOWED");
  // Any non-empty value other than "0" counts: "1" or "yes" forces windowed, while "" and "0" do
  // not.
  return v && *v && std::strcmp(v, "0") != 0;
}

void PlatformWindow::setDisplayMode(int width, int height, bool fullScreen) {
  if (!window_) return;
  if (fullScreen && !windowedOnly()) {
    // Desktop full screen keeps the desktop's resolution, so width and height are not used here.
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Full screen is left before the border, size and position are set.
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

std::vector<std::array<int, 3>> PlatformWindow::displayModes() {
  std::vector<std::array<int, 3>> modes;
  SDL_DisplayMode m;
  // Only display 0 is asked; a negative count (an error) skips the loop, and the desktop mode is
  // then used instead.
  int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i)
    if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0)
      modes.push_back({m.w, m.h, int(SDL_BYTESPERPIXEL(m.format)) * 8});
  if (modes.empty() && SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0)
    modes.push_back({m.w, m.h, int(SDL_BYTESPERPIXEL(m.format)) * 8});
  return modes;
}

bool PlatformWindow::createGLContext(bool accelerated, std::string& error) {
  // A later call only makes the existing context current again, and `accelerated` is then not
  // used.
  if (glContext_) {
    SDL_GL_MakeCurrent(window_, glContext_);
    return true;
  }
  if (!window_) {
    error = "no window";
    return false;
  }
  // A compatibility context: the device uses fixed-function drawing.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // 1 requires hardware acceleration; -1 lets the driver choose either kind.
  SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, accelerated ? 1 : -1);
  glContext_ = SDL_GL_CreateContext(window_);
  if (!glContext_) {
    error = SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, glContext_);
  return true;
}

void PlatformWindow::destroyGLContext() {
  if (!glContext_) return;
  // The context is unbound from the window before it is deleted.
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(glContext_);
  glContext_ = nullptr;
}

void PlatformWindow::setIdentityGamma() {
  // Windowed-only runs leave the display's gamma untouched as well.
  if (!window_ || windowedOnly()) return;
  Uint16 ramp[256];
  // Spreads the 8-bit levels over the 16-bit range: 0 gives 0, 128 gives 32768 and 255 gives
  // 65280.
  for (int i = 0; i < 256; ++i) ramp[i] = Uint16(i * 256);
  SDL_SetWindowGammaRamp(window_, ramp, ramp, ramp);  // not every display offers one
}
