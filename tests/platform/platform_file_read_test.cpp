// Reading failures made on purpose for tests (CI runs as root, where file
// rights stop nothing), and the rename that never replaces an existing file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PlatformFile.h"
#include "support/TempDir.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlatformFileReading, AnInjectedErrorRefusesOnlyTheChosenPathAndOnlyForReading) {
  TempDir dir;
  const std::string locked = dir.file("locked"), open = dir.file("open");
  std::ofstream(locked) << "kept";
  std::ofstream(open) << "free";
  PlatformFile::failOpenForReading = [&](const std::string& path) { return path == locked ? EACCES : 0; };
  PlatformFile in;
  EXPECT_FALSE(in.open(locked, PlatformFile::READ));
  EXPECT_EQ(in.errorNumber(), EACCES);
  EXPECT_EQ(in.errorText(), "Permission denied");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(PlatformFile::readWholeFile(locked, 100, bytes));
  EXPECT_TRUE(in.open(open, PlatformFile::READ));
  EXPECT_EQ(in.errorNumber(), 0);
  in.close();
  PlatformFile out;
  EXPECT_TRUE(out.open(locked, PlatformFile::WRITE)) << "writing is not refused";
  out.close();
  PlatformFile::failOpenForReading = nullptr;
  EXPECT_TRUE(in.open(locked, PlatformFile::READ));
  // The real refusals keep their numbers too.
  EXPECT_FALSE(in.open(dir.file("missing"), PlatformFile::READ));
  EXPECT_EQ(in.errorNumber(), ENOENT);
  EXPECT_FALSE(in.open(dir.path(), PlatformFile::READ));
  EXPECT_EQ(in.errorNumber(), EISDIR);
  EXPECT_EQ(in.errorText(), "Is a directory");
}

TEST(PlatformFileReading, RenameWithoutReplacingLeavesAnExistingTargetAlone) {
  TempDir dir;
  const std::string from = dir.file("from"), to = dir.file("to");
  struct Case {
    const char* what;
    std::string existing;  // what already stands at `to`: "", "file" or "folder"
    int result;
  } cases[] = {{"free name", "", 0}, {"a file there", "file", EEXIST}, {"a folder there", "folder", EEXIST}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(to);
    std::ofstream(from) << "moved";
    if (c.existing == "file") std::ofstream(to) << "earlier";
    if (c.existing == "folder") std::filesystem::create_directory(to);
    EXPECT_EQ(PlatformFile::renameWithoutReplacing(from, to), c.result);
    EXPECT_EQ(std::filesystem::exists(from), c.result != 0);
    EXPECT_EQ(std::filesystem::is_directory(to), c.existing == "folder");
    if (c.existing != "folder") {
      EXPECT_EQ(contentOf(to), c.existing == "file" ? "earlier" : "moved");
    }
  }
  EXPECT_EQ(PlatformFile::renameWithoutReplacing(dir.file("missing"), dir.file("other")), ENOENT);
}

}  // namespace
