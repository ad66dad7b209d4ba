// The application's foundation: file names and folders, the log file, fatal
// errors and the single-instance guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/ErrorManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/Logger.h"
#include "game/core/Global.h"
#include "platform/SingleInstance.h"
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

TEST(KezMethod, ReducesSignaturesToClassAndMethod) {
  struct Case {
    const char* pretty;
    const char* expected;
  } cases[] = {
      {"virtual void Kez::runFrame()", "Kez::runFrame"},
      {"Logger::Logger()", "Logger::Logger"},
      {"static void ErrorManager::error(const char*, ...)", "ErrorManager::error"},
      {"bool CkezDX8frameworkApp::OnIdle(long int)", "CkezDX8frameworkApp::OnIdle"},
      {"const char* foo()", "foo"},
  };
  for (const Case& c : cases) EXPECT_EQ(kezMethodName(c.pretty), c.expected) << c.pretty;
  EXPECT_STREQ(kezSourceName("/work/x/src/engine/TimeKeeper.cpp"), "engine/TimeKeeper.cpp");
}

namespace {
std::vector<std::string> splitCrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i; (i = text.find("\r\n", start)) != std::string::npos; start = i + 2)
    lines.push_back(text.substr(start, i - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}
}  // namespace

TEST(Logger, HeaderThenTimedLines) {
  TempDir dir;
  ScopedEnv noPortable("U3_APP_DATA_PATH", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
  {
    Logger logger;
    ASSERT_TRUE(logger.isOpen());
    usleep(3000);
    logger.log("%s(): %s", "Test::run", "after a pause");
    logger.log("%d%%", 5);
  }
  auto lines = splitCrLfLines(readWholeFile(Logger::getLogFilePath()));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "\tApplication: Qmxdemo version 3.51");  // the first line carries no number
  std::regex timed(R"((\+[0-9]+)?\t.*)");
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, timed)) << l;
  EXPECT_NE(lines[1].find("Patch level: A"), std::string::npos);
  EXPECT_NE(lines[2].find("Executing "), std::string::npos);
  EXPECT_NE(lines[3].find("Log file: "), std::string::npos);
  EXPECT_NE(lines[4].find("Log date: "), std::string::npos);
  EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(\+[0-9]+\tTest::run\(\): after a pause)"))) << lines[5];
  EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"((\+[0-9]+)?\t5%)"))) << lines[6];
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

// Not even the current folder takes the log (it was removed under the
// program): the lines go to stderr, after a line that says so.
TEST(Logger, WithoutAnyWritableFolderTheLogGoesToStderr) {
  TempDir dir;
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  fs::path oldCwd = fs::current_path();
  fs::create_directory(dir.file("gone"));
  fs::current_path(dir.file("gone"));
  fs::remove(dir.file("gone"));
  ::testing::internal::CaptureStderr();
  {
    Logger logger;
    EXPECT_TRUE(logger.isOpen());
    logger.log("%s(): %s", "Test::run", "still logged");
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  fs::current_path(oldCwd);
  EXPECT_EQ(err.find("qmxdemo: cannot write the log file ./Qmxdemo.log (No such file or directory); the log goes to "
                     "stderr.\n"),
            0u)
      << err;
  EXPECT_NE(err.find("\tApplication: Qmxdemo version 3.51\n"), std::string::npos) << err;
  EXPECT_NE(err.find("\tTest::run(): still logged\n"), std::string::npos) << err;
}

TEST(Logger, FormatTime) {
  EXPECT_EQ(Logger::formatTime(0, ""), "");
  EXPECT_EQ(Logger::formatTime(86400 * 365, "%Y").size(), 4u);
}

TEST(ErrorManagerDeathTest, InternalErrorWritesCrashLogAndExitsWithMinusOne) {
  TempDir dir;
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
  fs::path oldCwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EXIT(
      {
        new Kez();
        KEZ_ERROR("Forced failure for a test");
      },
      ::testing::ExitedWithCode(255), "^Error: Forced failure for a test\n Function: .*\\(\\)\n File: .*\n Line: ");
  fs::current_path(oldCwd);
  std::string crash = readWholeFile(dir.path() + "/3.51/crash.Qmxdemo.log");
  ASSERT_FALSE(crash.empty());
  auto lines = splitCrLfLines(crash);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with("ErrorManager::error(): Forced exit.")) << lines.back();
  EXPECT_NE(crash.find("Kez::Kez(): Started."), std::string::npos);
}

TEST(ErrorManagerDeathTest, AssertionNamesTheStatement) {
  TempDir dir;
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  int focusLostTime = 0;
  EXPECT_EXIT(KEZ_ASSERT(focusLostTime != 0), ::testing::ExitedWithCode(255),
              "^Error: Assertion failed.\n Statement: focusLostTime != 0\n Function: .*\n File: .*foundation_test.cpp\n "
              "Line: [0-9]+");
}

TEST(ErrorManager, ResultCodeNames) {
  EXPECT_EQ(ErrorManager::hresultToString(0), "S_OK");
  EXPECT_EQ(ErrorManager::hresultToString(1), "S_OK");  // S_FALSE is a success code
  EXPECT_NE(ErrorManager::hresultToString(long(int32_t(0x80004005))).find("(0x80004005)"), std::string::npos);
}

TEST(SingleInstance, OneHolderPerLockFileAndStaleLocksDoNotCount) {
  TempDir dir;
  std::string lock = dir.file("Qmxdemo.lock");
  long pid = -1;
  std::string reason;
  EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::NOT_RUNNING);
  {
    // A lock file left behind by a copy that died holds a pid but no lock.
    std::ofstream(lock) << "999999\n";
  }
  EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::NOT_RUNNING);
  {
    SingleInstance first;
    EXPECT_EQ(first.acquire(lock, pid, reason), SingleInstance::Lock::TAKEN);
    SingleInstance second;
    EXPECT_EQ(second.acquire(lock, pid, reason), SingleInstance::Lock::HELD);
    EXPECT_EQ(pid, long(getpid()));
    EXPECT_EQ(std::stoi(readWholeFile(lock)), getpid());
    // A holder that cannot be signalled (here: its pid names no process).
    { std::ofstream(lock) << "2147483646\n"; }
    EXPECT_EQ(SingleInstance::requestStop(lock, 100, pid, reason), SingleInstance::Stop::FAILED);
    EXPECT_EQ(pid, 2147483646L);
    EXPECT_EQ(reason, "No such process");
  }
  SingleInstance again;
  EXPECT_EQ(again.acquire(lock, pid, reason), SingleInstance::Lock::TAKEN);
}

TEST(SingleInstance, ALockFileThatCannotBeMadeIsSaidNotIgnored) {
  TempDir dir;
  { std::ofstream(dir.file("file")) << "not a folder"; }
  SingleInstance guard;
  long pid = -1;
  std::string reason;
  EXPECT_EQ(guard.acquire(dir.file("file/Qmxdemo.lock"), pid, reason), SingleInstance::Lock::UNAVAILABLE);
  EXPECT_EQ(reason, "Not a directory");
}
