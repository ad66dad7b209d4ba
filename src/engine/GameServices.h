#pragma once
#include <string>

// What the engine needs of the game: file names and folders. The game core
// defines these functions; the engine only declares them, so engine code never
// includes game headers.

// The application name, "Qmxdemo", behind every file name.
const char* getAppName();
// The user data folder, ending in "/". `honourPortable` false gives "./" when a
// portable folder is set (the log file and the ".net" crash file use that).
std::string getUserDataPath(bool honourPortable);
// The settings file: the user data folder plus the application name and ".cfg".
std::string getConfigFilePath();
// The folder of the log file.
std::string getUserDataPathNoCreate();
// "crash.Qmxdemo.log" and "crash.Qmxdemo.jpg" in the user data folder.
std::string getCrashLogPath();
std::string getCrashScreenshotPath();
