// Every test runs without a display or a sound card: the offscreen video driver
// and the dummy audio driver, unless the environment already names others.
// (The test runner's own setting carries only the first of the two.)
//
// Each test process also works in a folder of its own, which is also its
// portable user data folder and the place of the common one: the log file
// goes to the current folder and the settings file below it, so tests that
// ctest runs side by side never share or truncate each other's files. A user
// data folder named by the caller's environment is not used: the tests must
// not read what the caller's own games saved there (a saved wave would be
// resumed) nor change it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const bool headlessDrivers = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

struct ProcessFolder {
  std::string path;
  pid_t owner = 0;
  ProcessFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmxcwd.XXXXXX").string();
    if (::mkdtemp(tmpl.data()) && ::chdir(tmpl.c_str()) == 0) {
      path = tmpl;
      owner = ::getpid();
      // The settings file too: no test reads or changes the machine's own,
      // nor the common folder's under the caller's home.
      ::setenv("U3_APP_DATA_PATH", path.c_str(), 1);
      ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
  }
  ~ProcessFolder() {
    // Only the process that made it cleans it up (not forked death-test children).
    if (path.empty() || ::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(path, ec);
  }
};
ProcessFolder processFolder;

}  // namespace
