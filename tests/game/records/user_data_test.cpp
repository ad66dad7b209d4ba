// The user data folder and the file names in it: portable and common
// folders, every missing level made, and an unusable folder said once with the
// log moved to the current folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/GameServices.h"
#include "engine/Logger.h"
#include "game/core/Global.h"
#include "game/records/UserData.h"
#include "platform/PlatformFile.h"
#include "support/EndedProcess.h"
#include "support/TempDir.h"
#include "support/WriteInAnotherProcess.h"

namespace fs = std::filesystem;

TEST(UserData, PortableFolderHoldsPlayerFilesButNotTheLog) {
  TempDir dir;
  ScopedEnv env("U3_APP_DATA_PATH", dir.path().c_str());
  EXPECT_EQ(getUserDataPath(true), dir.path() + "/3.51/");
  EXPECT_TRUE(fs::is_directory(dir.path() + "/3.51"));
  EXPECT_EQ(getUserDataPath(false), "./");
  EXPECT_EQ(getUserDataPathNoCreate(), "./");
  EXPECT_EQ(getConfigFilePath(), dir.path() + "/3.51/Qmxdemo.cfg");
  EXPECT_EQ(getCrashLogPath(), dir.path() + "/3.51/crash.Qmxdemo.log");
  EXPECT_EQ(getCrashScreenshotPath(), dir.path() + "/3.51/crash.Qmxdemo.jpg");
  EXPECT_EQ(Logger::getLogFilePath(), "./Qmxdemo.log");
  EXPECT_EQ(Global::getWadName(), "./Qmxdemo.dat");
}

