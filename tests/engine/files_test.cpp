// Files and formats: the data archive (reading, writing, damaged archives), memory
// and ini files, MD5, checksummed compressed files and image files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/MD5Digest.h"
#include "engine/MemoryFile.h"
#include "engine/MemoryImageFile.h"
#include "engine/MemoryIniFile.h"
#include "platform/PlatformFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  // Creates the parent folders first, so nested names such as "a/one.txt" can be written. A bare
  // name has no parent and skips this step.
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Little-endian, lowest byte first. For example, le32(180) gives the bytes B4 00 00 00.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = char(v >> (8 * i));
  return s;
}

// One directory entry written by hand; the name field is plain unless scrambled.
std::string handEntry(const std::string& name, uint32_t offset, uint32_t size, bool scrambled = false) {
  // An entry is 88 bytes: an 80-byte NUL-padded name field, then a 4-byte offset and a 4-byte
  // size. When scrambled, the XOR covers the whole field, so the zero padding becomes 0xCC bytes.
  std::string field(80, '\0');
  std::memcpy(field.data(), name.data(), name.size());
  if (scrambled)
    for (char& c : field) c = char(uint8_t(c) ^ 0xCC);
  return field + le32(offset) + le32(size);
}

// Runs a block with the current folder set to `dir`, restoring it afterwards.
class ScopedCwd {
 public:
  // The old folder is saved before the change. The destructor puts it back even when an ASSERT
  // leaves the test early.
  explicit ScopedCwd(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// Copies exactly f.size bytes from f.pData, so embedded NULs survive.
std::string readAll(MemoryFile& f) { return std::string(reinterpret_cast<char*>(f.pData), f.size); }

}  // namespace

// ---------------------------------------------------------------- archive

TEST(FileManager, WrittenArchiveHasTheDocumentedLayoutAndReadsBack) {
  TempDir dir;
  std::string wad = dir.file("two.dat");
  std::vector<uint8_t> ten(10, 'x'), twenty(20, 'y');
  FileManager::writeArchive(wad, {{"a/ten.bin", ten}, {"b/twenty.bin", twenty}});
  std::string bytes = readWholeFile(wad);
  // 210 bytes = 4 for the count + 2 × 88 for the directory + 10 + 20 for the bodies.
  ASSERT_EQ(bytes.size(), 210u);
  EXPECT_EQ(bytes.substr(0, 4), le32(2));
  // Name fields are scrambled: every byte XOR 0xCC, so the plain name never shows.
  EXPECT_EQ(bytes.find("ten.bin"), std::string::npos);
  // 'a' (0x61) XOR 0xCC is 0xAD, so a scrambled field starts with its top bit set. The name test
  // further down relies on this bit.
  EXPECT_TRUE(uint8_t(bytes[4]) & 0x80);
  EXPECT_EQ(uint8_t(bytes[4]) ^ 0xCC, 'a');
  // Offset and size follow the 80-byte name field. The first body starts at 180 = 4 + 2 × 88, and
  // the second at 180 + 10 = 190.
  EXPECT_EQ(bytes.substr(4 + 80, 8), le32(180) + le32(10));
  EXPECT_EQ(bytes.substr(4 + 88 + 80, 8), le32(190) + le32(20));
  EXPECT_EQ(bytes.substr(180), std::string(10, 'x') + std::string(20, 'y'));

  // Filler behind each name: the runtime generator's numbers modulo 255, scrambled
  // like the rest of the field; the same seed gives the same archive.
  kezSrand(77);
  FileManager::writeArchive(wad, {{"a/ten.bin", ten}, {"b/twenty.bin", twenty}});
  std::string seeded = readWholeFile(wad);
  kezSrand(77);
  // One number is drawn for every one of the 80 positions, names included, but only positions 10
  // onward are compared. For the bytes to agree, the writer must also draw one number per field
  // byte, including the bytes the name covers.
  for (size_t k = 0; k < 80; k++) {
    uint8_t filler = uint8_t(kezRand() % 255);
    if (k >= 10) {
      EXPECT_EQ(uint8_t(seeded[4 + k]), filler ^ 0xCC) << k;
    }
  }
  EXPECT_EQ(uint8_t(seeded[4 + 9]), 0xCC);  // the name's terminating NUL
  // Reseeding and writing again must reproduce the archive byte for byte.
  kezSrand(77);
  FileManager::writeArchive(wad, {{"a/ten.bin", ten}, {"b/twenty.bin", twenty}});
  EXPECT_EQ(readWholeFile(wad), seeded);

  FileManager files;
  files.useWad(wad);
  // The entry records the archive it came from along with the offset and size of its body.
  const WadEntry* e = files.lookupWadEntry("b/twenty.bin");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->offset, 190u);
  EXPECT_EQ(e->size, 20u);
  EXPECT_EQ(e->path, wad);
  MemoryFile f(files, "b/twenty.bin");
  EXPECT_EQ(readAll(f), std::string(20, 'y'));
}

TEST(FileManager, HandWrittenArchiveWithPlainAndScrambledNames) {
  TempDir dir;
  std::string wad = dir.file("hand.dat");
  // Three entries: a plain name, a scrambled one, and the plain name again (the
  // later entry wins). Bodies sit wherever the offsets say.
  std::string body = "HELLOworld!";
  // 268 = 4 + 3 × 88, the first byte after a three-entry directory. The bodies "HELLO", "world"
  // and "world!" are cut from one string by offset and size, and entries may overlap.
  uint32_t base = 4 + 3 * 88;
  writeFile(wad, le32(3) + handEntry("sfx/pop.ogg", base, 5) + handEntry("Music/Main.ogg", base + 5, 5, true) +
                     handEntry("sfx/pop.ogg", base + 5, 6) + body);
  FileManager files;
  files.useWad(wad);
  MemoryFile pop(files, "sfx/pop.ogg");
  // The third entry replaced the first, so "sfx/pop.ogg" gives the 6 bytes at base + 5, not
  // "HELLO".
  EXPECT_EQ(readAll(pop), "world!");
  MemoryFile music(files, "Music/Main.ogg");
  EXPECT_EQ(readAll(music), "world");
  // Names are exact: case and separators matter, and the archive's own name is
  // a marker entry.
  EXPECT_FALSE(files.fileExists("music/main.ogg"));
  EXPECT_FALSE(files.fileExists("sfx\\pop.ogg"));
  // The archive's own path is registered as an entry, so it counts as existing.
  EXPECT_TRUE(files.fileExists(wad));
}

