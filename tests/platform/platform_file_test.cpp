// Whole-file writes through a temporary file: what a killed save leaves behind
// is removed at the next start, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/records/UserData.h"
#include "platform/Folders.h"
#include "platform/PlatformFile.h"
#include "support/EndedProcess.h"
#include "support/TempDir.h"

namespace {

// A temporary name is "<name>.tmp-", a random word's 8 lower-case hex digits
// and the 8 of a check (FNV-1a over the name and the word's digits): only a
// name with its own file's check is the program's.
TEST(PlatformFileLeftovers, ATemporaryNameCarriesACheckOverItsFilesName) {
  EXPECT_EQ(PlatformFile::temporaryName("Qmxdemo.hst", 0x1234abcd), "Qmxdemo.hst.tmp-1234abcd3fc29e83");
  EXPECT_EQ(PlatformFile::temporaryName("Qmxdemo.hst", 0), "Qmxdemo.hst.tmp-000000008c7d30d3");
  const std::pair<const char*, const char*> owners[] = {
      {"Qmxdemo.hst.tmp-1234abcd3fc29e83", "Qmxdemo.hst"},
      {"Qmxdemo.hst.tmp-000000008c7d30d3", "Qmxdemo.hst"},
      {"Qmxdemo.hst.tmp-1234abcd3fc29e84", ""},   // the check is one off
      {"Qmxdemo.hst.tmp-1234abce3fc29e83", ""},   // the word is
      {"Qmxdemo.pro.tmp-1234abcd3fc29e83", ""},   // the record's digits on another file's name
      {"Qmxdemo.hst.tmp-1234ABCD3FC29E83", ""},   // capital digits
      {"Qmxdemo.hst.tmp-1234abcd3fc29e8", ""},    // 15 digits
      {"Qmxdemo.hst.tmp-1234abcd3fc29e830", ""},  // 17
      {"Qmxdemo.hst.tmp_1234abcd3fc29e83", ""},
      {"Qmxdemo.hst.tmp-a1b2c3", ""},             // an older program's form
      {"Qmxdemo.hst.tmp-backup", ""},
      {".tmp-000000000ff37de5", ""},              // the check of no name: no file has it
      {"", ""},
  };
  for (const auto& [file, owner] : owners) EXPECT_EQ(PlatformFile::temporaryNameOwner(file), owner) << file;
}

TEST(PlatformFileLeftovers, OnlyTheTemporaryFilesOfTheProgramsOwnSavesAreRemoved) {
  TempDir dir;
  const auto own = [](const std::string& name, uint32_t word) { return PlatformFile::temporaryName(name, word); };
  const std::string ownProbe = own(".write-test." + std::to_string(::getpid()), 0x0badf00d);
  const std::string ended = endedProcessId(), otherEnded = endedProcessId();
  ASSERT_NE(ended, "");
  ASSERT_NE(otherEnded, "");
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {own("Qmxdemo.hst", 0x1234abcd), true},
      {own("Qmxdemo.pro", 0), true},
      {own("Qmxdemo.cfg", 0xffffffff), true},
      {own("Qmxdemo.pro.W0000abcd", 0x00c0ffee), true},
      {own("Qmxdemo.pro.P1234beef", 0x7fffffff), true},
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
      {"Qmxdemo.hst.2024ab", false},
      {"Qmxdemo.pro.W0000abcd.a1b2c3", false},
      // ... and those whose names look like the program's.
      {"Qmxdemo.pro.tmp-backup", false},
      {"Qmxdemo.hst.tmp-before", false},
      {"Qmxdemo.pro.tmp-latest", false},
      {"Qmxdemo.cfg.tmp-a1b2c3", false},                 // an older program's form
      {"Qmxdemo.pro.W0000abcd.tmp-Q1w2E3", false},
      {"Qmxdemo.hst.tmp-1234abcd3fc29e84", false},       // 16 digits, a wrong check
      {"Qmxdemo.pro.tmp-1234abcd3fc29e83", false},       // the record's temporary name on the profiles file
      {"Qmxdemo.hst.tmp-1234ABCD3FC29E83", false},       // capital digits
      {"Qmxdemo.hst.tmp-1234abcd3fc29e8", false},        // 15 digits
      {own("Qmxdemo.hst", 0x1234abcd) + "0", false},     // 17
      {"Qmxdemo.hst.TMP-1234abcd3fc29e83", false},
      // A damaged file's kept copy is made under a temporary name first.
      {own("Qmxdemo.hst.damaged", 1), true},
      {own("Qmxdemo.pro.damaged.1", 2), true},
      {own("Qmxdemo.pro.W0000abcd.damaged.999", 3), true},
      {own("Qmxdemo.pro.damaged.1000", 1), false},  // more copies than are ever kept
      {own("Qmxdemo.pro.damaged.01", 1), false},
      {own("Qmxdemo.pro.damaged.0", 1), false},
      {own("Qmxdemo.pro.damaged.", 1), false},
      {own("Qmxdemo.pro.damaged.x", 1), false},
      {own("Qmxdemo.pro.damaged-1", 1), false},
      {own("Qmxdemo.pro.damaged.1.damaged", 1), false},
      {own("notes.damaged", 1), false},
      {own(".damaged", 1), false},
      {own("Qmxdemo.log", 1), false},          // the log is not written that way
      {own("Qmxdemo.pro.WABCDEF12", 1), false},  // capital hex: not a saved game's name
      {own("notes.txt", 1), false},
      {"crash.Qmxdemo.log", false},
      // The start-up's folder check, killed while it wrote: its probe of a
      // process that has ended.
      {own(".write-test." + ended, 0x5eed), true},
      {own(".write-test." + otherEnded, 0), true},
      {".write-test." + ended, false},                 // the probe itself: not a temporary file
      {".write-test." + ended + ".tmp-a1B2c3", false},  // an older program's form
      {own(".write-test.0" + ended, 1), false},        // the check writes no leading zero
      {own(".write-test.99999999", 1), false},         // larger than any system's process ids
      {own(".write-test.4194304", 1), false},
      {own(".write-test.", 1), false},
      {own(".write-test.abc", 1), false},
      {own(".write-test.-5", 1), false},
      {own(".write-test.0", 1), false},
      {own(".write-test.9999999999", 1), false},  // more digits than a process id has
      {own("write-test.99999999", 1), false},
      {own(".Write-test.99999999", 1), false},
      {own(".write-test.99999999.x", 1), false},
      // The probe of a copy that runs (this one) is no leftover.
      {ownProbe, false},
  };
  for (const Case& c : cases) std::ofstream(dir.file(c.name)) << "bytes";
  // A folder that happens to have a temporary name stays.
  const std::string folder = own("Qmxdemo.pro", 0xabcdef);
  std::filesystem::create_directory(dir.file(folder));

