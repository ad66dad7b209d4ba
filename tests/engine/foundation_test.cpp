// The engine's foundation: method names for the log, the log file and fatal
// errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/Logger.h"
#include "support/LiveEngine.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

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

// A copy opens its run's log as soon as it settles on its user data folder, before
// any engine exists: lines logged before the engine go there, and the engine
// handed it writes on in it, whose header stays the only one. The log goes
// with the engine: no later engine finds it.
TEST(Logger, LinesBeforeTheEngineAndTheEngineHandedItWriteInTheRunsLog) {
  LiveEngine engine;
  ASSERT_EQ(Logger::run(), nullptr);
  std::unique_ptr<Logger> runLog = Logger::openRun();
  Logger* const opened = runLog.get();
  EXPECT_EQ(Logger::run(), opened);
  EXPECT_EQ(kezLogger(), opened);
  KEZ_LOG("%s", "before the engine");
  Kez* started = engine.start(std::move(runLog));
  EXPECT_EQ(started->logger, opened);
  engine.stop();
  EXPECT_EQ(Logger::run(), nullptr);
  EXPECT_EQ(kezLogger(), nullptr);
  const std::vector<std::string> lines = engine.logLines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Application: Qmxdemo version 3.51"), 1);
  EXPECT_EQ(lines[0], "Application: Qmxdemo version 3.51");
  EXPECT_TRUE(lines[5].ends_with("(): before the engine")) << lines[5];
  EXPECT_EQ(lines[6], "Kez::Kez(): KezDX8 game engine.");
  EXPECT_EQ(lines.back(), "Kez::~Kez(): Done. Clean exit.");
}

// A log file that stops taking lines (a full disk: here it is /dev/full from
// its first line, or from when a line comes after the engine closed it) is
// said once on stderr, naming the file and the reason, and every line from
// then on goes to stderr whole: those the engine logs, and those added after
// it ended (the player's files are saved last of all).
TEST(Logger, ALogFileThatCannotBeWrittenSaysSoOnceAndItsLinesGoToStderr) {
  struct Case {
    const char* what;
    bool fullFromTheStart;
  } cases[] = {{"full from the start", true}, {"full after the engine closed it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveEngine engine;
    const std::string path = engine.dir.path() + "/Qmxdemo.log";
    if (c.fullFromTheStart) fs::create_symlink("/dev/full", path);
    ::testing::internal::CaptureStderr();
    engine.start();
    KEZ_LOG("%s", "a line of the running engine");
    engine.stop();
    if (!c.fullFromTheStart) {
      fs::remove(path);
      fs::create_symlink("/dev/full", path);
    }
    EXPECT_TRUE(Logger::logAfterClose("%s", "a line after the engine"));
    EXPECT_TRUE(Logger::logAfterClose("%s", "another line after the engine"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string said = "qmxdemo: cannot write the log file ./Qmxdemo.log any more (No space left on device); "
                             "the rest of the log goes to stderr.\n";
    const size_t at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once";
    std::vector<std::string> lines;
    for (size_t start = at + said.size(), end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(err.substr(start, end - start));
    ASSERT_GE(lines.size(), 2u) << err;
    std::regex timed(R"((\+[0-9]+)?\t[^\r]*)");
    for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, timed)) << l;
    EXPECT_TRUE(lines[lines.size() - 2].ends_with("\ta line after the engine")) << lines[lines.size() - 2];
    EXPECT_TRUE(lines.back().ends_with("\tanother line after the engine")) << lines.back();
    const bool engineLinesOnStderr = err.find("\tKez::~Kez(): Done. Clean exit.\n") != std::string::npos;
    EXPECT_EQ(engineLinesOnStderr, c.fullFromTheStart);
    if (c.fullFromTheStart) {
      EXPECT_TRUE(lines[0].ends_with("\tApplication: Qmxdemo version 3.51")) << lines[0];
      EXPECT_NE(err.find("(): a line of the running engine\n"), std::string::npos) << err;
    } else {
      EXPECT_EQ(lines.size(), 2u) << err;
      fs::remove(path);
    }
  }
}

TEST(Logger, FormatTime) {
  EXPECT_EQ(Logger::formatTime(0, ""), "");
  EXPECT_EQ(Logger::formatTime(86400 * 365, "%Y").size(), 4u);
}

TEST(ErrorManagerDeathTest, InternalErrorWritesCrashLogAndExitsWithMinusOne) {
  TempDir dir("internal-error");  // where the death test's child leaves its crash log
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

// Between the lock and the engine (the player's files are loaded then) a
// fatal error ends the run's log as one after the first frame does: its
// line, "Forced exit." and the log copied to the crash log.
TEST(ErrorManagerDeathTest, AFatalErrorBeforeTheEngineEndsTheRunsLogAndLeavesTheCrashLog) {
  TempDir dir("error-before-engine");
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  fs::path oldCwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EXIT(
      {
        std::unique_ptr<Logger> runLog = Logger::openRun();
        KEZ_ERROR("Forced failure before the engine");
      },
      ::testing::ExitedWithCode(255), "^Error: Forced failure before the engine\n Function: ");
  fs::current_path(oldCwd);
  const std::string log = readWholeFile(dir.path() + "/Qmxdemo.log");
  EXPECT_EQ(readWholeFile(dir.path() + "/3.51/crash.Qmxdemo.log"), log);
  const std::vector<std::string> lines = splitCrLfLines(log);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "\tApplication: Qmxdemo version 3.51");
  EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"((\+[0-9]+)?\tErrorManager::error\(\): Error: Forced failure )"
                                                    R"(before the engine)")))
      << lines[5];
  EXPECT_TRUE(lines.back().ends_with("\tErrorManager::error(): Forced exit.")) << lines.back();
}

