// The engine object: its settings section, the edition file, the order of
// start-up and shut-down, the focus handlers and the machine report.
#include "engine/Kez.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/KezBase.h"
#include "engine/KezProcessEntry.h"
#include "engine/TimeKeeper.h"
#include "platform/SystemInfo.h"
#include "support/DefaultSettings.h"
#include "support/LiveEngine.h"

namespace {

// Binary mode writes the bytes exactly as given, so the tests control each line ending, "\n" or
// "\r\n". The stream truncates an existing file. A relative name, such as the edition file's,
// resolves against the current folder.
void writeKezFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A first run writes the engine's section, then those of the devices it starts,
// each new section after a blank line.
const std::string DEFAULT_SETTINGS = std::string(DEFAULT_KEZ_SECTION) + "\r\n" + DEFAULT_GRAPHICS_SECTION + "\r\n" +
                                     DEFAULT_INPUT_SECTION + "\r\n" + DEFAULT_AUDIO_SECTION;

// The graphics section's default lines without its header and without `key`:
// what follows a section that held only that key before the first run.
std::string graphicsKeysAfter(const std::string& key) {
  // Example: with a section of "[H]\r\na=1\r\nb=2\r\n" and key "a", the result is "b=2\r\n".
  std::string keys = DEFAULT_GRAPHICS_SECTION;
  // Drops the header through its '\n'. With "\r\n" endings the '\r' comes before that '\n', so it
  // goes too.
  keys.erase(0, keys.find('\n') + 1);
  // Appending '=' makes the search match the start of a key line rather than the bare name.
  size_t at = keys.find(key + "=");
  // Erases from the key through its own '\n'. For example, if `at` is 0 and the next '\n' is at
  // 14, 15 characters go.
  keys.erase(at, keys.find('\n', at) + 1 - at);
  return keys;
}

// Index of the first log line equal to `line`, or -1.
int indexOf(const std::vector<std::string>& lines, const std::string& line) {
  // Only the first match counts. Order checks built on this index therefore see the earliest of
  // any repeated line.
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : int(it - lines.begin());
}

}  // namespace

// The file is already complete before shut-down, and a second start and stop leaves it byte for
// byte the same.
TEST(Kez, FirstRunWritesEverySettingAndASecondRunChangesNothing) {
  LiveEngine engine;
  // Multilanguage on with no stored choice leaves the language at -1, which is also what gets
  // written.
  writeKezFile("Qmxdemo.cfg.static", "[Language]\nbMultilanguage=Yes\nsingleLanguage=0\n[Edition]\nbHoliday=No\n");
  engine.start();
  // Before shut-down the language has not been saved yet.
  EXPECT_EQ(readWholeFile(engine.settingsPath()), DEFAULT_SETTINGS);
  EXPECT_EQ(kez->debugOff, 1);
  EXPECT_EQ(kez->timer.period, 0.015);
  EXPECT_EQ(kez->maxFrameDuration, 0.5);
  EXPECT_EQ(kez->bEmulateLocalhost, 1);
  EXPECT_EQ(kez->defaultLanguage, -1);
  engine.stop();
  // Kept so that the second run can be compared byte for byte.
  std::string first = readWholeFile(engine.settingsPath());
  EXPECT_EQ(first, DEFAULT_SETTINGS);
  engine.start();
  engine.stop();
  EXPECT_EQ(readWholeFile(engine.settingsPath()), first);
}