TEST(FileManager, ArchiveHidesLooseFilesUnlessForcedToDisk) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  writeFile("loose.txt", "on disk");
  writeFile("both.txt", "disk copy");
  FileManager::writeArchive("game.dat", {{"both.txt", {'w', 'a', 'd'}}});
  FileManager files;
  files.useWad("game.dat");
  // Once an archive is in use, a file present only on disk does not exist for the manager.
  EXPECT_FALSE(files.fileExists("loose.txt"));
  EXPECT_TRUE(files.fileExists("both.txt"));
  MemoryFile fromWad(files, "both.txt");
  EXPECT_EQ(readAll(fromWad), "wad");
  // bForceDisk bypasses the archive for both the existence check and reading, so the disk copy of
  // "both.txt" is read instead.
  files.bForceDisk = 1;
  EXPECT_TRUE(files.fileExists("loose.txt"));
  MemoryFile fromDisk(files, "both.txt");
  EXPECT_EQ(readAll(fromDisk), "disk copy");
  files.bForceDisk = 0;
  // A second useWad of the same archive reads nothing more.
  files.useWad("game.dat");
  // Two entries: "both.txt" and the archive's marker. The second useWad did not add them again.
  EXPECT_EQ(files.directory.size(), 2u);
  // fileExistsOnDisk looks at the disk alone, and a folder counts as existing.
  EXPECT_TRUE(FileManager::fileExistsOnDisk(dir.path()));
  EXPECT_FALSE(FileManager::fileExistsOnDisk(dir.file("none")));
}

TEST(FileManager, EmptyArchiveAddsOnlyItsMarker) {
  TempDir dir;
  writeFile(dir.file("empty.dat"), le32(0));
  FileManager files;
  files.useWad(dir.file("empty.dat"));
  // A count of 0 leaves only the marker entry.
  EXPECT_EQ(files.directory.size(), 1u);
}

TEST(FileManagerDeathTest, OpeningBeforeAnyArchiveIsFatalEvenForFilesOnDisk) {
  TempDir dir;
  writeFile(dir.file("x.txt"), "x");
  FileManager files;
  // Opening through the manager before any useWad ends the program with code 255, even though the
  // file is on disk.
  EXPECT_EXIT(MemoryFile(files, dir.file("x.txt")), ::testing::ExitedWithCode(255),
              "Error: File '.*x.txt' does not exist.\n Function: FileManager::verifyFileWad\\(\\)");
}

TEST(FileManager, DamagedArchivesAreRefusedWithTheArchiveNamed) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"no count", "ab", "Archive 'bad.dat' is damaged: it is too short to hold its entry count."},
      {"negative count", le32(uint32_t(-1)), "Archive 'bad.dat' is damaged: its entry count -1 is negative."},
      {"count beyond the file", le32(1000) + handEntry("a", 0, 0),
       "Archive 'bad.dat' is damaged: a directory of 1000 entries needs 88004 bytes, the file has 92."},
      {"huge count", le32(0x7FFFFFFF), "a directory of 2147483647 entries needs 188978560940 bytes"},
      {"body past the end", le32(1) + handEntry("a", 92, 1),
       "Archive 'bad.dat' is damaged: entry 'a' (offset 92, 1 bytes) lies past its end (92 bytes)."},
      {"offset wraps 32 bits", le32(1) + handEntry("a", 0xFFFFFFF0u, 0x20) + "x",
       "entry 'a' (offset 4294967280, 32 bytes) lies past its end"},
  };
  for (const Case& c : cases) {
    std::vector<WadEntry> entries;
    std::string error;
    // Both size arguments get the whole buffer here, and the error text names the archive passed
    // first.
    EXPECT_FALSE(FileManager::parseWadDirectory("bad.dat", reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                c.bytes.size(), c.bytes.size(), entries, error))
        << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // A refused directory leaves no partial entries behind.
    EXPECT_TRUE(entries.empty());
  }
}

TEST(FileManagerDeathTest, DamagedArchiveIsFatalOnUse) {
  TempDir dir;
  std::string wad = dir.file("short.dat");
  writeFile(wad, le32(3) + handEntry("a", 0, 0));
  FileManager files;
  // Three entries need 4 + 3 × 88 = 268 bytes, against a file of 92.
  EXPECT_EXIT(files.useWad(wad), ::testing::ExitedWithCode(255),
              "Error: Archive '.*short.dat' is damaged: a directory of 3 entries needs 268 bytes, the file has 92.\n "
              "Function: FileManager::useWad");
}

// An archive that is a folder, or that may not be read, ends the program
// with a message that names it, not only with the system's reason.
TEST(FileManagerDeathTest, AnUnreadableArchiveIsNamedInTheFatalError) {
  TempDir dir("unreadable-archives");  // the same path in the death test's child
  const std::string folder = dir.file("folder.dat"), locked = dir.file("locked.dat");
  fs::create_directory(folder);
  writeFile(locked, le32(0));
  // The hook returns EACCES for the locked archive and 0 for any other path. The folder case
  // therefore relies on the real open failing.
  PlatformFile::failOpenForReading = [&](const std::string& path) { return path == locked ? EACCES : 0; };
  struct Case {
    std::string archive;
    const char* reason;
  } cases[] = {{folder, "Is a directory"}, {locked, "Permission denied"}};
  for (const Case& c : cases) {
    FileManager files;
    EXPECT_EXIT(files.useWad(c.archive), ::testing::ExitedWithCode(255),
                "Error: File '" + c.archive + "' could not be opened: " + c.reason + "\n Function: FileManager::openDisk");
  }
  // Cleared so later tests open files without the injected failure.
  PlatformFile::failOpenForReading = nullptr;
}

