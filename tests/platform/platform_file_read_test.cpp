// Reading failures made on purpose for tests (CI runs as root, where file
// rights stop nothing), and the new file that never replaces anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/PlatformFile.h"
#include "support/ScopedFileSystem.h"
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

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A new file is made whole with the rights asked for, and goes through
// each step of making it, its naming included (which tests stop or kill a
// write at); a name taken by anything (a dangling link too, whose target is
// not made) is never written, and no step is taken. On every file system,
// those without hard links or a rename that refuses a taken name included.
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
  using Step = PlatformFile::WriteStep;
  const std::vector<Step> everyStep = {Step::MADE, Step::WRITTEN, Step::RIGHTS_SET, Step::NAMED};
  std::vector<Step> steps;
  PlatformFile::onWriteStep = [&steps](const std::string&, Step step) { steps.push_back(step); };
  for (const FileSystem& system : {EVERY_CALL, NO_HARD_LINKS, EXFAT_THROUGH_FUSE}) {
    ScopedFileSystem on(system);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << system.what);
      fs::remove_all(to);
      fs::remove_all(dir.file("nowhere"));
      if (c.existing == "file") std::ofstream(to) << "earlier";
      if (c.existing == "folder") fs::create_directory(to);
      if (c.existing == "link") fs::create_symlink(dir.file("nowhere"), to);
      steps.clear();
      EXPECT_EQ(PlatformFile::writeNewFile(to, "new", 3, 0640), c.result);
      EXPECT_EQ(steps, c.result == 0 ? everyStep : std::vector<Step>());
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
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"to"}) << "no temporary file is left";
    }
    EXPECT_EQ(PlatformFile::writeNewFile(dir.file("missing/other"), "new", 3, 0644), ENOENT);
  }
  PlatformFile::onWriteStep = nullptr;
}

// A file made without a name that the system will not name (no /proc, or a
// link refused for any reason but a taken name) is made under its name
// instead: the save, or the new file, completes.
TEST(PlatformFileReading, AFileMadeWithoutANameThatCannotBeNamedIsMadeTheNamedWay) {
  TempDir dir;
  namespace fs = std::filesystem;
  std::ofstream(dir.file("saved")) << "old";
  // Where the test's folder cannot hold a file without a name, every file is
  // made the named way from the start.
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamedHere = probe >= 0;
  if (unnamedHere) ::close(probe);
  for (int error : {ENOENT, EPERM, EACCES, EINVAL}) {
    SCOPED_TRACE(std::strerror(error));
    int tried = 0;
    PlatformFile::failNamingCall = [&](PlatformFile::NamingCall call) {
      if (call != PlatformFile::NamingCall::UNNAMED_LINK) return 0;
      ++tried;
      return error;
    };
    std::string reason;
    EXPECT_TRUE(PlatformFile::writeWholeFileAtomically(dir.file("saved"), "new", 3, &reason)) << reason;
    EXPECT_EQ(contentOf(dir.file("saved")), "new");
    EXPECT_EQ(PlatformFile::writeNewFile(dir.file("kept"), "kept", 4, 0600), 0);
    EXPECT_EQ(contentOf(dir.file("kept")), "kept");
    PlatformFile::failNamingCall = nullptr;
    EXPECT_EQ(tried, unnamedHere ? 2 : 0) << "each was first made without a name";
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"kept", "saved"}));
    fs::remove(dir.file("kept"));
    std::ofstream(dir.file("saved")) << "old";
  }
}

}  // namespace
