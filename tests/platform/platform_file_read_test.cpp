// Reading failures made on purpose for tests (CI runs as root, where file
// rights stop nothing), and the new file that never replaces anything.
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

// A new file is made whole with the rights asked for; a name taken by
// anything (a dangling link too, whose target is not made) is never written.
TEST(PlatformFileReading, WriteNewFileLeavesAnythingAtTheNameAlone) {
  TempDir dir;
  namespace fs = std::filesystem;
  const std::string to = dir.file("to");
  struct Case {
    const char* what;
    std::string existing;  // what already stands at `to`: "", "file", "folder" or "link"
    int result;
  } cases[] = {{"free name", "", 0},
               {"a file there", "file", EEXIST},
               {"a folder there", "folder", EEXIST},
               {"a link to nothing there", "link", EEXIST}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(to);
    fs::remove_all(dir.file("nowhere"));
    if (c.existing == "file") std::ofstream(to) << "earlier";
    if (c.existing == "folder") fs::create_directory(to);
    if (c.existing == "link") fs::create_symlink(dir.file("nowhere"), to);
    EXPECT_EQ(PlatformFile::writeNewFile(to, "new", 3, 0640), c.result);
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    if (c.existing == "") {
      EXPECT_EQ(contentOf(to), "new");
      EXPECT_EQ(fs::status(to).permissions(), fs::perms(0640));
    }
    if (c.existing == "file") {
      EXPECT_EQ(contentOf(to), "earlier");
    }
    EXPECT_EQ(fs::is_directory(to), c.existing == "folder");
    EXPECT_EQ(fs::is_symlink(to), c.existing == "link");
  }
  EXPECT_EQ(PlatformFile::writeNewFile(dir.file("missing/other"), "new", 3, 0644), ENOENT);
}

}  // namespace
