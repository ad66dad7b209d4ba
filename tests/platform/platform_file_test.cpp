// Whole-file writes through a temporary file: what a killed save leaves behind
// is removed at the next start, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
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
      {"Qmxdemo.hst.tmp-a1B2c3", true},
      {"Qmxdemo.pro.tmp-XyZ123", true},
      {"Qmxdemo.cfg.tmp-000000", true},
      {"Qmxdemo.pro.W0000abcd.tmp-Q1w2E3", true},
      {"Qmxdemo.pro.P1234beef.tmp-zzzzzz", true},
      {"Qmxdemo.hst", false},
      {"Qmxdemo.pro", false},
      {"Qmxdemo.pro.W0000abcd", false},
      // The player's own copies beside the records.
      {"Qmxdemo.pro.backup", false},
      {"Qmxdemo.hst.before", false},
      {"Qmxdemo.pro.damaged", false},
      {"Qmxdemo.hst.damaged", false},
      {"Qmxdemo.cfg.bak", false},
      {"Qmxdemo.pro.old1", false},
      {"Qmxdemo.hst.2024ab", false},           // six letters and digits, as the older temporary names had
      {"Qmxdemo.pro.W0000abcd.a1b2c3", false},
      {"Qmxdemo.hst.tmp-abcde", false},        // five letters: not a temporary name
      {"Qmxdemo.hst.tmp-abcdefg", false},      // seven
      {"Qmxdemo.hst.tmp-ab-123", false},       // not letters and digits
      {"Qmxdemo.hst.TMP-abcdef", false},
      {"Qmxdemo.hst.damaged.tmp-abcdef", false},  // a kept copy is not the program's to write
      {"Qmxdemo.log.tmp-a1b2c3", false},       // the log is not written that way
      {"Qmxdemo.pro.WABCDEF12.tmp-a1b2c3", false}, // capital hex: not a saved game's name
      {"notes.txt.tmp-a1b2c3", false},
      {"crash.Qmxdemo.log", false},
  };
  for (const Case& c : cases) std::ofstream(dir.file(c.name)) << "bytes";
  // A folder that happens to match the pattern stays.
  std::filesystem::create_directory(dir.file("Qmxdemo.pro.tmp-abcdef"));

  std::vector<std::string> removed = PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isWholeWrittenUserFile);
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    if (c.removed) expected.push_back(c.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Qmxdemo.pro.tmp-abcdef")));
  // A folder that cannot be listed removes nothing.
  EXPECT_TRUE(PlatformFile::removeLeftoverTemporaryFiles(dir.file("missing"), isWholeWrittenUserFile).empty());
}

// The temporary file a save writes has the one form the start-up removes.
TEST(PlatformFileLeftovers, ASavesTemporaryFileHasTheRemovableForm) {
  TempDir dir;
  std::vector<std::string> during;
  PlatformFile::failWholeFileWrite = [&](const std::string&) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) during.push_back(e.path().filename());
    return false;
  };
  EXPECT_TRUE(PlatformFile::writeWholeFileAtomically(dir.file("Qmxdemo.hst"), "new", 3));
  PlatformFile::failWholeFileWrite = nullptr;
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(std::regex_match(during[0], std::regex(R"(Qmxdemo\.hst\.tmp-[A-Za-z0-9]{6})"))) << during[0];
  // Left behind by a killed save, it is what the next start removes.
  std::ofstream(dir.file(during[0])) << "half";
  EXPECT_EQ(PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isWholeWrittenUserFile), during);
  EXPECT_FALSE(std::filesystem::exists(dir.file(during[0])));
}

}  // namespace