  std::vector<std::string> removed = PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isInterruptedWriteTarget);
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    if (c.removed) expected.push_back(c.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file(folder)));
  // A folder that cannot be listed removes nothing.
  EXPECT_TRUE(PlatformFile::removeLeftoverTemporaryFiles(dir.file("missing"), isWholeWrittenUserFile).empty());
  // One that a write holds locked stays until the lock is let go.
  const std::string held = own("Qmxdemo.hst", 0x600d);
  std::ofstream(dir.file(held)) << "being written";
  const int fd = ::open(dir.file(held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isInterruptedWriteTarget).empty());
  EXPECT_TRUE(std::filesystem::exists(dir.file(held)));
  ::close(fd);
  EXPECT_EQ(PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isInterruptedWriteTarget),
            std::vector<std::string>{held});
}

// A file is removed by its name only while the name still leads to the file
// that was opened and checked: whatever was put at the name meanwhile stays.
TEST(PlatformFileLeftovers, AFileIsRemovedOnlyWhileItsNameStillLeadsToTheOpenedFile) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string path = dir.file("checked"), other = dir.file("other");
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    bool removed;
  } cases[] = {
      {"nothing changed", [] {}, true},
      {"another file renamed over it",
       [&] {
         std::ofstream(other) << "theirs";
         fs::rename(other, path);
       },
       false},
      {"a link to it in its place",
       [&] {
         fs::rename(path, other);
         fs::create_symlink(other, path);
       },
       false},
      {"its name removed", [&] { fs::remove(path); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    fs::remove(other);
    std::ofstream(path) << "checked";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    c.meanwhile();
    const bool named = fs::exists(fs::symlink_status(path));
    EXPECT_EQ(PlatformFile::removeIfStillNamed(path, fd), c.removed);
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), named && !c.removed);
    ::close(fd);
  }
}

