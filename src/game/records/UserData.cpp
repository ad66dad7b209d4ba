/*
 * Builds the names and paths of the player's files under one user data folder and tells which
 * names in that folder are files written whole, kept copies of them or leftovers of interrupted
 * writes. getUserDataPath picks the folder from U3_APP_DATA_PATH or the common data folder and
 * creates it on each call, and the other path functions build on it.
 * removeInterruptedWriteLeftovers uses the name tests to choose what is deleted and returns one
 * log line per removed file.
 */
#include "game/records/UserData.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/Kez.h"
#include "game/records/RepairLog.h"
#include "platform/Folders.h"
#include "platform/PlatformFile.h"

const char* getAppName() { return "Qmxdemo"; }

std::string getConfigFileName() { return std::string(getAppName()) + ".cfg"; }

std::string getUserDataPath(bool honourPortable) {
  // Every missing level is created, parents of the variables' folders too.
  if (const char* portable = std::getenv("U3_APP_DATA_PATH")) {
    // With the variable set but honourPortable false, the current folder is returned and nothing
    // is created.
    if (!honourPortable) return "./";
    std::string path = std::string(portable) + "/" + USER_DATA_VERSION;
    Folders::createFolders(path);
    return path + "/";
  }
  std::string path = "./";
  std::string common;
  // Without the variable the base is the common data folder's Quarnel/Qmxdemo/ when the platform
  // gives one, otherwise "./"; USER_DATA_VERSION is appended in both cases, e.g. "./3.51/".
  if (Folders::getCommonAppDataFolder(common)) path = common + "/Quarnel/Qmxdemo/";
  path += USER_DATA_VERSION;
  Folders::createFolders(path);
  return path + "/";
}

std::string getUserDataProblem() {
  // Checked once per folder: the answer only changes when the folder does.
  static std::string checkedFolder, problem;
  std::string folder = getUserDataPath(true);
  // The cache is keyed on the folder path, so a different folder is checked afresh, and stderr
  // gets one line per failing check.
  if (folder == checkedFolder) return problem;
  checkedFolder = folder;
  problem.clear();
  std::string reason;
  if (!Folders::canWriteIn(folder, reason)) {
    problem = "The user data folder " + folder + " cannot be used (" + reason +
              "): settings, screenshots and crash files are not saved this run.";
    std::fprintf(stderr, "qmxdemo: %s\n", problem.c_str());
  }
  return problem;
}

std::string getConfigFilePath() { return getUserDataPath(true) + getConfigFileName(); }

std::string getProfileFileName() { return std::string(getAppName()) + ".pro"; }

std::string getProfilePath() { return getUserDataPath(true) + getProfileFileName(); }

// When the check found a problem, the current folder is used instead.
std::string getUserDataPathNoCreate() { return getUserDataProblem().empty() ? getUserDataPath(false) : "./"; }

std::string getCrashLogPath() { return getUserDataPath(true) + "crash." + getAppName() + ".log"; }

std::string getCrashScreenshotPath() { return getUserDataPath(true) + "crash." + getAppName() + ".jpg"; }

bool isWholeWrittenUserFile(const std::string& name) {
  const std::string app = getAppName();
  if (name == getConfigFileName() || name == app + ".hst" || name == getProfileFileName()) return true;
  const std::string savegame = getProfileFileName() + ".";
  // A saved game's name is "Qmxdemo.pro." plus a kind letter and eight lower-case hex digits, nine
  // characters past the prefix: "Qmxdemo.pro.W0000001a" passes, while an upper-case "A" or a ninth
  // digit fails.
  if (name.size() != savegame.size() + 9 || name.compare(0, savegame.size(), savegame) != 0) return false;
  const char kind = name[savegame.size()];
  if (kind != 'W' && kind != 'P') return false;
  for (size_t i = savegame.size() + 1; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f')) return false;
  return true;
}

bool isKeptCopyOfUserFile(const std::string& name) {
  // A kept copy counts only when its owner is itself written whole: "Qmxdemo.hst.damaged.2"
  // passes, and "other.damaged" fails.
  const std::string owner = RepairLog::keptCopyOwner(name);
  return !owner.empty() && isWholeWrittenUserFile(owner);
}

bool isInterruptedWriteTarget(const std::string& name) {
  return isWholeWrittenUserFile(name) || isKeptCopyOfUserFile(name) || Folders::isProbeOfEndedProcess(name);
}

std::vector<std::string> removeInterruptedWriteLeftovers() {
  const std::string folder = getUserDataPath(true);
  constexpr const char* SAVE = "a save that was interrupted";
  constexpr const char* PROBE = "the start-up's folder check of a process that has ended";
  std::vector<std::string> lines;
  auto removed = [&lines](const std::string& file, const char* what) {
    lines.push_back(Kez::format("Removed '%s', left over from %s.", file.c_str(), what));
  };
  for (const std::string& name : PlatformFile::removeLeftoverTemporaryFiles(folder, isInterruptedWriteTarget)) {
    const std::string owner = PlatformFile::temporaryNameOwner(name);
    // Each removed temporary file is labelled by its owner's name; an owner that is neither
    // written whole nor a kept copy was accepted by the probe test.
    removed(name, isWholeWrittenUserFile(owner)  ? SAVE
                  : isKeptCopyOfUserFile(owner) ? "a copy of a damaged file that was interrupted"
                                                : PROBE);
  }
  // A second pass removes the probes themselves, each logged as a folder check's leftover.
  for (const std::string& name : Folders::removeProbesOfEndedProcesses(folder)) removed(name, PROBE);
  // Beside a link's file, named by its path: that folder is the player's.
  for (const std::string& path : PlatformFile::removeLeftoversBesideLinkTargets(folder, isWholeWrittenUserFile))
    removed(path, SAVE);
  return lines;
}
