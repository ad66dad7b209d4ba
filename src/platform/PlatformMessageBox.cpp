/*
 * Writes each error text to standard error first, then shows it in an SDL error box only when
 * displayAvailable allows one. The box is owned by the game's window when that window exists.
 */
#include "platform/PlatformMessageBox.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/PlatformWindow.h"

namespace PlatformMessageBox {

bool displayAvailable() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) return false;
  // Video already running means a display is in use, whatever the environment variables say.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void showError(const char* title, const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  if (!displayAvailable()) return;
  SDL_Window* owner = PlatformWindow::instance() ? PlatformWindow::instance()->sdlWindow() : nullptr;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, owner);
}

}  // namespace PlatformMessageBox
