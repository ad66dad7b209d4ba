// The settings file: the private-profile INI layer, numbers in the "C" locale,
// and the read-with-default-and-write-back convention of every settings section.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/SettingsSection.h"
#include "platform/CLocaleNumbers.h"
#include "platform/PrivateProfile.h"
#include "support/TempDir.h"

namespace {
// Binary mode keeps "\r\n" and "\n" exactly as given, so the cases below control the line endings
// that the code under test must keep.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}
}  // namespace

TEST(PrivateProfile, FindFollowsThePlatformRules) {
  // The text mixes a line before any section, two spellings of one key, a header repeated in
  // another case, an unclosed header and a last line without a line break.
  const std::string text =
      "stray=before any section\r\n"
      "[Kez]\r\n"
      "  FrameRate  =  0.02  \r\n"
      "framerate=0.03\r\n"
      "junk line without equals\r\n"
      "=no key\r\n"
      "empty=\r\n"
      "[Other]\r\n"
      "frameRate=0.04\r\n"
      "[KEZ]\r\n"
      "late=from the second Kez section\r\n"
      "[Last\r\n"
      "x=1";
  PrivateProfile p(text);
  struct Case {
    const char *section, *key;
    bool found;
    const char* value;
  } cases[] = {
      {"Kez", "frameRate", true, "0.02"},    // case-insensitive key, trimmed, first match wins
      {"kez", "FRAMERATE", true, "0.02"},    // case-insensitive section
      {"Kez", "empty", true, ""},            // present but empty
      {"Kez", "late", false, ""},            // only the first section of a name counts
      {"Other", "frameRate", true, "0.04"},  //
      {"Kez", "stray", false, ""},           // lines before any section belong to none
      {"Kez", "junk line without equals", false, ""},
      {"Other", "x", false, ""},  // "[Last" lacks its bracket: "x=1" is in the second [KEZ]
      {"Missing", "x", false, ""},
  };
  for (const Case& c : cases) {
    // The value is compared only when the key is found, so what find leaves in it on a miss is not
    // checked here.
    std::string value = "untouched";
    EXPECT_EQ(p.find(c.section, c.key, value), c.found) << c.section << "." << c.key;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.section << "." << c.key;
    }
  }
}

TEST(PrivateProfile, SetChangesOnlyItsLineAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string before, section, key, value, after;
  } cases[] = {
      {"replace keeps the key's spelling and the other lines",
       "; my notes\r\n[kez]\r\n  DebugLevel = 3 \r\nother=1\r\n", "Kez", "debugLevel", "4",
       "; my notes\r\n[kez]\r\n  DebugLevel=4\r\nother=1\r\n"},
      {"a new key goes after the section's last line that is not blank", "[A]\na=1\n\n[B]\nb=2\n", "A", "c", "3",
       "[A]\na=1\nc=3\n\n[B]\nb=2\n"},
      {"a new key in an empty section", "[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
      {"a new section is appended after a blank line", "[A]\na=1\n", "B", "b", "2", "[A]\na=1\n\n[B]\nb=2\n"},
      {"a last line without a line break", "[A]\na=1", "A", "b", "2", "[A]\na=1\nb=2\n"},
      {"a new file uses CR LF", "", "Kez", "warning", "text", "[Kez]\r\nwarning=text\r\n"},
      {"only the first of two equal keys changes", "[A]\nk=1\nk=2\n", "A", "K", "9", "[A]\nk=9\nk=2\n"},
  };
  // Each case also reads its value back, so the line that set writes must be found again by find.
  // For example, the key "K" finds "k=9" in the last case.
  for (const Case& c : cases) {
    PrivateProfile p(c.before);
    p.set(c.section, c.key, c.value);
    EXPECT_EQ(p.text(), c.after) << c.name;
    std::string back;
    EXPECT_TRUE(p.find(c.section, c.key, back)) << c.name;
    EXPECT_EQ(back, c.value) << c.name;
  }
}

