// Every test runs without a display or a sound card: the offscreen video driver
// and the dummy audio driver, unless the environment already names others.
// (The test runner's own setting carries only the first of the two.)
#include <cstdlib>

namespace {

const bool headlessDrivers = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace
