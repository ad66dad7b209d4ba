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
// resumed) nor change it. Temporary folders (TempDir) are made beside it.
//
// Every death test runs its statement in a fresh run of the test binary, not
// in a fork of this process: a fork copies only the calling thread, and a
// lock that another thread (the audio device's, a driver's) held at that
// moment, the memory allocator's say, would stay taken in the child for
// ever. That child, like a child that plays a role (ChildRole), finds its
// parent's folder in the environment and works in it, so what it leaves
// behind goes when the parent removes the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/ChildRole.h"

namespace {

const bool headlessDrivers = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

// QMX_TEST_FOLDER names the folder; QMX_TEST_FOLDER_SHARER the process whose
// children may work in it: the one that made it, or a child that works in it
// and starts children of its own. A run of the binary that is not such a
// child (started by a user whose environment still holds the two variables,
// say) makes its own folder and removes it at its end.
constexpr const char* FOLDER_VARIABLE = "QMX_TEST_FOLDER";
constexpr const char* SHARER_VARIABLE = "QMX_TEST_FOLDER_SHARER";

// The folder of the test binary that started this process, when it was one.
std::string parentsFolder() {
  const char* folder = std::getenv(FOLDER_VARIABLE);
  const char* sharer = std::getenv(SHARER_VARIABLE);
  if (!folder || !*folder || !sharer || std::to_string(::getppid()) != sharer) return "";
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) ? folder : "";
}

struct ProcessFolder {
  std::string root;
  pid_t owner = 0;
  ProcessFolder() {
    root = parentsFolder();
    const bool adopted = !root.empty();
    if (!adopted) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "qmxrun-XXXXXX").string();
      if (!::mkdtemp(tmpl.data())) {
        ::unsetenv(FOLDER_VARIABLE);
        ::unsetenv(SHARER_VARIABLE);
        return;
      }
      root = tmpl;
      owner = ::getpid();
      ::setenv(FOLDER_VARIABLE, root.c_str(), 1);
    }
    ::setenv(SHARER_VARIABLE, std::to_string(::getpid()).c_str(), 1);
    // A child playing a role goes on where its parent stood, with its
    // parent's settings.
    if (adopted && ChildRole::playingOne()) return;
    const std::string run = root + "/run";
    std::error_code ec;
    std::filesystem::create_directories(run, ec);
    if (::chdir(run.c_str()) != 0) return;
    // The settings file too: no test reads or changes the machine's own,
    // nor the common folder's under the caller's home.
    ::setenv("U3_APP_DATA_PATH", run.c_str(), 1);
    ::setenv("XDG_DATA_HOME", run.c_str(), 1);
  }
  ~ProcessFolder() {
    // Only the process that made it cleans it up, not a child working in it.
    if (root.empty() || ::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(root, ec);
  }
};
ProcessFolder processFolder;

class FreshDeathTests : public ::testing::Environment {
 public:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
::testing::Environment* const freshDeathTests = ::testing::AddGlobalTestEnvironment(new FreshDeathTests);

}  // namespace
