#pragma once
// Helpers shared by the fuzz targets of the player's files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

inline std::string& userDataFolder() {
  static std::string folder;
  return folder;
}

// Points U3_APP_DATA_PATH at a fresh folder of the target's own, removed at
// exit, so nothing the target builds reads or writes the machine's files.
inline void useFreshUserDataFolder() {
  std::string& folder = userDataFolder();
  folder = (std::filesystem::temp_directory_path() / "qmxfuzz.XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(userDataFolder(), ec);
  });
  ::setenv("U3_APP_DATA_PATH", folder.c_str(), 1);
}

// A broken property is a crash the fuzzer reports with its input.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace fuzzsupport