// readString and writeString open the file on every call. Nothing is held between calls, so each
// assertion sees the bytes on disk.
TEST(PrivateProfile, FileWritesAreThroughAndSafe) {
  TempDir dir;
  std::string path = dir.file("s.cfg");
  std::string value;
  EXPECT_FALSE(PrivateProfile::readString(path, "A", "k", value));  // no file: no key, no error
  ASSERT_TRUE(PrivateProfile::writeString(path, "A", "k", "1"));
  ASSERT_TRUE(PrivateProfile::readString(path, "A", "k", value));
  EXPECT_EQ(value, "1");

  // Writing the same value again leaves the file alone.
  struct stat before, after;
  // An equal inode only shows that the file was not replaced by another one. The section "a" and
  // key "K" differ in case from the first write, so they still name the same entry.
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(PrivateProfile::writeString(path, "a", "K", "1"));
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);

  // A path that cannot be read is never replaced, and a missing folder fails.
  std::filesystem::create_directory(dir.file("folder.cfg"));
  EXPECT_FALSE(PrivateProfile::writeString(dir.file("folder.cfg"), "A", "k", "1"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.cfg")));
  EXPECT_FALSE(PrivateProfile::writeString(dir.file("no/such/folder/s.cfg"), "A", "k", "1"));
}

// parseInt reads base-10 digits after optional blanks and a sign, and stops at the first other
// character. So "0x10" yields 0 and "12abc" yields 12, while values beyond the int32 range are
// clamped to its limits.
TEST(CLocaleNumbers, ParseAndFormat) {
  struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
  } ints[] = {
      {"42", true, 42},
      {"  -7", true, -7},
      {"+3", true, 3},
      {"12abc", true, 12},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"99999999999", true, INT32_MAX},
      {"-99999999999", true, INT32_MIN},
      {"-2147483648", true, INT32_MIN},
      {"0x10", true, 0},
  };
  for (const IntCase& c : ints) {
    int32_t v = 0;
    EXPECT_EQ(CLocaleNumbers::parseInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // The starting value 5 is overwritten by the first parse. The failed parse of "x1" must then
  // leave 0.015 in place.
  double d = 5;
  EXPECT_TRUE(CLocaleNumbers::parseDouble(" 0.015", d));
  EXPECT_EQ(d, 0.015);
  EXPECT_FALSE(CLocaleNumbers::parseDouble("x1", d));
  EXPECT_EQ(d, 0.015);  // untouched
  EXPECT_TRUE(CLocaleNumbers::parseDouble("1e3junk", d));
  EXPECT_EQ(d, 1000.0);
  // This eight-decimal format is the one the settings files hold doubles in, as
  // "period=0.01500000" below shows.
  EXPECT_EQ(CLocaleNumbers::format("%.8lf", 0.015), "0.01500000");
  EXPECT_EQ(CLocaleNumbers::format("%d", -1), "-1");
}

// The file does not exist yet, so every read returns its default and writes it back in the order
// of the reads. It uses CR LF because the file is new.
TEST(SettingsSection, ReadsWithDefaultsAndWritesEveryKeyBack) {
  TempDir dir;
  std::string path = dir.file("Qmxdemo.cfg");
  {
    SettingsSection s("Kez", path);
    EXPECT_EQ(s.readText("warning", "keep out"), "keep out");
    EXPECT_EQ(s.readInt("level", -1), -1);
    EXPECT_EQ(s.readDouble("period", 0.015), 0.015);
    EXPECT_TRUE(s.readBool("bFlag", true));
    EXPECT_FALSE(s.readBool("bOther", false));
    EXPECT_TRUE(s.notes.empty());
  }
  const std::string expected =
      "[Kez]\r\nwarning=keep out\r\nlevel=-1\r\nperiod=0.01500000\r\nbFlag=Yes\r\nbOther=No\r\n";
  EXPECT_EQ(readWholeFile(path), expected);
  {
    // Reading again with the same defaults finds every key already present with that value, so the
    // bytes must come out identical.
    SettingsSection s("Kez", path);
    s.readText("warning", "keep out");
    s.readInt("level", -1);
    s.readDouble("period", 0.015);
    s.readBool("bFlag", true);
    s.readBool("bOther", false);
  }
  EXPECT_EQ(readWholeFile(path), expected) << "a second pass changes nothing";
}

// Only a value starting with a capital Y counts as true, so "yes" and "1" read as false. An empty
// value keeps the default, and whatever was read is written back as "Yes" or "No".
TEST(SettingsSection, BooleansNeedACapitalY) {
  TempDir dir;
  std::string path = dir.file("s.cfg");
  struct Case {
    const char* text;
    bool defaultValue, value;
    const char* written;
  } cases[] = {
      {"Yes", false, true, "Yes"}, {"YES", false, true, "Yes"}, {"Y", false, true, "Yes"}, {"yes", true, false, "No"},
      {"No", true, false, "No"},   {"", true, true, "Yes"},     {"", false, false, "No"},  {"1", true, false, "No"},
  };
  for (const Case& c : cases) {
    writeFile(path, std::string("[S]\nb=") + c.text + "\n");
    SettingsSection s("S", path);
    EXPECT_EQ(s.readBool("b", c.defaultValue), c.value) << "'" << c.text << "'";
    EXPECT_EQ(readWholeFile(path), std::string("[S]\nb=") + c.written + "\n") << "'" << c.text << "'";
  }
}

// The bounds 0.001 and 1.0 are inclusive, so both are accepted as they stand. Zero, negatives,
// 1e9, nan, inf and words fall back to 0.015 and add one note each, while an empty value falls
// back without a note.
TEST(SettingsSection, JunkAndOutOfRangeNumbersFallBackAndAreNoted) {
  TempDir dir;
  std::string path = dir.file("s.cfg");
  struct Case {
    const char* text;
    double value;
    const char* written;
    bool noted;
  } cases[] = {
      {"0.02", 0.02, "0.02000000", false},   {"0", 0.015, "0.01500000", true},   {"-1", 0.015, "0.01500000", true},
      {"1e9", 0.015, "0.01500000", true},    {"nan", 0.015, "0.01500000", true}, {"inf", 0.015, "0.01500000", true},
      {"fast", 0.015, "0.01500000", true},   {"", 0.015, "0.01500000", false},   {"1.0", 1.0, "1.00000000", false},
      {"0.001", 0.001, "0.00100000", false},
  };
  for (const Case& c : cases) {
    writeFile(path, std::string("[Kez]\r\nframeRate=") + c.text + "\r\n");
    SettingsSection s("Kez", path);
    EXPECT_EQ(s.readDouble("frameRate", 0.015, 0.001, 1.0), c.value) << c.text;
    EXPECT_EQ(readWholeFile(path), std::string("[Kez]\r\nframeRate=") + c.written + "\r\n") << c.text;
    EXPECT_EQ(s.notes.size(), c.noted ? 1u : 0u) << c.text;
  }
  // This file uses LF endings, which the write-back keeps.
  writeFile(path, "[Kez]\nlevel=lots\nlang=9\n");
  SettingsSection s("Kez", path);
  EXPECT_EQ(s.readInt("level", 0), 0);
  // The value 9 is above the maximum 6, so it falls back to -1 and adds the second note.
  EXPECT_EQ(s.readInt("lang", -1, -1, 6), -1);
  ASSERT_EQ(s.notes.size(), 2u);
  EXPECT_EQ(s.notes[0], "Setting Kez.level: 'lots' is not a number; using 0.");
  EXPECT_EQ(readWholeFile(path), "[Kez]\nlevel=0\nlang=-1\n");
}

TEST(SettingsSection, LongTextIsCutToTheBuffer) {
  TempDir dir;
  std::string path = dir.file("s.cfg");
  // The 400-character value is read through a buffer that keeps 255 characters, so the rest is
  // dropped.
  writeFile(path, "[S]\nt=" + std::string(400, 'x') + "\n");
  SettingsSection s("S", path);
  EXPECT_EQ(s.readText("t", "d"), std::string(255, 'x'));
}