TEST(FileManager, CreationModeRecordsOpenedFilesPerArchive) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  writeFile("a/one.txt", "1111111111");
  writeFile("a/two.txt", "22222222222222222222");
  writeFile("b/three.txt", "333");
  {
    // Creation mode: with the second argument false, files opened from disk are recorded into the
    // archive last named by useWad.
    FileManager files(true, false);
    files.useWad("first.dat");
    // The opened file is released and deleted at once. Only the recording matters here.
    delete files.open("a/one.txt").release();
    files.open("a/two.txt");
    files.open("a/one.txt");  // recorded once
    files.useWad("second.dat");
    files.open("b/three.txt");
    // Three entries: two recorded under first.dat and one under second.dat. No marker entries
    // appear in creation mode.
    EXPECT_EQ(files.directory.size(), 3u);
    files.bForceDisk = 1;
    writeFile("c.txt", "forced");
    files.open("c.txt");  // never recorded while forced to disk
    files.bForceDisk = 0;
    EXPECT_EQ(files.directory.size(), 3u);
    // Writing first.dat drops its two entries, leaving only second.dat's.
    files.saveSubWad("first.dat");
    EXPECT_EQ(files.directory.size(), 1u);
  }  // the destructor writes second.dat
  // 210 = 4 + 2 × 88 + 10 + 20 bytes, the two bodies of the files opened for first.dat.
  EXPECT_EQ(readWholeFile("first.dat").size(), 4 + 2 * 88 + 30u);
  FileManager reader;
  reader.useWad("first.dat");
  reader.useWad("second.dat");
  EXPECT_EQ(reader.directory.size(), 5u);  // three files and two markers
  MemoryFile three(reader, "b/three.txt");
  EXPECT_EQ(readAll(three), "333");
  // "a/one.txt" was opened first, so its body comes right after the directory at 4 + 2 × 88 = 180.
  EXPECT_EQ(reader.lookupWadEntry("a/one.txt")->offset, 180u);
}

namespace {
// In a child with the engine up: a file opened twice in creation mode is
// recorded once, and the second open is logged.
[[noreturn]] void openTwiceAndCheckLog(const std::string& dir) {
  // Runs in the death test's child. The parent set U3_APP_DATA_PATH to this folder before forking,
  // and the log is read from here.
  fs::current_path(dir);
  new Kez();
  writeFile("twice.txt", "2");
  {
    FileManager files(true, false);
    files.useWad("t.dat");
    files.open("twice.txt");
    files.open("twice.txt");
    // Exit codes separate the failures: 2 for a wrong entry count, 1 for a missing log line, and 0
    // for success.
    if (files.directory.size() != 1) std::exit(2);
  }
  delete kez;
  std::string log = readWholeFile(dir + "/Qmxdemo.log");
  bool skipped = log.find("FileManager::openDisk(): Skipping already existing file 'twice.txt' in wad creation.") !=
                 std::string::npos;
  bool written = log.find("FileManager::saveSubWad(): Writing: WAD t.dat (1 entries).") != std::string::npos;
  std::exit(skipped && written ? 0 : 1);
}
}  // namespace

TEST(FileManagerDeathTest, CreationModeLogsFilesOpenedTwice) {
  TempDir dir;
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  // The empty pattern ignores the child's error output. Only the exit code matters.
  EXPECT_EXIT(openTwiceAndCheckLog(dir.path()), ::testing::ExitedWithCode(0), "");
}

TEST(FileManagerDeathTest, ArchiveThatShrankAfterOpeningIsFatalOnRead) {
  TempDir dir;
  std::string wad = dir.file("s.dat");
  FileManager::writeArchive(wad, {{"a.bin", std::vector<uint8_t>(100, 1)}});
  FileManager files;
  files.useWad(wad);
  // The directory was read before the cut, so the lookup still succeeds. Reading the 100-byte body
  // from a 142-byte file then fails.
  fs::resize_file(wad, 4 + 88 + 50);
  EXPECT_EXIT(MemoryFile(files, "a.bin"), ::testing::ExitedWithCode(255),
              "Error: File 'a.bin' could not be read completely \\(100 bytes expected\\).");
}

TEST(FileManager, ArchiveDirectoryMatchesBodiesWhenAFileChangedAfterItWasRecorded) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  writeFile("grow.txt", "abc");
  {
    FileManager files(true, false);
    files.useWad("g.dat");
    files.open("grow.txt");
    // The file grows after it was recorded. The directory written by the destructor still matches
    // the body, because the size is taken when writing rather than when the file was opened.
    writeFile("grow.txt", "abcdefgh");
  }
  FileManager reader;
  reader.useWad("g.dat");
  MemoryFile f(reader, "grow.txt");
  EXPECT_EQ(readAll(f), "abcdefgh");
}

TEST(FileManagerDeathTest, NamesThatDoNotFitAnEntryAreRefused) {
  TempDir dir;
  // 79 bytes is the longest name: the 80-byte field must also hold the terminating NUL.
  EXPECT_TRUE(FileManager::canStoreName(std::string(79, 'n')));
  EXPECT_FALSE(FileManager::canStoreName(std::string(80, 'n')));
  // A first byte of 0x80 or more would lose its top bit when scrambled, and the
  // reader would then take the field as plain text.
  EXPECT_FALSE(FileManager::canStoreName("\xc3\xa9t\xc3\xa9.tga"));
  // The same kind of high byte is accepted when it is not the first byte of the name.
  EXPECT_TRUE(FileManager::canStoreName("caf\xc3\xa9.tga"));
  EXPECT_EXIT(FileManager::writeArchive(dir.file("x.dat"), {{std::string(80, 'n'), {}}}),
              ::testing::ExitedWithCode(255), "cannot be stored in an archive entry \\(at most 79 bytes");
}

TEST(FileManagerDeathTest, CreationModeCannotReadArchives) {
  // Creation mode together with reading archives fails an assertion and ends the program with code
  // 255.
  EXPECT_EXIT(FileManager(true, true), ::testing::ExitedWithCode(255),
              "Assertion failed.\n Statement: !bUseWad\n Function: FileManager::FileManager");
}

// ---------------------------------------------------------------- ini files

namespace {
MemoryIniFile ini(const std::string& text) {
  // Builds the parser straight from the bytes of the text; the size is cut to 32 bits.
  return MemoryIniFile(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
}
}  // namespace

TEST(MemoryIniFile, ParsesSectionsKeysAndValuesAsStored) {
  MemoryIniFile f = ini(
      "top=level\r\n"
      "[A]\r\n"
      "x=1\n"
      "x = 1\n"
      "a=b=c\n"
      "  dup=first  \n"
      "\n"
      "[Skin 0]\n"
      "dup=second\n"
      "; note\n"
      "[A]\n"
      "dup=third\n"
      "last=no newline");
  // Four section lines: "[A]", "[Skin 0]", "; note" and "[A]" again. The key before any section
  // goes under the empty name and adds no section.
  EXPECT_EQ(f.sectionCount, 4u);
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"", "top", "level"}, {"A", "x", "1"},     {"A", "x ", " 1"},  {"A", "a", "b=c"},
      {"A", "dup", "third"}, {"Skin 0", "dup", "second"}, {"A", "last", "no newline"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(f.hasKey(c.section, c.key)) << c.section << "." << c.key;
    EXPECT_EQ(f.getString(c.section, c.key), c.value) << c.section << "." << c.key;
  }
  EXPECT_EQ(MemoryIniFile::makeKey("Skin 0", "frames"), "Skin 0.frames");
  EXPECT_FALSE(f.hasKey("a", "x"));   // sections are case-sensitive
  EXPECT_EQ(f.sectionCount, 4u);      // "; note" counts as a section line
  // Eight lines contain an '=', yet seven values remain, because a repeated key in the same
  // section keeps only one value.
  EXPECT_EQ(f.values.size(), 7u);
}