// The temporary file a save writes, and the one of the start-up's folder
// check, have the one form the start-up removes.
TEST(PlatformFileLeftovers, ASavesTemporaryFileHasTheRemovableForm) {
  TempDir dir;
  const std::string probe = ".write-test." + std::to_string(::getpid());
  struct Case {
    const char* what;
    std::function<bool()> write;
    std::string owner;
  } cases[] = {
      {"a save", [&] { return PlatformFile::writeWholeFileAtomically(dir.file("Qmxdemo.hst"), "new", 3); },
       "Qmxdemo.hst"},
      {"the folder check", [&] { std::string reason; return Folders::canWriteIn(dir.path(), reason); }, probe},
  };
  std::vector<std::string> made;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> during;
    PlatformFile::failWholeFileWrite = [&](const std::string&) {
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename() != "Qmxdemo.hst") during.push_back(e.path().filename());
      return false;
    };
    EXPECT_TRUE(c.write());
    PlatformFile::failWholeFileWrite = nullptr;
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(std::regex_match(during[0], std::regex(R"(.*\.tmp-[0-9a-f]{16})"))) << during[0];
    EXPECT_EQ(PlatformFile::temporaryNameOwner(during[0]), c.owner);
    EXPECT_FALSE(std::filesystem::exists(dir.file(during[0])));
    made.push_back(during[0]);
  }
  // Left behind by a killed save, it is what the next start removes.
  std::ofstream(dir.file(made[0])) << "half";
  EXPECT_EQ(PlatformFile::removeLeftoverTemporaryFiles(dir.path(), isWholeWrittenUserFile),
            std::vector<std::string>{made[0]});
  EXPECT_FALSE(std::filesystem::exists(dir.file(made[0])));
}

