/*
 * Records failed saves in static state that every caller shares. failed logs each failure at once,
 * or keeps the line in pending when neither a logger nor logAfterClose takes it, and keeps one
 * player message per run. reset clears all three members.
 */
#include "game/records/SaveReport.h"

#include <utility>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Logger.h"

std::vector<std::string> SaveReport::pending;
std::string SaveReport::playerMessage;
bool SaveReport::told = false;

void SaveReport::failed(const char* method, const std::string& path, const std::string& reason) {
  const std::string line = Kez::format("%s(): Could not save '%s' (%s); what it held before is kept.", method,
                                       path.c_str(), reason.c_str());
  if (Logger* log = kezLogger()) log->log("%s", line.c_str());
  else if (!Logger::logAfterClose("%s", line.c_str())) pending.push_back(line);
  // Only a run's first failure sets the player message; told stays set until reset, so later
  // failures are only logged.
  if (told) return;
  told = true;
  // The message names only the last path component: "/u/3.51/Qmxdemo.cfg" gives "Qmxdemo.cfg", and
  // a path without '/' is used whole.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  playerMessage = Kez::format("The player's files could not be saved:|%s (%s).|What they held before is kept;|"
                              "the log names every save that failed.",
                              name.c_str(), reason.c_str());
}

void reportFailedSave(const char* method, const std::string& path, const std::string& reason) {
  SaveReport::failed(method, path, reason);
}

void SaveReport::logPending() {
  Logger* log = kezLogger();
  // Without a logger the lines stay pending for a later call.
  if (!log) return;
  for (const std::string& line : pending) log->log("%s", line.c_str());
  pending.clear();
}

std::string SaveReport::takePlayerMessage() { return std::exchange(playerMessage, {}); }

void SaveReport::reset() {
  pending.clear();
  playerMessage.clear();
  told = false;
}
