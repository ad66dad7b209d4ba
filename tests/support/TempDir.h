#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh temporary folder for one test, removed with everything in it
// afterwards. It is made in the test process's folder (QMX_TEST_FOLDER), so
// one that a death test's child leaves behind goes with that folder.
class TempDir {
 public:
  TempDir() {
    // No dot before the random part: the image reader tells formats by ".bmp",
    // ".tga" or ".jpg" anywhere in a path, and a random "qmxtest.BMp1x2" folder
    // would make every file in it look like a picture.
    std::string tmpl = (base() / "qmxtest-XXXXXX").string();
    char* p = ::mkdtemp(tmpl.data());
    path_ = p ? p : tmpl;
  }
  // A folder of this name in the test process's folder, made when missing. A
  // death test's child is a fresh run of the test in the same process
  // folder: it finds the same folder, and the test finds there afterwards
  // what the child left (its crash log, say).
  explicit TempDir(const std::string& name) : path_((base() / name).string()) {
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  static std::filesystem::path base() {
    const char* folder = std::getenv("QMX_TEST_FOLDER");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::temp_directory_path();
  }

  std::string path_;
};

// Sets an environment variable for the life of the object, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Whole file as bytes; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

// The build's stand-in data (the archive and the edition file) in `folder`.
void linkGameData(const std::string& folder);

// A fresh user data folder that is also the current folder (where the log goes),
// with the offscreen video driver: what a test needs to bring the engine up.
class EngineSandbox {
 public:
  EngineSandbox()
      : portable_("U3_APP_DATA_PATH", dir_.path().c_str()),
        video_("SDL_VIDEODRIVER", "offscreen"),
        oldCwd_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~EngineSandbox() { std::filesystem::current_path(oldCwd_); }
  EngineSandbox(const EngineSandbox&) = delete;
  EngineSandbox& operator=(const EngineSandbox&) = delete;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  ScopedEnv portable_, video_;
  std::filesystem::path oldCwd_;
};
