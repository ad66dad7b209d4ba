// Whole-file writes through a temporary file: what a killed save leaves behind
// is removed at the next start, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/records/UserData.h"
#include "platform/PlatformFile.h"
#include "support/TempDir.h"

namespace {

TEST(PlatformFileLeftovers, OnlyTheTemporaryFilesOfTheProgramsOwnSavesAreRemoved) {
  TempDir dir;
  struct Case {
    const char* name;
    bool removed;
  } cases[] = {
      {"Qmxdemo.hst.a1B2c3", true},
      {"Qmxdemo.pro.XyZ123", true},
      {"Qmxdemo.cfg.000000", true},
      {"Qmxdemo.pro.W0000abcd.Q1w2E3", true},
      {"Qmxdemo.pro.P1234beef.zzzzzz", true},
      {"Qmxdemo.hst", false},
      {"Qmxdemo.pro", false},
      {"Qmxdemo.pro.W0000abcd", false},
      {"Qmxdemo.pro.damaged", false},
      {"Qmxdemo.hst.abcde", false},            // five letters: not a temporary name
      {"Qmxdemo.hst.abcdefg", false},          // seven
      {"Qmxdemo.hst.ab-123", false},           // not letters and digits
      {"Qmxdemo.log.a1b2c3", false},           // the log is not written that way
      {"Qmxdemo.pro.WABCDEF12.a1b2c3", false}, // capital hex: not a saved game's name
      {"notes.txt.a1b2c3", false},
      {"crash.Qmxdemo.log", false},
  };
  for (const Case& c : cases) std::ofstream(dir.file(c.name)) << "bytes";
  // A folder that happens to match the pattern stays.
  std::filesystem::create_directory(dir.file("Qmxdemo.pro.abcdef"));

  std::vector<std::string> removed = PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isWholeWrittenUserFile);
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    if (c.removed) expected.push_back(c.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Qmxdemo.pro.abcdef")));
  // A folder that cannot be listed removes nothing.
  EXPECT_TRUE(PlatformFile::removeLeftoverTemporaryFiles(dir.file("missing"), isWholeWrittenUserFile).empty());
}

}  // namespace
