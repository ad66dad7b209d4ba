/*
 * Builds the paths of the user data files: the config, profile, crash log and crash screenshot all
 * sit in one version folder, which getUserDataPath finds and creates on the way.
 */
#include "game/core/UserData.h"

#include <cstdlib>

#include "platform/Folders.h"

const char* getAppName() { return "Qmxdemo"; }

std::string getConfigFileName() { return std::string(getAppName()) + ".cfg"; }

std::string getUserDataPath(bool honourPortable) {
  // With the portable variable set, the data lives under its value plus the version folder;
  // without honourPortable the call returns the working folder and creates nothing.
  if (const char* portable = std::getenv("U3_APP_DATA_PATH")) {
    if (!honourPortable) return "./";
    std::string path = std::string(portable) + "/" + USER_DATA_VERSION;
    Folders::createFolder(path);
    return path + "/";
  }
  std::string path = "./";
  std::string common;
  // Without a common application-data folder the path stays relative, so the version folder is
  // made under the working folder.
  if (Folders::getCommonAppDataFolder(common)) {
    path = common + "/Quarnel";
    Folders::createFolder(path);
    path += "/Qmxdemo";
    Folders::createFolder(path);
    path += "/";
  }
  path += USER_DATA_VERSION;
  Folders::createFolder(path);
  return path + "/";
}

std::string getConfigFilePath() { return getUserDataPath(true) + getConfigFileName(); }

std::string getProfileFileName() { return std::string(getAppName()) + ".pro"; }

std::string getProfilePath() { return getUserDataPath(true) + getProfileFileName(); }

std::string getUserDataPathNoCreate() { return getUserDataPath(false); }

std::string getCrashLogPath() { return getUserDataPath(true) + "crash." + getAppName() + ".log"; }

std::string getCrashScreenshotPath() { return getUserDataPath(true) + "crash." + getAppName() + ".jpg"; }
