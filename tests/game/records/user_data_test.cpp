// The user data folder and the file names in it: portable and common
// folders, every missing level made, and an unusable folder said once with the
// log moved to the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/GameServices.h"
#include "engine/Logger.h"
#include "game/core/Global.h"
#include "support/TempDir.h"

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