TEST(MemoryIniFile, NumbersAndBooleans) {
  MemoryIniFile f = ini(
      "[N]\na=2.9\nb=-2.9\nc=abc\nd=12ab\ne= 7\nf=1e30\ng=-1e30\nh=nan\n"
      "[B]\ny=Yes\nl=yes\nn=No\ne=\n");
  struct IntCase {
    const char* key;
    int32_t value;
  } ints[] = {{"a", 2}, {"b", -2}, {"c", 0}, {"d", 12}, {"e", 7}, {"f", INT32_MAX}, {"g", INT32_MIN}, {"h", 0}};
  // Truncation toward zero (2.9 becomes 2, -2.9 becomes -2), leading digits only ("12ab" becomes
  // 12), a leading space allowed, text or "nan" giving 0, and out-of-range values clamped to the
  // int32 limits.
  for (const IntCase& c : ints) EXPECT_EQ(f.getInt("N", c.key), c.value) << c.key;
  EXPECT_TRUE(f.getBool("B", "y"));
  // Only the exact "Yes" reads as true. Lower case "yes" and an empty value read as false.
  EXPECT_FALSE(f.getBool("B", "l"));
  EXPECT_FALSE(f.getBool("B", "n"));
  EXPECT_FALSE(f.getBool("B", "e"));
}

TEST(MemoryIniFile, SurvivesAnyBytes) {
  static const char raw[] = "[\0x]\n=\n[\n]\nk\0=v\0w\n[unclosed\nkey=\xff\xfe\n";
  // sizeof counts the array's final NUL, which is dropped; the embedded NULs stay.
  std::string nasty(raw, sizeof raw - 1);
  nasty += std::string(100000, 'z');  // a very long last line without a newline
  MemoryIniFile f = ini(nasty);
  EXPECT_EQ(f.sectionCount, 5u);  // "[\0x]", "[", "]", "[unclosed", the long line
  // Section and key names keep embedded NULs: the "=" line gives the empty key in section "\0x".
  EXPECT_TRUE(f.hasKey(std::string("\0x", 2), ""));
  // After the lone "[" and "]" lines, the next key is found under the empty section name.
  EXPECT_TRUE(f.hasKey("", std::string("k\0", 2)));
  EXPECT_EQ(f.getString("", std::string("k\0", 2)), std::string("v\0w", 3));
  // "[unclosed" gives section "unclose": the last character is dropped as if it were a ']'. The
  // value's high bytes are kept unchanged.
  EXPECT_EQ(f.getString("unclose", "key"), "\xff\xfe");
  MemoryIniFile empty = ini("");
  EXPECT_EQ(empty.size, 0u);
  EXPECT_EQ(empty.sectionCount, 0u);
  EXPECT_TRUE(empty.values.empty());
}

TEST(MemoryIniFileDeathTest, MissingKeyIsFatal) {
  MemoryIniFile f = ini("[Skin 0]\nframes=1\n");
  // The error names getString, so getInt reaches the missing key through it.
  EXPECT_EXIT(f.getInt("Skin 0", "width"), ::testing::ExitedWithCode(255),
              "Error: Key 'width' could not be found in section 'Skin 0'.\n Function: MemoryIniFile::getString");
}

TEST(MemoryIniFile, ReadsThroughTheFileManager) {
  TempDir dir;
  FileManager::writeArchive(dir.file("d.dat"), {{"tex/ship.ini", {'[', 'S', ']', '\n', 'w', '=', '4'}}});
  FileManager files;
  files.useWad(dir.file("d.dat"));
  // Reads the file through the manager, so here the text comes from the archive entry.
  MemoryIniFile f(files, "tex/ship.ini");
  EXPECT_EQ(f.getInt("S", "w"), 4);
}

// ---------------------------------------------------------------- MD5

TEST(MD5Digest, Rfc1321SuiteAndPaddingBoundaries) {
  struct Case {
    std::string message;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const Case& c : cases) {
    MD5Digest whole;
    whole.updateString(c.message);
    EXPECT_EQ(whole.finalHex(), c.hex) << c.message;
    // The same bytes fed in pieces (single bytes, then across block boundaries).
    for (size_t step : {size_t(1), size_t(7), size_t(63)}) {
      MD5Digest pieces;
      for (size_t i = 0; i < c.message.size(); i += step)
        pieces.update(c.message.data() + i, std::min(step, c.message.size() - i));
      uint8_t digest[16];
      pieces.final(digest);
      char hex[33];
      // Each call writes two hex digits and a NUL, so the final call leaves hex NUL-terminated at
      // index 32.
      for (int i = 0; i < 16; i++) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
      EXPECT_STREQ(hex, c.hex) << c.message << " in steps of " << step;
    }
  }
}

TEST(MD5Digest, KeyedFormDigestsTheKeyBytesFirst) {
  uint8_t keyed[16], plain[16];
  MD5Digest::md5KeyedDigest(keyed, 0, "abc", 3);
  MD5Digest p;
  // A key of 0 digests as four zero bytes before the data, so the keyed digest equals plain MD5
  // over "\0\0\0\0abc".
  p.update("\0\0\0\0abc", 7);
  p.final(plain);
  EXPECT_EQ(0, std::memcmp(keyed, plain, 16));
  MD5Digest z;
  z.updateString("");
  EXPECT_EQ(z.finalHex().size(), 32u);

  uint8_t a[16], b[16];
  // The key is digested low byte first: 0x01020304 goes in as 04 03 02 01, so the two byte orders
  // give different digests.
  MD5Digest::md5KeyedDigest(a, 0x01020304, "abc", 3);
  MD5Digest::md5KeyedDigest(b, 0x04030201, "abc", 3);
  EXPECT_NE(0, std::memcmp(a, b, 16));
  MD5Digest le;
  le.update("\x04\x03\x02\x01" "abc", 7);
  uint8_t expected[16];
  le.final(expected);
  EXPECT_EQ(0, std::memcmp(a, expected, 16));
}

