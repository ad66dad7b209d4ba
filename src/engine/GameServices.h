#pragma once
#include <cstdint>
#include <string>

// What the engine needs of the game: file names and folders. The game
// defines these functions; the engine only declares them, so engine code never
// includes game headers.

// The application name, "Qmxdemo", behind every file name.
const char* getAppName();
// The user data folder, ending in "/". `honourPortable` false gives "./" when a
// portable folder is set (the log file and the ".net" crash file use that).
std::string getUserDataPath(bool honourPortable);
// The settings file: the user data folder plus the application name and ".cfg".
std::string getConfigFilePath();
// The folder of the log file: the current folder when the user data folder
// cannot be used.
std::string getUserDataPathNoCreate();
// Why the user data folder cannot be used (it cannot be created or written),
// as a sentence for the log; empty when it can. The first time a folder is
// found unusable the sentence also goes to stderr. The program then runs on
// without saving anything for the player.
std::string getUserDataProblem();
// A save of one of the player's files failed: the game logs it with its
// reason, each time, and tells the player once a run.
void reportFailedSave(const char* method, const std::string& path, const std::string& reason);
// "crash.Qmxdemo.log" and "crash.Qmxdemo.jpg" in the user data folder.
std::string getCrashLogPath();
std::string getCrashScreenshotPath();

// ---- what the screen framework reads of the application object ----
class Context;
class ContextManager;
class KezBase;

// The hosted game server, ticked and drawn before the screens; null while no
// game is hosted.
KezBase* getHostedServer();
// The "Are you sure?" screen that Escape pushes on a screen flagged for it;
// null while there is none.
Context* getConfirmationScreen();
// The program's screen stack; null while there is none.
ContextManager* getScreenStack();
// A new mouse pointer for the screen stack's pointer layer; null while the
// game has none.
KezBase* createMousePointer();
// Options of the player's configuration record: "Show fps", "Maximum fps",
// the detail level (0 = lowest, MAX_DETAIL_LEVEL the highest; the console
// writes it) and the first player's fire key (a key code). Without a record
// they are the defaults of a new one.
constexpr int32_t MAX_DETAIL_LEVEL = 1;
bool getShowFpsOption();
int32_t getMaximumFpsOption();
int32_t getDetailLevelOption();
void setDetailLevelOption(int32_t level);
int32_t getFireKeyOption();