// The reader accepts spaces around '=', a lower-case section name and "no" in any case. On
// rewrite, values are normalised to eight decimals and "No". Missing keys are appended to the end
// of their section, the foreign comment line stays, and the graphics section keeps its edited key
// ahead of its remaining defaults.
TEST(Kez, HandEditedValuesAreHonouredAndKept) {
  LiveEngine engine;
  const std::string edited =
      "# my own note\r\n"
      "[kez]\r\n"
      "frameRate = 0.02\r\n"
      "debugLevel=3\r\n"
      "bEmulateLocalhost=no\r\n"
      "maxFrameDuration=0.25\r\n"
      "[KezGraphics]\r\n"
      "bFullScreen=No\r\n";
  writeKezFile(engine.settingsPath(), edited);
  engine.start();
  EXPECT_EQ(kez->timer.period, 0.02);
  EXPECT_EQ(kez->maxFrameDuration, 0.25);
  EXPECT_EQ(kez->bEmulateLocalhost, 0);
  // The file still gets debugLevel=3 back, because only the in-memory value is forced.
  EXPECT_EQ(kez->debugLevel, 0) << "debug mode is off: the level is forced to 0 in memory";
  engine.stop();
  EXPECT_EQ(readWholeFile(engine.settingsPath()),
            "# my own note\r\n"
            "[kez]\r\n"
            "frameRate=0.02000000\r\n"
            "debugLevel=3\r\n"
            "bEmulateLocalhost=No\r\n"
            "maxFrameDuration=0.25000000\r\n"
            "warning=Do NOT modify this file unless you are explicitly instructed to do so!\r\n"
            "debugCode=1\r\n"
            "defaultLanguage=0\r\n"
            "[KezGraphics]\r\n"
            "bFullScreen=No\r\n" +
                graphicsKeysAfter("bFullScreen") + "\r\n" +
                std::string(DEFAULT_INPUT_SECTION) + "\r\n" + DEFAULT_AUDIO_SECTION);
}

// The exact debugCode value switches debug mode on, and debugLevel is then used as written.
TEST(Kez, TheAccessCodeTurnsDebugModeOn) {
  LiveEngine engine;
  writeKezFile(engine.settingsPath(), "[Kez]\ndebugCode=48213\ndebugLevel=3\n");
  engine.start();
  EXPECT_EQ(kez->debugOff, 0);
  EXPECT_EQ(kez->debugLevel, 3);
  // Debug mode lists the engine objects still alive at shut-down.
  std::unique_ptr<KezBase> stray(new KezBase());
  engine.stop();
  std::vector<std::string> lines = engine.logLines();
  int listed = indexOf(lines, "Kez::~Kez(): Objects still allocated (memory leaks?):");
  ASSERT_GE(listed, 0);
  EXPECT_EQ(lines[size_t(listed) + 1], "Kez::~Kez(): KezBase");
  EXPECT_EQ(lines[size_t(listed) + 2], "Kez::~Kez(): Done. Clean exit.");
}

TEST(Kez, BadFramePeriodsFallBackToTheDefaultWithALogLine) {
  // Zero, a negative value, a value overflowing a double, NaN and a non-number each fall back to
  // 0.015.
  for (const char* bad : {"0", "-0.015", "1e300", "nan", "soon"}) {
    LiveEngine engine;
    writeKezFile(engine.settingsPath(), std::string("[Kez]\nframeRate=") + bad + "\n");
    engine.start();
    EXPECT_EQ(kez->timer.period, 0.015) << bad;
    bool logged = false;
    for (const std::string& l : engine.logLines())
      logged = logged || l.starts_with(std::string("Kez::Kez(): Setting Kez.frameRate: '") + bad + "'");
    EXPECT_TRUE(logged) << bad;
    engine.stop();
    // The search uses "\n" rather than "\r\n", so a match shows that the rewritten line keeps the
    // bare ending the file was written with.
    EXPECT_NE(readWholeFile(engine.settingsPath()).find("frameRate=0.01500000\n"), std::string::npos) << bad;
  }
}

