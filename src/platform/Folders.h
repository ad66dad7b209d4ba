#pragma once
#include <functional>
#include <string>
#include <vector>

// Folder helpers standing in for the platform's special folders and
// directory calls.
namespace Folders {

// The all-users application data folder: $XDG_DATA_HOME, else $HOME/.local/share
// (neither is created here). Returns false when neither can be found; `out`
// then stays untouched.
bool getCommonAppDataFolder(std::string& out);

// Creates a folder with every missing level above it. Errors (already there,
// no rights, a file in the way) are ignored, as the callers expect; the result
// says whether the folder exists afterwards.
bool createFolders(const std::string& path);

// Whether files can be written in `folder`: a probe file with some bytes is
// written there as the saves write (see PlatformFile::writeWholeFileAtomically)
// and removed again. False with the reason (the folder is missing, is a file,
// is on a read-only or full disk...).
bool canWriteIn(const std::string& folder, std::string& reason);

// Whether `name` is the name of canWriteIn's probe (".write-test.<pid>",
// the process id in plain decimal, without leading zeros, below the largest
// any Linux system gives) written by a process that no longer runs: such a
// probe, or a temporary file of one, is what a start killed during its
// folder check left behind.
bool isProbeOfEndedProcess(const std::string& name);

// Calls `visit` with the name and the path of every entry of `folder`; a
// folder that cannot be listed has none.
void forEachEntry(const std::string& folder,
                  const std::function<void(const std::string& name, const std::string& path)>& visit);

// Removes the probes (".write-test.<pid>", isProbeOfEndedProcess) that the
// folder checks of processes that have ended left in `folder`: a start
// killed between the probe's write and its removal leaves it. Only a regular
// file holding exactly the probe's bytes (512 zeros) is removed; a running
// process's probe, a file of that name with other bytes, and anything that
// is no regular file stay. Returns the removed names.
std::vector<std::string> removeProbesOfEndedProcesses(const std::string& folder);

// Copies a file over another, replacing it: its first `limit` bytes when
// that is not negative, then `tail` (`tailLength` bytes). It only opens,
// reads, writes and closes, so a signal handler may call it. Returns false
// on any failure.
bool copyFile(const char* from, const char* to, long limit = -1, const char* tail = nullptr, size_t tailLength = 0);

// Full path of the running executable.
std::string executablePath();

}  // namespace Folders
