#pragma once
#include <string>
#include <vector>

#include "engine/GameServices.h"

// File names and the user data folder. Every file written for the player lives
// in one folder; read-only game data stays in the current folder.
//
// The folder, in order of precedence: $U3_APP_DATA_PATH/3.51/ (portable
// installations); the all-users data folder plus Quarnel/Qmxdemo/3.51/; the
// subfolder 3.51/ of the current folder. Each call creates every level that is
// missing, parents of the variables' folders included, and ignores creation
// errors; getUserDataProblem (GameServices.h) tells when the folder is unusable.

constexpr const char* USER_DATA_VERSION = "3.51";

// The settings file's name: "Qmxdemo.cfg".
std::string getConfigFileName();

// The profiles file's name, "Qmxdemo.pro", and its path in the user data
// folder (created when missing); saved games are named after that path.
std::string getProfileFileName();
std::string getProfilePath();

// True for the name of a file the program writes whole through a temporary
// file in the user data folder: the settings file, the record, the profiles
// file and the saved games beside it ("Qmxdemo.pro.W%08x", "Qmxdemo.pro.P%08x").
bool isWholeWrittenUserFile(const std::string& name);

// True for the name of a kept copy of such a file ("Qmxdemo.hst.damaged",
// "Qmxdemo.pro.damaged.1", ...; RepairLog::keptCopyName), which is made
// whole under a temporary name before it gets its own.
bool isKeptCopyOfUserFile(const std::string& name);

// True for a name whose temporary files (PlatformFile::temporaryName) a
// start removes from the user data folder: a file written whole or a kept
// copy of one (above), or the folder check's probe of a start that was
// killed (Folders::isProbeOfEndedProcess).
bool isInterruptedWriteTarget(const std::string& name);

// Removes what killed writes left behind, for a start that holds the user
// data folder's lock: in that folder the temporary files of the names
// isInterruptedWriteTarget accepts and the probes of the folder checks of
// processes that have ended, and, for each file written whole that is a
// link, the temporary files of the file the link names, beside it (only that
// file's own). Another copy with a user data folder of its own may be
// writing beside the same linked file: a temporary file that a running
// program holds stays (PlatformFile::removeLeftoverTemporaryFiles). Returns
// one log line per removed file, saying what it was.
std::vector<std::string> removeInterruptedWriteLeftovers();