TEST(Kez, ASettingsFileOfJunkStillStarts) {
  LiveEngine engine;
  std::string junk;
  // 7919 is odd and so coprime with 256. Each run of 256 steps therefore yields every byte value
  // once, including NUL, '\n' and '['. For example, i=1 gives 7919-7680=239.
  for (int i = 0; i < 3000; i++) junk += char((i * 7919) % 256);
  // Control bytes as the debug code keep debug mode off, 0xff is no valid language, and "[" is no
  // number.
  junk += "\n[Kez]\ndebugCode=\x01\x02\ndefaultLanguage=\xff\nframeRate=[\n";
  writeKezFile(engine.settingsPath(), junk);
  engine.start();
  EXPECT_EQ(kez->timer.period, 0.015);
  EXPECT_EQ(kez->debugOff, 1);
  EXPECT_TRUE(engine.logHas("Kez::Kez(): Setting Kez.frameRate: '[' is not a number; using 0.01500000."));
  engine.stop();
  EXPECT_TRUE(engine.logHas("Kez::~Kez(): Done. Clean exit."));
  // The foreign bytes before the section are kept as they were.
  EXPECT_EQ(readWholeFile(engine.settingsPath()).substr(0, 3000), junk.substr(0, 3000));
}

TEST(Kez, EditionFileDecidesTheLanguageMode) {
  struct Case {
    const char* name;
    // A null edition means the file is never created.
    const char* edition;  // null: no file at all
    const char* storedLanguage;
    int language;
    const char* line;
    bool holiday;
  } cases[] = {
      {"multi keeps a stored choice", "[Language]\nbMultilanguage=Yes\nsingleLanguage=2\n[Edition]\nbHoliday=Yes\n",
       "3", 3, "Multilanguage mode (3).", true},
      {"multi forgets languages 5 and 6", "[Language]\nbMultilanguage=Yes\nsingleLanguage=2\n[Edition]\nbHoliday=No\n",
       "5", -1, "Multilanguage mode (-1).", false},
      {"single forces its language", "[Language]\nbMultilanguage=No\nsingleLanguage=2\n[Edition]\nbHoliday=No\n", "4",
       2, "Single language mode (2).", false},
      {"single with a language out of range",
       "[language]\nBMULTILANGUAGE=No\nsingleLanguage=7\n[Edition]\nbHoliday=No\n", "4", 0, "Single language mode (0).",
       false},
      {"no edition file", nullptr, "4", 0, "Single language mode (0).", false},
      {"keys missing", "[Language]\n", "4", 0, "Single language mode (0).", false},
      {"binary junk", "\xff\xfe[\x00\n==\n", "4", 0, "Single language mode (0).", false},
  };
  for (const Case& c : cases) {
    LiveEngine engine;
    if (c.edition) writeKezFile("Qmxdemo.cfg.static", c.edition);
    // Seeds a stored language so that each case shows whether the edition keeps, drops or
    // overrides it.
    writeKezFile(engine.settingsPath(), std::string("[Kez]\ndefaultLanguage=") + c.storedLanguage + "\n");
    engine.start();
    EXPECT_EQ(kez->defaultLanguage, c.language) << c.name;
    EXPECT_EQ(kez->holiday, c.holiday ? 1 : 0) << c.name;
    EXPECT_TRUE(engine.logHas(std::string("Kez::Kez(): ") + c.line)) << c.name;
    // Only the no-file case checks for the fallback message.
    if (!c.edition) {
      EXPECT_TRUE(engine.logHas(
          "Kez::Kez(): Edition file './Qmxdemo.cfg.static' is missing or unreadable; using the defaults."));
    }
    engine.stop();
    // The language the edition settled on is what gets persisted, for example -1 when a stored 5
    // is dropped in multilanguage mode.
    EXPECT_NE(readWholeFile(engine.settingsPath()).find(Kez::format("defaultLanguage=%d\n", c.language)),
              std::string::npos)
        << c.name;
    // The edition file is only read. In the no-file case an empty read is expected.
    EXPECT_EQ(readWholeFile(engine.dir.file("Qmxdemo.cfg.static")), c.edition ? c.edition : "") << "never written";
  }
}

TEST(Kez, AnUnreadableEditionFileStartsWithDefaults) {
  LiveEngine engine;
  // A folder under the edition file's name cannot be read as a file, so this takes the same
  // default path as a missing file.
  std::filesystem::create_directory("Qmxdemo.cfg.static");
  engine.start();
  EXPECT_EQ(kez->defaultLanguage, 0);
  EXPECT_TRUE(
      engine.logHas("Kez::Kez(): Edition file './Qmxdemo.cfg.static' is missing or unreadable; using the defaults."));
}