// ---------------------------------------------------------------- checksummed files

namespace {
std::vector<uint8_t> sampleRecord(size_t n) {
  // A repeatable record: every seventh byte comes from the generator's bits 16 to 23, and the rest
  // are the index cut to a byte, giving a mix of pattern and noise.
  std::vector<uint8_t> r(n);
  uint32_t s = 12345;
  for (size_t i = 0; i < n; i++) {
    s = s * 1103515245u + 12345u;
    r[i] = uint8_t(i % 7 == 0 ? s >> 16 : i);
  }
  return r;
}
}  // namespace

TEST(ChecksummedFile, HashString) {
  // Fixed results that pin down the hash: "abc" gives 108966, one byte 0xFF gives 0xFFFFFFFF, and
  // empty gives 0.
  EXPECT_EQ(FileManager::hashString("abc"), 108966u);
  EXPECT_EQ(FileManager::hashString("\xff"), 4294967295u);
  EXPECT_EQ(FileManager::hashString(""), 0u);
}

TEST(ChecksummedFile, RoundTripAndEveryTamperingIsRefused) {
  TempDir dir;
  std::vector<uint8_t> record = sampleRecord(5000);
  ASSERT_TRUE(FileManager::saveChecksummedFile(dir.path(), "profiles.dat", "key", record.data(), 5000));
  std::string file = readWholeFile(dir.file("profiles.dat"));
  ASSERT_GT(file.size(), 64u);
  // The header is a 32-byte NUL-padded tag, then a 16-byte padded version field. Bytes 48 to 63
  // are covered by the digest check, and the body starts at 64.
  EXPECT_EQ(file.substr(0, 32), std::string("Qmxdemo") + std::string(25, '\0'));
  EXPECT_EQ(file.substr(32, 16), std::string("3.51") + std::string(12, '\0'));
  std::vector<uint8_t> loaded(5000, 0);
  ASSERT_TRUE(FileManager::loadChecksummedFile(dir.path(), "profiles.dat", "key", loaded.data(), 5000));
  EXPECT_EQ(loaded, record);

  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    const char* key;
    uint32_t size;
    bool accepted;
  } cases[] = {
      {"intact", file, "profiles.dat", "key", 5000, true},
      {"tag changed", "X" + file.substr(1), "profiles.dat", "key", 5000, true},
      {"version changed", file.substr(0, 40) + "Z" + file.substr(41), "profiles.dat", "key", 5000, true},
      {"digest byte changed", file.substr(0, 50) + char(file[50] ^ 1) + file.substr(51), "profiles.dat", "key",
       5000, false},
      {"body byte changed", file.substr(0, file.size() - 3) + char(file[file.size() - 3] ^ 0x10) +
                                file.substr(file.size() - 2),
       "profiles.dat", "key", 5000, false},
      {"truncated", file.substr(0, file.size() - 1), "profiles.dat", "key", 5000, false},
      {"header only", file.substr(0, 64), "profiles.dat", "key", 5000, false},
      {"copied under another name", file, "other.dat", "key", 5000, false},
      {"other key text", file, "profiles.dat", "KEY", 5000, false},
      {"other record size", file, "profiles.dat", "key", 4999, false},
  };
  for (const Case& c : cases) {
    writeFile(dir.file(c.name), c.bytes);
    // The buffer is pre-filled with 0xEE so a refused load can be shown to have written nothing
    // into it.
    std::vector<uint8_t> out(c.size, 0xEE);
    EXPECT_EQ(FileManager::loadChecksummedFile(dir.path(), c.name, c.key, out.data(), c.size), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(out, std::vector<uint8_t>(c.size, 0xEE)) << c.what << ": record touched";
    }
  }
  EXPECT_FALSE(FileManager::loadChecksummedFile(dir.path(), "missing.dat", "key", loaded.data(), 5000));
  // Size 0 touches no disk and succeeds.
  EXPECT_TRUE(FileManager::saveChecksummedFile(dir.file("nowhere"), "x", "k", nullptr, 0));
  EXPECT_TRUE(FileManager::loadChecksummedFile(dir.file("nowhere"), "x", "k", nullptr, 0));
  EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

TEST(ChecksummedFile, SmallAndIncompressibleRecordsAreStored) {
  TempDir dir;
  uint8_t tiny[3] = {1, 2, 3}, back[3] = {};
  ASSERT_TRUE(FileManager::saveChecksummedFile(dir.path(), "t", "k", tiny, 3));
  ASSERT_TRUE(FileManager::loadChecksummedFile(dir.path(), "t", "k", back, 3));
  EXPECT_EQ(0, std::memcmp(tiny, back, 3));
}

namespace {
// Exits 0 when a save that cannot be written in full reports its failure.
[[noreturn]] void saveUnderFileSizeLimit(const std::string& folder) {
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the child.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 200;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::vector<uint8_t> big(20000);
  // A multiplicative hash of the index gives bytes that do not compress well, so the saved file
  // stays well above 200 bytes.
  for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t((i * 2654435761u) >> 13);
  bool saved = FileManager::saveChecksummedFile(folder, "p.dat", "k", big.data(), uint32_t(big.size()));
  std::exit(saved ? 1 : 0);
}
}  // namespace

TEST(ChecksummedFileDeathTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  std::vector<uint8_t> old = sampleRecord(100);
  ASSERT_TRUE(FileManager::saveChecksummedFile(dir.path(), "p.dat", "k", old.data(), 100));
  std::string before = readWholeFile(dir.file("p.dat"));
  // In a child: files may grow to 200 bytes only, so a big record cannot be written.
  EXPECT_EXIT(saveUnderFileSizeLimit(dir.path()), ::testing::ExitedWithCode(0), "");
  // The failed save left the earlier file unchanged.
  EXPECT_EQ(readWholeFile(dir.file("p.dat")), before);
  // Only p.dat is in the folder, so no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no leftovers
  EXPECT_FALSE(FileManager::saveChecksummedFile(dir.file("no/such/folder"), "p.dat", "k", old.data(), 100));
}

// ---------------------------------------------------------------- images