// A save that fails gives its reason and leaves the file as it was, with no
// temporary file beside it.
TEST(PlatformFileWholeWrite, AFailureGivesItsReasonAndKeepsTheOldFile) {
  TempDir dir;
  std::ofstream(dir.file("Qmxdemo.hst")) << "old";
  std::filesystem::create_directory(dir.file("folder.hst"));
  struct Case {
    const char* what;
    std::string path;
    bool full;  // the disk is full (the test hook)
    const char* reason;
  } cases[] = {
      {"full disk", dir.file("Qmxdemo.hst"), true, "No space left on device"},
      {"missing folder", dir.file("missing/Qmxdemo.hst"), false, "No such file or directory"},
      {"a folder in the way", dir.file("folder.hst"), false, "Is a directory"},
  };
  for (const Case& c : cases) {
    PlatformFile::failWholeFileWrite = [&c](const std::string&) { return c.full; };
    std::string reason;
    EXPECT_FALSE(PlatformFile::writeWholeFileAtomically(c.path, "new", 3, &reason)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
  }
  PlatformFile::failWholeFileWrite = nullptr;
  EXPECT_EQ(readWholeFile(dir.file("Qmxdemo.hst")), "old");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Qmxdemo.hst", "folder.hst"}));
}

// A save through a symbolic link (into a synced folder, say) writes the file
// the link names, through a temporary file beside it; the link stays a link.
TEST(PlatformFileWholeWrite, ALinkIsFollowedAndStays) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directory(dir.file("user"));
  fs::create_directory(dir.file("sync"));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
    std::string written;                                     // the file that gets the save
  } cases[] = {
      {"absolute", {{"user/Qmxdemo.pro", dir.file("sync/profiles")}}, "sync/profiles"},
      {"relative", {{"user/Qmxdemo.hst", "../sync/record"}}, "sync/record"},
      {"a link to a link", {{"user/Qmxdemo.cfg", "Qmxdemo.cfg.link"}, {"user/Qmxdemo.cfg.link", "../sync/settings"}},
       "sync/settings"},
      {"to a file not made yet", {{"user/Qmxdemo.pro.W0000002a", "../sync/wave"}}, "sync/wave"},
  };
  for (const Case& c : cases) {
    for (const auto& [link, to] : c.links) fs::create_symlink(to, dir.file(link));
    if (std::string(c.what) != "to a file not made yet") std::ofstream(dir.file(c.written)) << "old";
    const std::string saved = dir.file(c.links.front().first);
    std::string reason;
    EXPECT_TRUE(PlatformFile::writeWholeFileAtomically(saved, "new", 3, &reason)) << c.what << ": " << reason;
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.file(link))) << c.what;
      EXPECT_EQ(fs::read_symlink(dir.file(link)), to) << c.what;
    }
    EXPECT_EQ(readWholeFile(dir.file(c.written)), "new") << c.what;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(c.written)))) << c.what;
  }
  // Nothing else in either folder: no temporary file was left.
  std::vector<std::string> names;
  for (const char* folder : {"user", "sync"})
    for (const auto& e : fs::directory_iterator(dir.file(folder)))
      names.push_back(std::string(folder) + "/" + e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sync/profiles", "sync/record", "sync/settings", "sync/wave",
                                             "user/Qmxdemo.cfg", "user/Qmxdemo.cfg.link", "user/Qmxdemo.hst",
                                             "user/Qmxdemo.pro", "user/Qmxdemo.pro.W0000002a"}));

  // Links that lead nowhere a save may go: nothing is written, the link stays.
  fs::create_symlink("circle.b", dir.file("user/circle.a"));
  fs::create_symlink("circle.a", dir.file("user/circle.b"));
  fs::create_symlink("/dev/null", dir.file("user/device"));
  fs::create_symlink("../sync", dir.file("user/folder"));
  const std::pair<const char*, const char*> refused[] = {{"user/circle.a", "Too many levels of symbolic links"},
                                                          {"user/device", "not a regular file"},
                                                          {"user/folder", "Is a directory"}};
  for (const auto& [link, why] : refused) {
    std::string reason;
    EXPECT_FALSE(PlatformFile::writeWholeFileAtomically(dir.file(link), "new", 3, &reason)) << link;
    EXPECT_EQ(reason, why) << link;
    EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A replaced file keeps its rights; one whose owner may not write it (the
// owner-write bit clear: the player made it read-only) is not written, even
// by root, and the save fails as one the system refused.
TEST(PlatformFileWholeWrite, AReplacedFileKeepsItsRightsAndAReadOnlyOneIsNotWritten) {
  TempDir dir;
  struct Case {
    mode_t mode;
    bool written;
  } cases[] = {{0600, true}, {0640, true}, {0644, true}, {0660, true}, {0200, true},
               {0444, false}, {0400, false}, {0464, false}, {0000, false}};
  for (const Case& c : cases) {
    const std::string path = dir.file("file" + std::to_string(c.mode));
    std::ofstream(path) << "old";
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    std::string reason;
    EXPECT_EQ(PlatformFile::writeWholeFileAtomically(path, "new", 3, &reason), c.written) << std::oct << c.mode;
    EXPECT_EQ(reason, c.written ? "" : "Permission denied") << std::oct << c.mode;
    EXPECT_EQ(readWholeFile(path), c.written ? "new" : "old") << std::oct << c.mode;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
  }
  // A new file gets the usual rights, whatever the process's mask.
  const mode_t mask = ::umask(077);
  EXPECT_TRUE(PlatformFile::writeWholeFileAtomically(dir.file("new"), "new", 3));
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, int(std::size(cases)) + 1);
}

// A file written through the class and not written whole (a full disk) is
// removed: no empty or cut file passes for a good one. What is not a regular
// file (a device the name leads to) is never removed.
TEST(PlatformFileWholeWrite, AFileNotWrittenWholeIsRemoved) {
  TempDir dir;
  PlatformFile::failWholeFileWrite = [](const std::string& path) { return path.find("full") != std::string::npos; };
  PlatformFile out;
  ASSERT_TRUE(out.open(dir.file("full.bmp"), PlatformFile::WRITE));
  EXPECT_TRUE(out.write("picture", 7));
  EXPECT_FALSE(out.finish());
  EXPECT_EQ(out.errorText(), "No space left on device");
  EXPECT_FALSE(std::filesystem::exists(dir.file("full.bmp")));
  ASSERT_TRUE(out.open(dir.file("fine.bmp"), PlatformFile::WRITE));
  EXPECT_TRUE(out.write("picture", 7));
  EXPECT_TRUE(out.finish());
  EXPECT_EQ(readWholeFile(dir.file("fine.bmp")), "picture");
  PlatformFile::failWholeFileWrite = nullptr;

  // A real full device behind a link: the write fails, the link stays.
  std::filesystem::create_symlink("/dev/full", dir.file("device.bmp"));
  ASSERT_TRUE(out.open(dir.file("device.bmp"), PlatformFile::WRITE));
  out.write("picture", 7);
  EXPECT_FALSE(out.finish());
  EXPECT_EQ(out.errorText(), "No space left on device");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("device.bmp")));
}

// A folder where saves can be written; a probe that cannot be written whole
// (a full disk still makes empty files) says so; nothing is left behind.
TEST(FoldersCanWriteIn, WritesAndRemovesAProbe) {
  TempDir dir;
  std::ofstream(dir.file("file")) << "not a folder";
  struct Case {
    const char* what;
    std::string folder;
    bool full;
    const char* reason;  // empty: writable
  } cases[] = {
      {"writable", dir.path(), false, ""},
      {"writable, with its slash", dir.path() + "/", false, ""},
      {"full disk", dir.path(), true, "No space left on device"},
      {"a file", dir.file("file"), false, "Not a directory"},
  };
  for (const Case& c : cases) {
    PlatformFile::failWholeFileWrite = [&c](const std::string&) { return c.full; };
    std::string reason;
    EXPECT_EQ(Folders::canWriteIn(c.folder, reason), *c.reason == 0) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
  }
  PlatformFile::failWholeFileWrite = nullptr;
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path().filename() != "file";
  EXPECT_EQ(entries, 0);
}

}  // namespace
