// The folder a run of the test binary works in: a child that the run
// started itself works in the run's folder; a run started by another
// program, even with the test's variables in its environment (a user's shell
// that kept them, say), makes a folder of its own and removes it at its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/ChildRole.h"
#include "support/FreshChild.h"
#include "support/TempDir.h"

namespace {

// Writes the folder this run works in to the file the one word names.
const ChildRole reportFolder("TestFolder.report", [](const ChildRole::Words& words) {
  const char* folder = std::getenv("QMX_TEST_FOLDER");
  std::ofstream(words.at(0)) << (folder ? folder : "");
  return 0;
});

std::string thisRunsFolder() {
  const char* folder = std::getenv("QMX_TEST_FOLDER");
  return folder ? folder : "";
}

}  // namespace

TEST(TestFolder, AChildOfThisRunWorksInItsFolder) {
  TempDir dir;
  FreshChild child(reportFolder, {dir.file("folder")});
  ASSERT_TRUE(child.started());
  EXPECT_TRUE(child.exitsCleanlyWithin(60));
  ASSERT_FALSE(thisRunsFolder().empty());
  EXPECT_EQ(readWholeFile(dir.file("folder")), thisRunsFolder());
}

TEST(TestFolder, ARunStartedByAnotherProgramMakesAFolderOfItsOwnAndRemovesIt) {
  TempDir dir;
  char program[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", program, sizeof program - 1), 0);
  // The shell stays the run's parent: it runs something after it.
  const std::string command = std::string("'") + program + "' --gtest_filter=-* && true";
  int status;
  {
    ScopedEnv role(ChildRole::NAME_VARIABLE, reportFolder.name().c_str());
    ScopedEnv word(ChildRole::wordVariable(0).c_str(), dir.file("folder").c_str());
    status = std::system(command.c_str());
  }
  EXPECT_EQ(status, 0);
  const std::string theirs = readWholeFile(dir.file("folder"));
  ASSERT_FALSE(theirs.empty());
  EXPECT_NE(theirs, thisRunsFolder());
  EXPECT_FALSE(std::filesystem::exists(theirs)) << theirs;
  EXPECT_TRUE(std::filesystem::is_directory(thisRunsFolder()));
}