namespace {

std::string tga(int w, int h, uint8_t descriptor, const std::vector<uint32_t>& fileOrderPixels, uint8_t type = 2,
                uint8_t depth = 32) {
  // An 18-byte header: image type at byte 2, width at 12 to 13, height at 14 to 15 (both low byte
  // first), depth at 16, descriptor at 17. The pixels follow as 32-bit little-endian words.
  std::string s(18, '\0');
  s[2] = char(type);
  s[12] = char(w), s[13] = char(w >> 8), s[14] = char(h), s[15] = char(h >> 8);
  s[16] = char(depth);
  s[17] = char(descriptor);
  for (uint32_t p : fileOrderPixels) s += le32(p);
  return s;
}

std::string bmp24(int w, int h, const std::vector<uint32_t>& fileOrderPixels, int bits = 24) {
  // Each BMP row is padded to a multiple of 4 bytes. For example, a width of 2 gives 6 pixel bytes
  // and 2 padding bytes, and a width of 1 gives 3 and 1.
  int pad = (4 - (3 * w) % 4) % 4;
  std::string s = "BM" + le32(54 + (3 * w + pad) * h) + le32(0) + le32(54) + le32(40) + le32(uint32_t(w)) +
                  le32(uint32_t(h)) + std::string("\x01\x00", 2) + char(bits) + '\0' + std::string(24, '\0');
  for (int r = 0; r < h; r++) {
    // Only the low three bytes of each pixel are written, so the alpha byte never reaches the
    // file.
    for (int x = 0; x < w; x++) s += le32(fileOrderPixels[size_t(r * w + x)]).substr(0, 3);
    s += std::string(size_t(pad), '\0');
  }
  return s;
}

MemoryImageFile::Decoded decodeOk(MemoryImageFile::Format format, const std::string& bytes) {
  MemoryImageFile::Decoded out;
  MemoryImageFile::Failure failure;
  // An EXPECT rather than an ASSERT: on failure the message is printed and the possibly empty
  // result is still returned.
  EXPECT_TRUE(MemoryImageFile::decode(format, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out,
                                      failure))
      << failure.message;
  return out;
}

// A JPEG made by libjpeg itself, for the greyscale case the writers never make.
std::string greyJpeg() {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // jpeg_mem_dest allocates the output buffer. It is copied into the string and then released with
  // free.
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = 8;
  cinfo.image_height = 8;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  unsigned char row[8] = {0, 32, 64, 96, 128, 160, 192, 224};
  // The same row is written for all 8 lines.
  JSAMPROW rows[1] = {row};
  while (cinfo.next_scanline < 8) jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string s(reinterpret_cast<char*>(mem), memSize);
  free(mem);
  return s;
}

}  // namespace

TEST(MemoryImageFile, FormatByExtensionAnywhereInTheName) {
  struct Case {
    const char* name;
    MemoryImageFile::Format format;
  } cases[] = {
      {"Ship.TGA", MemoryImageFile::FORMAT_TGA},  {"a.tga.bmp", MemoryImageFile::FORMAT_TGA},
      {"a.bmp.tga", MemoryImageFile::FORMAT_TGA}, {"x/back.Bmp", MemoryImageFile::FORMAT_BMP},
      {"p.jpg", MemoryImageFile::FORMAT_JPG},     {"a.png", MemoryImageFile::FORMAT_UNKNOWN},
      {"a.jpeg", MemoryImageFile::FORMAT_UNKNOWN},
  };
  // Matching ignores case, and ".tga" anywhere in the name wins over ".bmp": "a.tga.bmp" is a TGA.
  // ".jpeg" is not recognised.
  for (const Case& c : cases) EXPECT_EQ(MemoryImageFile::formatOf(c.name), c.format) << c.name;
}

TEST(MemoryImageFile, TgaIsStoredBottomRowFirstWithAlpha) {
  // File order: bottom row (1, 2), then top row (3, 4).
  auto img = decodeOk(MemoryImageFile::FORMAT_TGA, tga(2, 2, 8, {0x01000001, 0x02000002, 0x80FF0003, 0x00000004}));
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.height, 2);
  EXPECT_TRUE(img.hasAlpha);
  EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x80FF0003, 0x00000004, 0x01000001, 0x02000002}));
}

TEST(MemoryImageFile, BmpRowsArePaddedAndAlphaIsOpaque) {
  // 1 pixel wide: each row is 3 pixel bytes and 1 padding byte.
  auto img = decodeOk(MemoryImageFile::FORMAT_BMP, bmp24(1, 2, {0x00112233, 0x00445566}));
  EXPECT_EQ(img.width, 1);
  EXPECT_FALSE(img.hasAlpha);
  EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF445566, 0xFF112233}));
}

namespace {
// `jpeg` with the size in its frame header replaced (the rest as it was).
std::string jpegDeclaring(std::string jpeg, int width, int height) {
  // In the frame header after the marker come a 2-byte length and a 1-byte precision, then height
  // and width in big-endian. A missing or truncated header gives an empty string.
  size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos || sof + 9 > jpeg.size()) return {};
  jpeg[sof + 5] = char(height >> 8);
  jpeg[sof + 6] = char(height & 0xFF);
  jpeg[sof + 7] = char(width >> 8);
  jpeg[sof + 8] = char(width & 0xFF);
  return jpeg;
}
}  // namespace

