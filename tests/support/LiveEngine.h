#pragma once
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "support/TempDir.h"

// A real engine object for one test: a fresh folder that is both the current
// folder (log file, edition file) and the portable user data folder (settings
// file in its "3.51" subfolder). Files can be placed before `start`.
class LiveEngine {
 public:
  LiveEngine() : portable("U3_APP_DATA_PATH", dir.path().c_str()), oldCwd(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directories(dir.path() + "/3.51");
  }
  ~LiveEngine() {
    stop();
    std::filesystem::current_path(oldCwd);
  }
  LiveEngine(const LiveEngine&) = delete;
  LiveEngine& operator=(const LiveEngine&) = delete;

  // The engine writes in `runLog`, the run's log opened before it, when one is given.
  Kez* start(std::unique_ptr<Logger> runLog = nullptr) { return new Kez(std::move(runLog)); }
  void stop() { delete kez; }

  std::string settingsPath() const { return dir.path() + "/3.51/Qmxdemo.cfg"; }
  std::string logText() const { return readWholeFile(dir.path() + "/Qmxdemo.log"); }
  // The log's messages without the time column and line ends.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(logText());
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      size_t tab = l.find('\t');
      lines.push_back(tab == std::string::npos ? l : l.substr(tab + 1));
    }
    return lines;
  }
  bool logHas(const std::string& line) const {
    for (const std::string& l : logLines())
      if (l == line) return true;
    return false;
  }

  TempDir dir;

 private:
  ScopedEnv portable;
  std::filesystem::path oldCwd;
};