// A log file that stops taking lines (here its descriptor is turned into
// /dev/full) sends the rest of the log to stderr. A fatal error (or, with
// `signal`, SIGABRT) comes after 2000 lines went there; the crash log it
// leaves must start with what the file took: that is returned, and the
// rest of the crash log, as lines.
struct CrashLogAfterTheLogFileStopped {
  std::string log;
  std::vector<std::string> after;
};
CrashLogAfterTheLogFileStopped crashAfterTheLogFileStopped(bool signal) {
  TempDir dir(std::string("stopped-log-") + (signal ? "signal" : "error"));
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  fs::path oldCwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EXIT(
      {
        std::unique_ptr<Logger> runLog = Logger::openRun();
        ErrorManager* crashSignals = signal ? new ErrorManager() : nullptr;
        (void)crashSignals;
        KEZ_LOG("%s", "the last line the file takes");
        ::dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), Logger::openLogDescriptor());
        for (int i = 0; i < 2000; ++i) KEZ_LOG("on stderr %04d", i);
        if (signal) std::raise(SIGABRT);
        KEZ_ERROR("Forced failure after the log file stopped");
      },
      ::testing::ExitedWithCode(255),
      "cannot write the log file ./Qmxdemo.log any more \\(No space left on device\\)");
  fs::current_path(oldCwd);
  CrashLogAfterTheLogFileStopped result;
  result.log = readWholeFile(dir.path() + "/Qmxdemo.log");
  const std::string crash = readWholeFile(dir.path() + "/3.51/crash.Qmxdemo.log");
  EXPECT_TRUE(std::regex_search(result.log, std::regex(R"(\(\): the last line the file takes\r\n$)"))) << result.log;
  EXPECT_EQ(crash.substr(0, result.log.size()), result.log);
  if (crash.size() > result.log.size()) result.after = splitCrLfLines(crash.substr(result.log.size()));
  return result;
}

// The crash log of a fatal error is then what the file took, then the last
// lines that went to stderr, whole and at most 64 KiB of them, which end
// with the error and "Forced exit.".
TEST(ErrorManagerDeathTest, AFatalErrorAfterTheLogFileStoppedLeavesWhatItTookAndTheLastLines) {
  const CrashLogAfterTheLogFileStopped crash = crashAfterTheLogFileStopped(false);
  const std::vector<std::string>& after = crash.after;
  size_t afterBytes = 0;
  for (const std::string& line : after) afterBytes += line.size() + 2;
  EXPECT_LE(afterBytes, 64u * 1024u);
  std::regex onStderr(R"((\+[0-9]+)?\t.*\(\): on stderr ([0-9]{4}))");
  std::smatch m;
  ASSERT_FALSE(after.empty());
  ASSERT_TRUE(std::regex_match(after[0], m, onStderr)) << after[0];
  int next = std::stoi(m[2]);
  EXPECT_GT(next, 0) << "the oldest lines that went to stderr are not all kept";
  size_t i = 0;
  for (; i < after.size() && std::regex_match(after[i], m, onStderr); ++i, ++next) EXPECT_EQ(std::stoi(m[2]), next);
  EXPECT_EQ(next, 2000) << "the last line on stderr before the error";
  ASSERT_EQ(after.size() - i, 5u);  // the error's four lines, then "Forced exit."
  EXPECT_TRUE(std::regex_match(after[i], std::regex(R"((\+[0-9]+)?\tErrorManager::error\(\): Error: Forced )"
                                                    R"(failure after the log file stopped)")))
      << after[i];
  EXPECT_TRUE(after.back().ends_with("\tErrorManager::error(): Forced exit.")) << after.back();
}

// A crash signal's handler can only add its own lines to what the file took.
TEST(ErrorManagerDeathTest, ACrashSignalAfterTheLogFileStoppedLeavesWhatItTookAndItsLines) {
  EXPECT_EQ(crashAfterTheLogFileStopped(true).after,
            (std::vector<std::string>{"\tErrorManager::error(): Unhandled exception: signal 6 (SIGABRT).",
                                      "\tErrorManager::error(): Forced exit."}));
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