TEST(Kez, ServicesStartAndStopInOrder) {
  LiveEngine engine;
  engine.start();
  engine.stop();
  std::vector<std::string> lines = engine.logLines();
  const char* order[] = {
      "Kez::dumpSystemInfo(): Memory information:",
      "ErrorManager::ErrorManager(): Starting...",
      "TimeKeeper::TimeKeeper(): Starting...",
      "TimeKeeper::TimeKeeper(): Started.",
      "FileManager::FileManager(): Starting...",
      "ResourceManager::ResourceManager(): Starting...",
      "Kez::Kez(): Started.",
      "Kez::~Kez(): Initiating shutdown...",
      "Kez::~Kez(): 1...",
      "Kez::~Kez(): 2...",
      "Kez::~Kez(): 3...",
      "Kez::~Kez(): 4...",
      "Kez::~Kez(): 5...",
      "Kez::~Kez(): 6...",
      "Kez::~Kez(): 7...",
      "Kez::~Kez(): 8...",
      "Kez::~Kez(): 9...",
      "Kez::~Kez(): 10...",
      "Kez::~Kez(): Done. Clean exit.",
  };
  // Each line must appear strictly after the one before it. A missing line (-1) fails the check.
  int previous = -1;
  for (const char* line : order) {
    int at = indexOf(lines, line);
    EXPECT_GT(at, previous) << line;
    // The max keeps a missing line from lowering the bar for the lines after it.
    previous = std::max(previous, at);
  }
  EXPECT_EQ(lines.back(), "Kez::~Kez(): Done. Clean exit.");
  // No frames were drawn, so shut-down writes no frame summary. This checks the exact line, and
  // the loop below checks the prefix.
  EXPECT_EQ(indexOf(lines, "Kez::~Kez(): Rendered"), -1);
  for (const std::string& l : lines) EXPECT_FALSE(l.starts_with("Kez::~Kez(): Rendered ")) << "no frames, no line";
}

TEST(Kez, FocusHandlersIgnoreRepeatsAndShutDown) {
  LiveEngine engine;
  engine.start();
  kez->onFocusLost();
  EXPECT_EQ(kez->hasFocus, 0);
  // A repeated loss only logs and changes nothing.
  kez->onFocusLost();
  EXPECT_TRUE(engine.logHas("Kez::onFocusLost(): Focus is already lost."));
  kez->onFocusGained();
  EXPECT_EQ(kez->hasFocus, 1);
  ASSERT_NE(kez->pKezGraphics, nullptr);
  // With a display the time keeper hears of both changes.
  std::vector<std::string> lines = engine.logLines();
  // The notified count is read now, so this assumes the number of live objects did not change
  // since the loss.
  int notified = indexOf(lines, Kez::format("Kez::onFocusLost(): Notifying %d objects.", int(kez->objects.count())));
  ASSERT_GE(notified, 0);
  EXPECT_EQ(lines[size_t(notified) + 1], "Kez::onFocusLost(): Notification complete.");
  bool discarded = false;
  for (const std::string& l : lines)
    discarded = discarded || l.starts_with("TimeKeeper::onApplicationFocusGained(): Discarded time is now ");
  EXPECT_TRUE(discarded);
  kez->onFocusGained();
  EXPECT_TRUE(engine.logHas("Kez::onFocusGained(): Focus is already gained."));
  // While shutting down, a focus loss is ignored, so hasFocus stays 1.
  kez->shuttingDown = 1;
  kez->onFocusLost();
  EXPECT_EQ(kez->hasFocus, 1);
  EXPECT_TRUE(engine.logHas("Kez::onFocusLost(): Shut-down in progress. Ignoring."));
  // Cleared again so that the engine's own stop() runs normally.
  kez->shuttingDown = 0;
  // With no frames drawn, the average is 0.0 rather than a division by zero.
  EXPECT_EQ(kez->getAverageFrameMs(), 0.0);
}