TEST(UserData, CommonFolderGetsMakerGameAndVersionLevels) {
  TempDir dir;
  ScopedEnv noPortable("U3_APP_DATA_PATH", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
  std::string expected = dir.path() + "/Quarnel/Qmxdemo/3.51/";
  EXPECT_EQ(getUserDataPath(true), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  // Asking again changes nothing, and the log follows the same folder here.
  EXPECT_EQ(getUserDataPath(false), expected);
  EXPECT_EQ(Logger::getLogFilePath(), expected + "Qmxdemo.log");
}

TEST(UserData, EveryMissingLevelIsCreated) {
  TempDir dir;
  struct Case {
    const char* portable;  // U3_APP_DATA_PATH below the temporary folder, or none
    const char* xdg;       // XDG_DATA_HOME below it, or none
    const char* home;      // HOME below it
    const char* expected;  // the user data folder below it
  } cases[] = {
      {"/a/b", nullptr, "/h1", "/a/b/3.51/"},
      {nullptr, "/x/y/share", "/h2", "/x/y/share/Quarnel/Qmxdemo/3.51/"},
      {nullptr, nullptr, "/h3", "/h3/.local/share/Quarnel/Qmxdemo/3.51/"},
  };
  for (const Case& c : cases) {
    auto below = [&](const char* p) { return p ? dir.path() + p : std::string(); };
    std::string portable = below(c.portable), xdg = below(c.xdg), home = below(c.home);
    ScopedEnv envPortable("U3_APP_DATA_PATH", c.portable ? portable.c_str() : nullptr);
    ScopedEnv envXdg("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
    ScopedEnv envHome("HOME", home.c_str());
    EXPECT_EQ(getUserDataPath(true), dir.path() + c.expected);
    EXPECT_TRUE(fs::is_directory(dir.path() + c.expected)) << c.expected;
    EXPECT_EQ(getUserDataProblem(), "") << c.expected;
  }
}

// A regular file where a folder should be: the folder cannot be made (tests
// run as root, so rights would not stop it). The log goes to the current
// folder and says why; so does stderr, once.
TEST(UserData, UnusableFolderIsSaidAndTheLogGoesToTheCurrentFolder) {
  TempDir dir;
  { std::ofstream(dir.file("file")) << "not a folder"; }
  fs::path oldCwd = fs::current_path();
  fs::current_path(dir.path());
  for (bool portable : {true, false}) {
    std::string place = dir.path() + "/file/" + (portable ? "portable" : "share");
    ScopedEnv envPortable("U3_APP_DATA_PATH", portable ? place.c_str() : nullptr);
    ScopedEnv envXdg("XDG_DATA_HOME", place.c_str());
    std::string folder = portable ? place + "/3.51/" : place + "/Quarnel/Qmxdemo/3.51/";
    ::testing::internal::CaptureStderr();
    std::string problem = getUserDataProblem();
    EXPECT_EQ(getUserDataProblem(), problem);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(problem, "The user data folder " + folder +
                           " cannot be used (Not a directory): settings, screenshots and crash files are not saved "
                           "this run.");
    EXPECT_EQ(err, "qmxdemo: " + problem + "\n");
    EXPECT_EQ(getUserDataPathNoCreate(), "./");
    fs::remove("Qmxdemo.log");
    {
      Logger logger;
      EXPECT_EQ(logger.getPath(), "./Qmxdemo.log");
    }
    EXPECT_NE(readWholeFile("Qmxdemo.log").find("\tLogger::Logger(): " + problem + "\r\n"), std::string::npos);
  }
  fs::current_path(oldCwd);
}

// A start removes what killed writes left: in the user data folder, and
// beside the file each of the player's links names (a save through a link
// writes its temporary file there), only that file's own temporary files;
// each removal is logged, saying what it was. The player's other files in
// the linked folder stay.
TEST(UserData, LeftoversOfKilledWritesAreRemovedBesideLinkedFilesToo) {
  TempDir dir;
  ScopedEnv env("U3_APP_DATA_PATH", (dir.path() + "/user").c_str());
  const std::string user = getUserDataPath(true), sync = dir.path() + "/sync/";
  fs::create_directories(sync + "folder");
  auto write = [](const std::string& path) { std::ofstream(path) << "bytes"; };
  const std::pair<const char*, std::string> links[] = {
      {"Qmxdemo.pro", "../../sync/profiles"},           // relative
      {"Qmxdemo.hst", sync + "record"},                 // absolute
      {"Qmxdemo.pro.W0000002a", sync + "wave"},         // its file not made yet
      {"Qmxdemo.cfg", "Qmxdemo.cfg.link"},              // a link to a link
      {"Qmxdemo.cfg.link", sync + "settings"},
      {"notes.txt", sync + "notes"},                    // no file of the program's
      {"Qmxdemo.pro.P0000002a", sync + "folder"},       // a folder: never saved through
  };
  for (const auto& [name, to] : links) fs::create_symlink(to, user + name);
  const auto own = [](const std::string& name, uint32_t word) { return PlatformFile::temporaryName(name, word); };
  const std::string ended = endedProcessId();
  ASSERT_NE(ended, "");
  // A name of the program's form whose check is wrong by one digit.
  const auto wrongCheck = [](std::string name) {
    name.back() = name.back() == '0' ? '1' : '0';
    return name;
  };
  struct Case {
    std::string path;
    bool removed;
  } cases[] = {
      {sync + "profiles", false},
      {sync + own("profiles", 0xab12cd), true},
      {sync + "record", false},
      {sync + own("record", 0), true},
      {sync + own("wave", 0x0badcafe), true},
      {sync + "settings", false},
      {sync + own("settings", 0xffffffff), true},
      // The player's files beside them, look-alikes of the program's too.
      {sync + "profiles.backup", false},
      {sync + "profiles.tmp-latest", false},
      {sync + "record.tmp-before", false},
      {sync + "settings.tmp-a1b2c3", false},                 // an older program's form
      {sync + wrongCheck(own("record", 7)), false},
      {sync + "record" + own("profiles", 7).substr(8), false},  // the profiles file's digits
      {sync + own("record.damaged", 1), false},
      {sync + own("other", 1), false},
      {sync + own("Qmxdemo.pro", 1), false},
      {sync + own("Qmxdemo.cfg.link", 1), false},
      {sync + "notes", false},
      {sync + own("notes", 1), false},
      {sync + own("folder", 1), false},
      // In the user data folder, as before.
      {user + own("Qmxdemo.hst", 0xab12cd), true},
      {user + own(".write-test." + ended, 0x2a), true},
      // The check's own form only: the process id in plain decimal, one a
      // process can have.
      {user + own(".write-test.00" + ended, 0x2a), false},
      {user + own(".write-test.99999999", 0x2a), false},
      {user + own("notes.txt", 1), false},
      {user + "Qmxdemo.pro.tmp-backup", false},
      {user + "Qmxdemo.hst.tmp-before", false},
      {user + "Qmxdemo.hst.tmp-a1b2c3", false},
      {user + wrongCheck(own("Qmxdemo.pro", 5)), false},
      {user + "Qmxdemo.pro" + own("Qmxdemo.hst", 5).substr(11), false},  // the record's digits
  };
  for (const Case& c : cases) write(c.path);

  std::vector<std::string> lines = removeInterruptedWriteLeftovers();
  std::sort(lines.begin(), lines.end());
  const std::string canonicalSync = fs::canonical(sync).string() + "/";
  std::vector<std::string> expected = {
      "Removed '" + own(".write-test." + ended, 0x2a) +
          "', left over from the start-up's folder check of a process that has ended.",
      "Removed '" + own("Qmxdemo.hst", 0xab12cd) + "', left over from a save that was interrupted.",
  };
  for (const std::string& name :
       {own("profiles", 0xab12cd), own("record", 0), own("wave", 0x0badcafe), own("settings", 0xffffffff)})
    expected.push_back("Removed '" + canonicalSync + name + "', left over from a save that was interrupted.");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
  for (const auto& [name, to] : links) EXPECT_EQ(fs::read_symlink(user + name), to) << name;
  // Nothing is left to remove at the next start.
  EXPECT_TRUE(removeInterruptedWriteLeftovers().empty());
}

namespace {

// The names of the temporary files (".tmp-") in `folder`.
std::vector<std::string> temporaryFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) names.push_back(e.path().filename());
  return names;
}

// Another running copy's save of its profiles file: the file's path, then
// "unnamed" or "named", how it makes its temporary file.
const WriteInAnotherProcess::Work theirSave("UserData.theirSave", [](const ChildRole::Words& words) {
  PlatformFile::unnamedTemporaryFiles = words.at(1) == "unnamed";
  return PlatformFile::writeWholeFileAtomically(words.at(0), "new", 3);
});

}  // namespace

// Two installations whose profiles files are links to one file in a synced
// folder: while the other copy is inside a save of it, at any step between
// making its temporary file and renaming it, a start of this one leaves that
// file alone and the save completes. What a save killed at that step left is
// removed and logged. Both where temporary files are made without a name and
// locked before they are named, and where they are made under their name.
TEST(UserData, AStartLeavesAnotherRunningCopysSaveAloneAndRemovesAKilledOnes) {
  TempDir dir;
  const std::string sync = dir.path() + "/sync/", theirs = dir.path() + "/theirs/3.51/Qmxdemo.pro";
  ScopedEnv env("U3_APP_DATA_PATH", (dir.path() + "/mine").c_str());
  const std::string user = getUserDataPath(true);
  fs::create_directories(sync);
  fs::create_directories(dir.path() + "/theirs/3.51");
  fs::create_symlink(sync + "profiles", user + "Qmxdemo.pro");
  fs::create_symlink("../../sync/profiles", theirs);
  using Step = PlatformFile::WriteStep;
  struct Case {
    Step step;
    bool killed;
    bool unnamed;
  };
  std::vector<Case> cases;
  for (bool unnamed : {true, false})
    for (Step step : {Step::MADE, Step::WRITTEN, Step::RIGHTS_SET})
      for (bool killed : {false, true}) cases.push_back({step, killed, unnamed});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << int(c.step) << (c.killed ? ", killed" : ", running")
                                      << (c.unnamed ? ", made unnamed" : ", made named"));
    std::ofstream(sync + "profiles") << "old";
    PlatformFile::unnamedTemporaryFiles = c.unnamed;
    WriteInAnotherProcess other(theirSave, {theirs, c.unnamed ? "unnamed" : "named"}, "", c.step);
    ASSERT_TRUE(other.stopped());
    const std::vector<std::string> during = temporaryFilesIn(sync);
    ASSERT_EQ(during.size(), 1u);
    if (c.killed) {
      ASSERT_TRUE(other.kill());
    }
    const std::vector<std::string> lines = removeInterruptedWriteLeftovers();
    if (c.killed) {
      EXPECT_EQ(lines, std::vector<std::string>{"Removed '" + fs::canonical(sync).string() + "/" + during[0] +
                                                "', left over from a save that was interrupted."});
      EXPECT_EQ(readWholeFile(sync + "profiles"), "old");
    } else {
      EXPECT_EQ(lines, std::vector<std::string>());
      EXPECT_TRUE(fs::exists(sync + during[0]));
      EXPECT_EQ(other.resume(), 0) << "the save completes";
      EXPECT_EQ(readWholeFile(sync + "profiles"), "new");
    }
    EXPECT_EQ(temporaryFilesIn(sync), std::vector<std::string>());
    EXPECT_TRUE(fs::is_symlink(user + "Qmxdemo.pro"));
  }
  PlatformFile::unnamedTemporaryFiles = true;
}

