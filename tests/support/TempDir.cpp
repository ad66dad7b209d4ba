#include "support/TempDir.h"

#include <fstream>
#include <sstream>

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void linkGameData(const std::string& folder) {
  // The archive is large: linked; the edition file copied.
  std::error_code ec;
  // Neither result is checked, and a file already present under either name stays as it is.
  std::filesystem::create_symlink(std::string(QMX_TEST_DATA_DIR) + "/Qmxdemo.dat", folder + "/Qmxdemo.dat", ec);
  std::filesystem::copy_file(std::string(QMX_TEST_DATA_DIR) + "/Qmxdemo.cfg.static", folder + "/Qmxdemo.cfg.static",
                             ec);
}