TEST(SystemReport, WindowsVersionNames) {
  using namespace SystemInfo;
  struct Case {
    uint32_t major, minor, platform;
    const char* name;
  } cases[] = {
      {4, 0, PLATFORM_WINDOWS_9X, "Windows95"},
      {4, 0, PLATFORM_WINDOWS_NT, "WindowsNT40"},
      {4, 10, PLATFORM_WINDOWS_9X, "Windows98"},
      {4, 90, PLATFORM_WINDOWS_9X, "WindowsMe"},
      {3, 51, PLATFORM_WINDOWS_NT, "WindowsNT351"},
      {5, 0, PLATFORM_WINDOWS_NT, "Windows2000"},
      {5, 1, PLATFORM_WINDOWS_NT, "WindowsXP"},
      {5, 2, PLATFORM_WINDOWS_NT, "Windows2003"},
      {6, 0, PLATFORM_WINDOWS_NT, "WindowsVista"},
      {6, 1, PLATFORM_WINDOWS_NT, "unknown"},
      {5, 1, PLATFORM_OTHER, "unknown"},  // a kernel 5.1 is no Windows XP
  };
  for (const Case& c : cases) EXPECT_EQ(Kez::osNameFor(c.major, c.minor, c.platform), c.name);
}

TEST(SystemReport, ProcessTreeAdoptsLateParentsAndOrphans) {
  // Each entry holds a process id, a parent id and a name.
  std::vector<SystemInfo::ProcessRecord> snapshot = {
      {1, 0, "init"},   {5, 9, "child-of-later"}, {6, 1, "shell"},      {7, 6, "game"},
      {8, 6, "editor"}, {9, 1, "late-parent"},    {10, 4242, "orphan"},
  };
  auto root = KezProcessEntry::buildTree(snapshot);
  // The root's two children are init, whose parent 0 is absent, and orphan, whose parent 4242 is
  // absent.
  ASSERT_EQ(root->count(), 2u);
  // Process 5 precedes its parent 9 in the snapshot, yet it is still attached to it.
  EXPECT_EQ(static_cast<KezProcessEntry*>(root->find(5)->parent)->record.processId, 9);
  EXPECT_EQ(root->find(10)->parent, root.get());
  // An id that is not in the snapshot gives null.
  EXPECT_EQ(root->find(12345), nullptr);
  std::vector<std::string> lines;
  root->dumpTo("", [&](const std::string& l) { lines.push_back(l); });
  // The root prints with an empty name. "| " continues a level that still has a later sibling,
  // while "  " continues below the last sibling, as under late-parent.
  std::vector<std::string> expected = {
      "|_ ",                 //
      "  |_ init",           //
      "  | |_ shell",        //
      "  | | |_ game",       //
      "  | | |_ editor",     //
      "  | |_ late-parent",  //
      "  |   |_ child-of-later",
      "  |_ orphan",
  };
  EXPECT_EQ(lines, expected);
}

TEST(SystemReport, LogHoldsVersionMemoryAndProcesses) {
  LiveEngine engine;
  engine.start();
  std::vector<std::string> lines = engine.logLines();
  // On this platform no Windows name is matched, so the version reads "unknown".
  int version = indexOf(lines, "Kez::dumpSystemInfo(): Operating system version : unknown");
  int memory = indexOf(lines, "Kez::dumpSystemInfo(): Memory information:");
  int tree = indexOf(lines, "Kez::dumpSystemInfo(): Process tree:");
  EXPECT_GE(version, 0);
  EXPECT_GT(memory, version);
  EXPECT_GT(tree, memory);
  // The first tree line is the unnamed root.
  EXPECT_EQ(lines[size_t(tree) + 1], "KezProcessEntry::dump(): |_ ");
  EXPECT_EQ(kez->osName, "unknown");
  bool sawSelf = false;
  // The test binary itself appears among the listed processes.
  for (const std::string& l : lines) sawSelf = sawSelf || l.ends_with("|_ qmx_tests");
  EXPECT_TRUE(sawSelf);
}