// A start killed between its folder check's write and the probe's removal
// leaves ".write-test.<pid>" (512 zero bytes, the process id in plain
// decimal) in the user data folder: a later start removes the probe of a
// process that has ended, and logs it. The probe of a running one (a copy
// starting beside this one) stays, and so does every look-alike: other
// bytes, leading zeros, a process id no system gives.
TEST(UserData, AFolderChecksProbeIsRemovedOnceItsProcessHasEnded) {
  TempDir dir;
  ScopedEnv env("U3_APP_DATA_PATH", dir.path().c_str());
  const std::string user = getUserDataPath(true);
  const std::string ended = endedProcessId(), otherEnded = endedProcessId();
  ASSERT_NE(ended, "");
  ASSERT_NE(otherEnded, "");
  const std::string probe = ".write-test.", zeros(512, '\0');
  std::string marked = zeros;
  marked[300] = 1;
  struct Case {
    std::string name;
    std::string bytes;
    bool removed;
  } cases[] = {
      {probe + ended, zeros, true},
      {probe + otherEnded, "Ann's tip", false},  // a player's text
      {probe + "00" + ended, zeros, false},
      {probe + "99999999", zeros, false},  // larger than any process id
      {probe + "4194304", zeros, false},   // one above the largest a system may give
      {probe + std::to_string(::getpid()), zeros, false},
      {probe + std::to_string(::getppid()), zeros, false},
      {probe + "0", zeros, false},
      {probe + "abc", zeros, false},
      {probe, zeros, false},
      {probe + ended + ".old", zeros, false},
      {probe + "9999999999", zeros, false},
      {"write-test." + ended, zeros, false},
      {"Qmxdemo.hst", zeros, false},
  };
  for (const Case& c : cases) std::ofstream(user + c.name, std::ios::binary) << c.bytes;
  // The probe's name holding other bytes of the same length, or one byte
  // fewer or more, stays too.
  const std::pair<std::string, std::string> lookalikes[] = {{probe + endedProcessId(), marked},
                                                             {probe + endedProcessId(), zeros.substr(1)},
                                                             {probe + endedProcessId(), zeros + '\0'}};
  for (const auto& [name, bytes] : lookalikes) std::ofstream(user + name, std::ios::binary) << bytes;
  fs::create_directory(user + probe + "88888");  // a folder of that name stays
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (c.removed)
      expected.push_back("Removed '" + c.name +
                         "', left over from the start-up's folder check of a process that has ended.");
  }
  std::vector<std::string> lines = removeInterruptedWriteLeftovers();
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(user + c.name), !c.removed) << c.name;
  for (const auto& [name, bytes] : lookalikes) EXPECT_EQ(readWholeFile(user + name), bytes) << name;
  EXPECT_TRUE(fs::is_directory(user + probe + "88888"));
  EXPECT_TRUE(removeInterruptedWriteLeftovers().empty());
}