TEST(MemoryImageFile, BadHeadersAreRefused) {
  // 2 × 1 pixels, so the pixel data is 8 bytes.
  std::string okTga = tga(2, 1, 8, {1, 2});
  std::string okBmp = bmp24(2, 2, {1, 2, 3, 4});
  std::string jpeg;
  {
    TempDir dir;
    std::vector<uint32_t> px(16 * 16, 0xFF336699);
    ASSERT_TRUE(MemoryImageFile::saveJPG(dir.file("j.jpg"), 90, px.data(), 16, 16));
    jpeg = readWholeFile(dir.file("j.jpg"));
  }
  struct Case {
    const char* what;
    MemoryImageFile::Format format;
    std::string bytes;
    const char* function;
    const char* message;
  } cases[] = {
      {"tga too short", MemoryImageFile::FORMAT_TGA, okTga.substr(0, 10), "MemoryImageFile::loadTGA",
       "TGA header is incomplete (10 bytes)."},
      {"tga compressed", MemoryImageFile::FORMAT_TGA, tga(2, 1, 8, {1, 2}, 10), "MemoryImageFile::loadTGA",
       "TGA is compressed."},
      {"tga 24 bits", MemoryImageFile::FORMAT_TGA, tga(2, 1, 8, {1, 2}, 2, 24), "MemoryImageFile::loadTGA",
       "TGA depth is not 32 bits"},
      {"tga top-down", MemoryImageFile::FORMAT_TGA, tga(2, 1, 0x28, {1, 2}), "MemoryImageFile::loadTGA",
       "TGA is flipped vertically."},
      {"tga pixels missing", MemoryImageFile::FORMAT_TGA, okTga.substr(0, okTga.size() - 1),
       "MemoryImageFile::loadTGA", "TGA of 2x1 needs 8 bytes of pixels but holds 7."},
      {"tga negative width", MemoryImageFile::FORMAT_TGA, tga(-2, 1, 8, {1, 2}), "MemoryImageFile::loadTGA",
       "TGA size -2x1 is not valid."},
      {"tga huge", MemoryImageFile::FORMAT_TGA, tga(32767, 32767, 8, {}), "MemoryImageFile::loadTGA",
       "TGA size 32767x32767 is too large."},
      {"bmp too short", MemoryImageFile::FORMAT_BMP, okBmp.substr(0, 29), "MemoryImageFile::loadBMP",
       "BMP header is incomplete (29 bytes)."},
      {"bmp 32 bits", MemoryImageFile::FORMAT_BMP, bmp24(2, 2, {1, 2, 3, 4}, 32), "MemoryImageFile::loadBMP",
       "Only 24-bit BMPs are supported."},
      {"bmp pixels missing", MemoryImageFile::FORMAT_BMP, okBmp.substr(0, okBmp.size() - 3),
       "MemoryImageFile::loadBMP", "BMP of 2x2 with pixels at 54 needs 68 bytes but holds 67."},
      {"bmp top-down", MemoryImageFile::FORMAT_BMP, okBmp.substr(0, 22) + le32(uint32_t(-2)) + okBmp.substr(26),
       "MemoryImageFile::loadBMP", "BMP size 2x-2 is not valid."},
      {"bmp overflowing size", MemoryImageFile::FORMAT_BMP,
       okBmp.substr(0, 18) + le32(0x7FFFFFFF) + le32(0x7FFFFFFF) + okBmp.substr(26), "MemoryImageFile::loadBMP",
       "BMP size 2147483647x2147483647 is too large."},
      {"bmp pixel offset far away", MemoryImageFile::FORMAT_BMP, okBmp.substr(0, 10) + le32(0xFFFFFFF0) + okBmp.substr(14),
       "MemoryImageFile::loadBMP", "needs 4294967294 bytes"},
      {"jpeg cut short", MemoryImageFile::FORMAT_JPG, jpeg.substr(0, jpeg.size() / 2), "kb_fill_input_buffer",
       "Should not ever be called."},
      {"jpeg garbage", MemoryImageFile::FORMAT_JPG, "not a jpeg at all", "my_error_exit",
       "Not a JPEG file: starts with 0x6e 0x6f"},
      {"jpeg greyscale", MemoryImageFile::FORMAT_JPG, greyJpeg(), "MemoryImageFile::loadJPG", "Not implemented."},
      // A few bytes may declare a frame that takes long to decode (a
      // progressive one keeps every coefficient of it): refused from the
      // header, far beyond any image of the game.
      {"jpeg declaring 256x59650", MemoryImageFile::FORMAT_JPG, jpegDeclaring(jpeg, 256, 59650),
       "MemoryImageFile::loadJPG", "JPEG size 256x59650 is too large."},
      {"jpeg declaring 4096x4096", MemoryImageFile::FORMAT_JPG, jpegDeclaring(jpeg, 4096, 4096),
       "MemoryImageFile::loadJPG", "JPEG size 4096x4096 is too large."},
      {"tga of 4096x1025", MemoryImageFile::FORMAT_TGA, tga(4096, 1025, 8, {}), "MemoryImageFile::loadTGA",
       "TGA size 4096x1025 is too large."},
      {"tga of 4096x1024, pixels missing", MemoryImageFile::FORMAT_TGA, tga(4096, 1024, 8, {}),
       "MemoryImageFile::loadTGA", "TGA of 4096x1024 needs 16777216 bytes of pixels but holds 0."},
  };
  for (const Case& c : cases) {
    MemoryImageFile::Decoded out;
    MemoryImageFile::Failure failure;
    EXPECT_FALSE(MemoryImageFile::decode(c.format, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                         out, failure))
        << c.what;
    EXPECT_EQ(failure.function, c.function) << c.what;
    EXPECT_NE(failure.message.find(c.message), std::string::npos) << c.what << ": " << failure.message;
    // No refused image hands back any pixels.
    EXPECT_TRUE(out.pixels.empty()) << c.what;
  }
}

TEST(MemoryImageFile, WritersRoundTrip) {
  TempDir dir;
  const int w = 37, h = 23;
  std::vector<uint32_t> px(size_t(w * h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      px[size_t(y * w + x)] = uint32_t((x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x + y) * 3) | (x * 7) << 24);

  ASSERT_TRUE(MemoryImageFile::saveTGA(dir.file("a.tga"), px.data(), w, h));
  auto t = decodeOk(MemoryImageFile::FORMAT_TGA, readWholeFile(dir.file("a.tga")));
  // TGA keeps all four channels exactly.
  EXPECT_EQ(t.pixels, px);

  ASSERT_TRUE(MemoryImageFile::saveBMP(dir.file("a.bmp"), px.data(), w, h));
  auto b = decodeOk(MemoryImageFile::FORMAT_BMP, readWholeFile(dir.file("a.bmp")));
  // BMP drops alpha, so the decoded pixels equal the input with alpha forced to 0xFF.
  std::vector<uint32_t> opaque = px;
  for (uint32_t& p : opaque) p |= 0xFF000000;
  EXPECT_EQ(b.pixels, opaque);

  ASSERT_TRUE(MemoryImageFile::saveJPG(dir.file("a.jpg"), 95, px.data(), w, h));
  auto j = decodeOk(MemoryImageFile::FORMAT_JPG, readWholeFile(dir.file("a.jpg")));
  ASSERT_EQ(j.width, w);
  ASSERT_EQ(j.height, h);
  EXPECT_FALSE(j.hasAlpha);
  // JPEG is lossy: no colour channel may differ by more than 24, and every decoded alpha is 0xFF.
  int worst = 0;
  for (size_t i = 0; i < px.size(); i++)
    for (int s = 0; s < 24; s += 8)
      worst = std::max(worst, std::abs(int((j.pixels[i] >> s) & 0xFF) - int((opaque[i] >> s) & 0xFF)));
  EXPECT_LE(worst, 24);
  for (uint32_t p : j.pixels) ASSERT_EQ(p >> 24, 0xFFu);

  EXPECT_FALSE(MemoryImageFile::saveTGA(dir.file("no/such/x.tga"), px.data(), w, h));
  EXPECT_FALSE(MemoryImageFile::saveJPG(dir.file("no/such/x.jpg"), 60, px.data(), w, h));
  // A width of 70000 does not fit the TGA header's 16-bit field, so the save is refused.
  EXPECT_FALSE(MemoryImageFile::saveTGA(dir.file("big.tga"), px.data(), 70000, 1));
}

// On a full disk every writer fails and leaves no file, empty or cut.
TEST(MemoryImageFile, AWriterThatCannotWriteWholeLeavesNoFile) {
  TempDir dir;
  std::vector<uint32_t> px(64, 0xFF336699);
  // The hook answers true for every path, making each whole-file write fail.
  PlatformFile::failWholeFileWrite = [](const std::string&) { return true; };
  EXPECT_FALSE(MemoryImageFile::saveTGA(dir.file("a.tga"), px.data(), 8, 8));
  EXPECT_FALSE(MemoryImageFile::saveBMP(dir.file("a.bmp"), px.data(), 8, 8));
  EXPECT_FALSE(MemoryImageFile::saveJPG(dir.file("a.jpg"), 60, px.data(), 8, 8));
  PlatformFile::failWholeFileWrite = nullptr;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(MemoryImageFile, WrittenBytesOfSmallImages) {
  TempDir dir;
  std::vector<uint32_t> px = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  ASSERT_TRUE(MemoryImageFile::saveTGA(dir.file("s.tga"), px.data(), 2, 2));
  std::string t = readWholeFile(dir.file("s.tga"));
  ASSERT_EQ(t.size(), 18u + 16u);
  // Type 2, width 2, height 2, depth 32 and descriptor 8, the same fields the tga builder fills.
  EXPECT_EQ(t.substr(0, 18), std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x20\x08", 18));
  EXPECT_EQ(t.substr(18, 4), le32(0x99AABBCC));  // bottom row first
  ASSERT_TRUE(MemoryImageFile::saveBMP(dir.file("s.bmp"), px.data(), 2, 2));
  std::string b = readWholeFile(dir.file("s.bmp"));
  ASSERT_EQ(b.size(), 54u + 16u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(b.substr(2, 4), le32(70));
  // 0x99AABBCC, the bottom row's first pixel, leads as its low three bytes CC BB AA, followed by
  // the second pixel's bytes 00 FF EE.
  EXPECT_EQ(b.substr(54, 8), std::string("\xCC\xBB\xAA\x00\xFF\xEE" "00", 8));
  std::vector<uint32_t> one = {0xFF010203};
  ASSERT_TRUE(MemoryImageFile::saveBMP(dir.file("one.bmp"), one.data(), 1, 1));
  EXPECT_EQ(readWholeFile(dir.file("one.bmp")).substr(54), "\x03\x02\x01" "0");
}

TEST(MemoryImageFile, HalvingAveragesBlocksWithTruncation) {
  TempDir dir;
  // 3 x 3: only the top-left 2 x 2 block survives.
  std::vector<uint32_t> px = {0xFFFFFFFF, 0xFFFFFFFF, 0x12345678, 0xFFFFFFFF, 0xFFFFFFFF,
                              0x12345678, 0x12345678, 0x12345678, 0x12345678};
  ASSERT_TRUE(MemoryImageFile::saveTGA(dir.file("h.tga"), px.data(), 3, 3));
  FileManager files;
  // Reads from disk directly, so no archive is needed.
  files.bForceDisk = 1;
  MemoryImageFile img(files, dir.file("h.tga"));
  img.halveSize();
  EXPECT_EQ(img.width, 1);
  EXPECT_EQ(img.height, 1);
  // Each channel is 255 / 4 = 63 four times, giving 252, which is 0xFC.
  EXPECT_EQ(img.imageData, std::vector<uint32_t>{0xFCFCFCFC});

  std::vector<uint32_t> mixed = {0x04080C10, 0x00000003, 0x00000007, 0xFF000001};
  ASSERT_TRUE(MemoryImageFile::saveTGA(dir.file("m.tga"), mixed.data(), 2, 2));
  MemoryImageFile m(files, dir.file("m.tga"));
  m.halveSize();
  // Each sample is divided by 4 before the sum: blue 16/4 + 3/4 + 7/4 + 1/4 = 4 + 0 + 1 + 0,
  // alpha 4/4 + 255/4 = 1 + 63.
  EXPECT_EQ(m.imageData, std::vector<uint32_t>{0x40020305u});

  // A 1 × 3 column halves to a width of 0 and a height of 1, and holds no pixels.
  std::vector<uint32_t> column = {1, 2, 3};
  ASSERT_TRUE(MemoryImageFile::saveTGA(dir.file("c.tga"), column.data(), 1, 3));
  MemoryImageFile c(files, dir.file("c.tga"));
  c.halveSize();
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.height, 1);
  EXPECT_TRUE(c.imageData.empty());
}

TEST(MemoryImageFileDeathTest, UnknownFormatAndBadImagesAreFatal) {
  TempDir dir;
  writeFile(dir.file("Pic.PNG"), "png");
  writeFile(dir.file("bad.tga"), tga(2, 1, 0x28, {1, 2}));
  FileManager files;
  files.bForceDisk = 1;
  // The message shows the name in lower case, so the path is lowered before the extension check.
  EXPECT_EXIT(MemoryImageFile(files, dir.file("Pic.PNG")), ::testing::ExitedWithCode(255),
              "Error: Unknown image format \\(.*/pic.png\\).\n Function: MemoryImageFile::MemoryImageFile");
  // A header that decode refuses ends the program, with the message and function from the
  // decoder's failure.
  EXPECT_EXIT(MemoryImageFile(files, dir.file("bad.tga")), ::testing::ExitedWithCode(255),
              "Error: TGA is flipped vertically.\n Function: MemoryImageFile::loadTGA");
}
