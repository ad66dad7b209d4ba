// Damaged player files: a profiles file or a configuration record that does
// not pass its checks (bytes changed, cut short, empty, lengthened) is kept
// beside the new one byte for byte, never over an earlier kept copy, noted,
// told to the player once, and none of its unchecked bytes reach what the
// program shows. Player files that cannot be read are left as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/records/Configuration.h"
#include "game/records/ProfileData.h"
#include "game/records/ProfileManager.h"
#include "game/records/RecordBytes.h"
#include "game/records/RepairLog.h"
#include "game/records/SaveReport.h"
#include "game/records/UserData.h"
#include "game/net/Packet.h"
#include "platform/PlatformFile.h"
#include "support/LiveEngine.h"
#include "support/ScopedFileSystem.h"
#include "support/TempDir.h"
#include "support/WriteInAnotherProcess.h"

namespace {

using FileText = std::string;
using RB = RecordBytes;

void writeText(const std::string& path, const FileText& b) {
  std::ofstream(path, std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The player 0x2a with a saved wave, whose file is "Qmxdemo.pro.W0000002a".
ProfileData profileWithSavedWave() {
  ProfileData p;
  p.id = 0x2a;
  p.hasSavegame[ProfileData::SAVEGAME_WAVE] = 1;
  return p;
}

class DamagedPlayerFiles : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv portable{"U3_APP_DATA_PATH", dir.path().c_str()};
  std::string folder() const { return dir.path() + "/3.51/"; }

  // A record with options and a hall of fame of the player's own: "Alice"
  // first with 150,000 at stage 12, then "Bob".
  FileText goodRecord() {
    {
      Configuration c;
      c.soundVolume = 3;
      c.maxFps = 60;
      std::strcpy(c.hallOfFame[0].name, "Alice");
      c.hallOfFame[0].score = 150000;
      c.hallOfFame[0].stage = 12;
      std::strcpy(c.hallOfFame[1].name, "Bob");
      c.hallOfFame[1].score = 95000;
    }
    return readWholeFile(folder() + "Qmxdemo.hst");
  }

  // A profiles file with the players "Ann" and "Ben".
  FileText goodProfiles() {
    {
      Configuration c;
      ProfileManager m(c);
      m.createProfile("Ann");
      m.createProfile("Ben");
    }
    return readWholeFile(folder() + "Qmxdemo.pro");
  }
};

// The hall of fame as a new record has it: no name, 100,000 down to 10,000.
void expectFreshHallOfFame(const Configuration& c, const std::string& what) {
  for (int i = 0; i < Configuration::HALL_OF_FAME_SIZE; ++i) {
    EXPECT_EQ(c.hallOfFame[i].name[0], 0) << what << " entry " << i;
    EXPECT_EQ(c.hallOfFame[i].score, 100000 - 10000 * i) << what << " entry " << i;
    EXPECT_EQ(c.hallOfFame[i].stage, 10 - i) << what << " entry " << i;
  }
}

TEST_F(DamagedPlayerFiles, RecordsAreKeptToldOnceAndShowNothingUnchecked) {
  const FileText good = goodRecord();
  ASSERT_EQ(good.size(), 932u);
  struct Case {
    const char* what;
    FileText damaged;
    bool optionsKept;  // a whole-size record keeps the options that passed
    const char* note;  // the note on what was wrong, before "It is kept as"
  };
  FileText changed = good;  // eight bytes of the best entry's stage and difficulty
  for (size_t i = 88 + 20; i < 88 + 28; ++i) changed[i] = char(0xFF);
  FileText reordered = good;  // the third entry above the second
  RB::putI32(reinterpret_cast<uint8_t*>(reordered.data()), 88 + 2 * 64 + 16, 500000);
  const Case cases[] = {
      {"bytes changed", changed, true, "The file held values the program could not use (noted above)."},
      {"entries out of order", reordered, true, "The file held values the program could not use (noted above)."},
      // Cut inside the best entry: its name but not its score.
      {"truncated", good.substr(0, 100), false, "The file is 100 bytes long, not 932."},
      {"empty", "", false, "The file is empty."},
      {"too long", good + std::string(68, 'x'), false, "The file is 1000 bytes long, not 932."},
  };
  // Each damage in a row is kept beside the copies kept before it, which
  // may hold the player's last good data: none is ever written over.
  writeText(folder() + "Qmxdemo.hst.damaged", "an earlier damaged file");
  auto keptName = [](size_t i) { return "Qmxdemo.hst.damaged." + std::to_string(i + 1); };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.what);
    const std::string kept = keptName(i);
    writeText(folder() + "Qmxdemo.hst", k.damaged);
    {
      Configuration c;
      EXPECT_EQ(readWholeFile(folder() + kept), k.damaged);
      expectFreshHallOfFame(c, k.what);
      EXPECT_EQ(c.soundVolume, k.optionsKept ? 3 : 24);
      EXPECT_EQ(c.maxFps, k.optionsKept ? 60 : 100);
      const std::vector<std::string> notes = c.repairs.takePending();
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(notes.back(), std::string(k.note) + " It is kept as " + folder() + kept + "; " +
                                  (k.optionsKept ? "some options or the hall of fame" : "the options and hall of fame") +
                                  " start afresh.");
      const std::string message = c.repairs.takePlayerMessage();
      EXPECT_EQ(message, std::string(k.optionsKept ? "Some options or the hall of fame" : "The options and hall of fame") +
                             " could not be read|and were started afresh.|"
                             "The damaged file is kept as " + kept + "|in the user data folder.");
      EXPECT_EQ(c.repairs.takePlayerMessage(), "") << "told once";
      // The new record is on disk at once, before any exit.
      FileText written = readWholeFile(folder() + "Qmxdemo.hst");
      ASSERT_EQ(written.size(), 932u);
      EXPECT_EQ(RB::getI32(reinterpret_cast<const uint8_t*>(written.data()), 88 + 16), 100000);
      EXPECT_EQ(written[88], 0);
    }
    // The next start finds a sound record: nothing to tell.
    Configuration next;
    EXPECT_EQ(next.repairs.takePending(), std::vector<std::string>());
    EXPECT_EQ(next.repairs.takePlayerMessage(), "");
    EXPECT_FALSE(next.keptDamaged);
    expectFreshHallOfFame(next, k.what);
  }
  EXPECT_EQ(readWholeFile(folder() + "Qmxdemo.hst.damaged"), "an earlier damaged file");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(readWholeFile(folder() + keptName(i)), cases[i].damaged) << cases[i].what;
}

TEST_F(DamagedPlayerFiles, ProfilesAreKeptToldOnceAndStartAfresh) {
  const FileText good = goodProfiles();
  ASSERT_GT(good.size(), 108u);
  FileText changed = good;  // eight bytes at offset 100
  for (size_t i = 100; i < 108; ++i) changed[i] = char(changed[i] ^ 0x5A);
  struct Case {
    const char* what;
    FileText damaged;
  };
  const Case cases[] = {
      {"bytes changed", changed},
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 64)},
      {"empty", ""},
      {"too long", good + std::string(16, '\0')},
  };
  // Damaged again and again: the first copy is ".damaged", the later ones
  // are numbered, and every one keeps its bytes.
  auto keptName = [](size_t i) { return "Qmxdemo.pro.damaged" + (i == 0 ? std::string() : "." + std::to_string(i)); };
  Configuration record;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.what);
    writeText(folder() + "Qmxdemo.pro", k.damaged);
    {
      ProfileManager m(record);
      EXPECT_EQ(readWholeFile(folder() + keptName(i)), k.damaged);
      EXPECT_EQ(m.countProfiles(), 0);
      EXPECT_EQ(m.currentIndex, 0);
      const std::vector<std::string> notes = m.repairs.takePending();
      ASSERT_EQ(notes.size(), 1u);
      const std::string what =
          k.damaged.empty() ? "The file is empty."
                            : "The file's " + std::to_string(k.damaged.size()) +
                                  " bytes do not pass its checks (its signature and packed image).";
      EXPECT_EQ(notes[0], what + " It is kept as " + folder() + keptName(i) + "; the players start afresh.");
      EXPECT_EQ(m.repairs.takePlayerMessage(),
                "The players could not be read|and were started afresh.|"
                "The damaged file is kept as " + keptName(i) + "|in the user data folder.");
      EXPECT_EQ(m.repairs.takePlayerMessage(), "");
    }
    ProfileManager next(record);
    EXPECT_FALSE(next.keptDamaged);
    EXPECT_EQ(next.repairs.takePlayerMessage(), "");
    EXPECT_EQ(next.countProfiles(), 0);
  }
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(readWholeFile(folder() + keptName(i)), cases[i].damaged) << cases[i].what;
  // A sound file is no damaged one.
  writeText(folder() + "Qmxdemo.pro", good);
  ProfileManager m(record);
  EXPECT_EQ(m.countProfiles(), 2);
  EXPECT_EQ(m.repairs.takePlayerMessage(), "");
}

// When no copy of the damaged file can be kept (every name for a kept copy is
// taken), it is not written over at all while the program runs, and the
// player is told so.
TEST_F(DamagedPlayerFiles, AFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  const FileText profiles = goodProfiles().substr(0, 80);
  const FileText record = goodRecord().substr(0, 500);
  for (const char* name : {"Qmxdemo.pro.damaged", "Qmxdemo.hst.damaged"}) {
    writeText(folder() + name, "an earlier copy");
    for (int i = 1; i < 1000; ++i) writeText(folder() + name + "." + std::to_string(i), "an earlier copy");
  }
  writeText(folder() + "Qmxdemo.pro", profiles);
  writeText(folder() + "Qmxdemo.hst", record);
  {
    Configuration c;
    ProfileManager m(c);
    EXPECT_TRUE(m.writeBlocked);
    EXPECT_TRUE(c.writeBlocked);
    m.createProfile("Cid");
    EXPECT_FALSE(m.save());
    EXPECT_FALSE(c.save());
    EXPECT_EQ(m.repairs.takePlayerMessage(),
              "The players could not be read|and were started afresh.|"
              "The damaged file Qmxdemo.pro could not be kept|aside and is not written over.");
    const std::vector<std::string> notes = c.repairs.takePending();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(contains(notes[0], "It could not be kept aside (1000 earlier copies are kept there already)"))
        << notes[0];
    EXPECT_TRUE(contains(notes[0], "so it is not written over while the program runs")) << notes[0];
  }  // and not at the end either
  EXPECT_EQ(readWholeFile(folder() + "Qmxdemo.pro"), profiles);
  EXPECT_EQ(readWholeFile(folder() + "Qmxdemo.hst"), record);
}

// A damaged file that is a link (into a synced folder, say): a plain copy of
// exactly its bytes is kept beside the link, the link stays as it was, and
// the fresh file (for a saved game, the next save of it, as the damaged one
// stays until then) and every later save go through it to the file it names.
TEST_F(DamagedPlayerFiles, ALinkedFileStaysALinkAndAPlainCopyIsKept) {
  namespace fs = std::filesystem;
  const std::string sync = dir.path() + "/sync/";
  fs::create_directory(sync);
  fs::create_directories(folder());
  const FileText damaged = "sixteen bytes or more of something else";
  struct Case {
    const char* what;
    std::string name;                  // in the user data folder, a link to sync/<target>
    std::string target;
    std::function<void()> start;       // reads the damaged file, then saves
    std::function<void()> expectSaved; // the next start reads what was saved
  };
  const Case cases[] = {
      {"profiles file", "Qmxdemo.pro", "profiles",
       [] {
         Configuration c;
         ProfileManager m(c);
         EXPECT_TRUE(m.keptDamaged);
         EXPECT_EQ(m.repairs.takePlayerMessage(), "The players could not be read|and were started afresh.|"
                                                  "The damaged file is kept as Qmxdemo.pro.damaged|in the user data "
                                                  "folder.");
         m.createProfile("Ann");
       },
       [] {
         Configuration c;
         ProfileManager m(c);
         EXPECT_FALSE(m.keptDamaged);
         EXPECT_EQ(m.countProfiles(), 1);
         EXPECT_EQ(std::string(m.getCurrentProfile().name), "Ann");
       }},
      {"configuration record", "Qmxdemo.hst", "record",
       [] {
         Configuration c;
         EXPECT_TRUE(c.keptDamaged);
         EXPECT_EQ(c.repairs.takePlayerMessage(),
                   "The options and hall of fame could not be read|and were started afresh.|"
                   "The damaged file is kept as Qmxdemo.hst.damaged|in the user data folder.");
         c.maxFps = 60;
       },
       [] {
         Configuration c;
         EXPECT_FALSE(c.keptDamaged);
         EXPECT_EQ(c.maxFps, 60);
       }},
      {"saved game", "Qmxdemo.pro.W0000002a", "wave",
       [&] {
         ProfileData p = profileWithSavedWave();
         std::string told;
         EXPECT_EQ(p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE, &told), nullptr);
         EXPECT_EQ(told, "A saved game could not be read|and the mission does not go on from it.|"
                         "The damaged file is kept as Qmxdemo.pro.W0000002a.damaged|in the user data folder.");
         EXPECT_EQ(readWholeFile(sync + "wave"), damaged) << "left where it is until a save replaces it";
         std::unique_ptr<Packet> next(Packet::fromBytes("wave 4", 6));
         EXPECT_TRUE(p.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, *next));
       },
       [&] {
         ProfileData p = profileWithSavedWave();
         std::unique_ptr<Packet> back = p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE);
         ASSERT_NE(back, nullptr);
         EXPECT_EQ(std::string(reinterpret_cast<char*>(back->buffer), size_t(back->length)), "wave 4");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = folder() + c.name, kept = link + ".damaged";
    writeText(sync + c.target, damaged);
    fs::remove(link);  // a record an earlier case wrote
    fs::create_symlink(sync + c.target, link);
    c.start();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), sync + c.target);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept))) << "a plain file, no link";
    EXPECT_EQ(readWholeFile(kept), damaged);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sync + c.target)));
    EXPECT_NE(readWholeFile(sync + c.target), damaged) << "the fresh file went through the link";
    c.expectSaved();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(kept + ".1")) << "a sound file is no damaged one";
  }
  // Nothing else in the synced folder: no temporary file, no copy.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sync)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"profiles", "record", "wave"}));
}

// A refused saved game is neither removed nor written behind the player's
// back: it stays where it is (through a link, the file the link names) with
// the rights the player gave it, and its plain copy is kept once, however
// often it is refused. Made read-only, it is never written: each save of it
// fails and is told, and the next start refuses it again, naming the same
// copy. Otherwise the next save writes over it, keeping its rights. One start
// refuses and tells it once, though the menu and the game both read it.
TEST_F(DamagedPlayerFiles, ARefusedSavedGameKeepsItsPlaceAndItsRights) {
  namespace fs = std::filesystem;
  const std::string sync = dir.path() + "/sync/";
  fs::create_directory(sync);
  fs::create_directories(folder());
  const FileText damaged = "sixteen bytes or more of something else";
  const std::string link = folder() + "Qmxdemo.pro.W0000002a", target = sync + "wave", kept = link + ".damaged";
  const std::string refused = "A saved game could not be read|and the mission does not go on from it.|"
                              "The damaged file is kept as Qmxdemo.pro.W0000002a.damaged|in the user data folder.";
  const auto held = [](const std::unique_ptr<Packet>& p) {
    return p ? std::string(reinterpret_cast<char*>(p->buffer), size_t(p->length)) : std::string("(none)");
  };
  struct Case {
    fs::perms rights;
    bool written;  // the next save writes it
  } cases[] = {{fs::perms(0444), false}, {fs::perms(0600), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written ? "0600" : "0444");
    for (const std::string& path : {link, kept, kept + ".1", target}) fs::remove(path);
    writeText(target, damaged);
    fs::permissions(target, c.rights);
    fs::create_symlink(target, link);
    std::unique_ptr<Packet> wave4(Packet::fromBytes("wave 4", 6));
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      SaveReport::reset();
      ProfileData p = profileWithSavedWave();
      std::string told, again = "unset";
      std::unique_ptr<Packet> loaded = p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE, &told);
      if (c.written && run == 1) {
        // Written over by the last run's save: the saved game is sound.
        EXPECT_EQ(held(loaded), "wave 4");
        EXPECT_EQ(told, "");
        break;
      }
      EXPECT_EQ(loaded, nullptr);
      EXPECT_EQ(told, refused);
      // The game reads again what the menu read: nothing new to refuse or tell.
      EXPECT_EQ(p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE, &again), nullptr);
      EXPECT_EQ(again, "unset");
      EXPECT_EQ(readWholeFile(target), damaged);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept))) << "a plain file, no link";
      EXPECT_EQ(readWholeFile(kept), damaged);
      EXPECT_FALSE(fs::exists(kept + ".1")) << "kept once";

      EXPECT_EQ(p.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, *wave4), c.written);
      EXPECT_EQ(SaveReport::takePlayerMessage(),
                c.written ? "" : "The player's files could not be saved:|Qmxdemo.pro.W0000002a (Permission denied).|"
                                 "What they held before is kept;|the log names every save that failed.");
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::read_symlink(link), target);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
      EXPECT_EQ(fs::status(target).permissions(), c.rights);
      if (c.written) {
        // Written over, it loads in the same run.
        EXPECT_EQ(held(p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE)), "wave 4");
      } else {
        EXPECT_EQ(readWholeFile(target), damaged);
      }
    }
  }
  SaveReport::reset();
}

// A damaged file that cannot be written over (its owner may not write it)
// is refused at every start: its copy is kept once, not once a start, and the
// file stays as the player left it.
TEST_F(DamagedPlayerFiles, AReadOnlyDamagedFileIsKeptOnce) {
  namespace fs = std::filesystem;
  const std::string path = folder() + "Qmxdemo.hst";
  fs::create_directories(folder());
  writeText(path, "a damaged record");
  fs::permissions(path, fs::perms(0444));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    SaveReport::reset();
    Configuration c;
    EXPECT_TRUE(c.keptDamaged);
    EXPECT_EQ(c.repairs.takePlayerMessage(), "The options and hall of fame could not be read|and were started "
                                             "afresh.|The damaged file is kept as Qmxdemo.hst.damaged|in the user "
                                             "data folder.");
    EXPECT_EQ(SaveReport::takePlayerMessage(), "The player's files could not be saved:|Qmxdemo.hst (Permission "
                                               "denied).|What they held before is kept;|the log names every save "
                                               "that failed.");
  }
  EXPECT_EQ(readWholeFile(path), "a damaged record");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
  EXPECT_EQ(readWholeFile(path + ".damaged"), "a damaged record");
  EXPECT_FALSE(fs::exists(path + ".damaged.1"));
  SaveReport::reset();
}

namespace {

// The player files a start reads, each with how a start reads it.
struct ReadAtStart {
  const char* name;
  std::function<void()> read;
};
const ReadAtStart readsAtStart[] = {
    {"Qmxdemo.hst", [] { Configuration c; }},
    {"Qmxdemo.pro",
     [] {
       Configuration c;
       ProfileManager m(c);
     }},
    {"Qmxdemo.pro.W0000002a", [] { profileWithSavedWave().loadSavegamePacket(ProfileData::SAVEGAME_WAVE); }},
};

// Another program's start that reads the file named by the one word.
const WriteInAnotherProcess::Work readingAtStart("DamagedPlayerFiles.readingAtStart", [](const ChildRole::Words& words) {
  for (const ReadAtStart& kind : readsAtStart)
    if (words.at(0) == kind.name) return kind.read(), true;
  return false;
});

}  // namespace

// A kept copy appears under its name whole, with the damaged file's rights,
// or not at all: whatever step of making it a kill interrupts (made,
// written, rights set, named), the next start removes what was left and
// keeps the copy as usual, and exactly one copy then holds the damaged
// bytes, with the file's rights. For the record, the profiles file and a
// saved game, each read as a start reads it.
TEST_F(DamagedPlayerFiles, ACopyInterruptedByAKillIsKeptWholeByTheNextStart) {
  namespace fs = std::filesystem;
  using Step = PlatformFile::WriteStep;
  const FileText damaged = "sixteen bytes or more of something else";
  for (const ReadAtStart& kind : readsAtStart) {
    for (Step step : {Step::MADE, Step::WRITTEN, Step::RIGHTS_SET, Step::NAMED}) {
      SCOPED_TRACE(::testing::Message() << kind.name << ", step " << int(step));
      fs::remove_all(folder());
      fs::create_directories(folder());
      const std::string path = folder() + kind.name;
      writeText(path, damaged);
      fs::permissions(path, fs::perms(0640));
      {
        WriteInAnotherProcess killed(readingAtStart, {kind.name}, ".damaged", step);
        ASSERT_TRUE(killed.stopped());
        ASSERT_TRUE(killed.kill());
      }
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(folder()))
        if (contains(e.path().filename(), ".tmp-")) left.push_back(e.path().filename());
      ASSERT_EQ(left.size(), 1u);
      // The next start.
      EXPECT_EQ(removeInterruptedWriteLeftovers(),
                std::vector<std::string>{"Removed '" + left[0] +
                                         "', left over from a copy of a damaged file that was interrupted."});
      kind.read();
      std::vector<std::string> copies;
      for (const auto& e : fs::directory_iterator(folder()))
        if (contains(e.path().filename(), ".damaged") || contains(e.path().filename(), ".tmp-"))
          copies.push_back(e.path().filename());
      EXPECT_EQ(copies, std::vector<std::string>{std::string(kind.name) + ".damaged"});
      EXPECT_EQ(readWholeFile(path + ".damaged"), damaged);
      EXPECT_EQ(fs::status(path + ".damaged").permissions(), fs::perms(0640));
    }
  }
}

// On a file system with neither hard links nor a rename that refuses a
// taken name (an exFAT stick through FUSE), a damaged record, profiles file
// or saved game is still kept aside whole, beside an earlier copy that it
// never replaces, and the file is saved again in the same run.
TEST_F(DamagedPlayerFiles, WithoutHardLinksOrARefusingRenameTheCopyIsKeptAndTheFileSaved) {
  namespace fs = std::filesystem;
  ScopedFileSystem exfat(EXFAT_THROUGH_FUSE);
  const std::unique_ptr<Packet> wave(Packet::fromBytes("wave 4", 6));
  struct Kind {
    const char* name;
    // Reads the file as a start does and saves it again in that run;
    // false when the save failed.
    std::function<bool()> readAndSave;
    // What the next start reads back of the save, and what it should be.
    std::function<std::string()> readBack;
    const char* saved;
  } kinds[] = {
      {"Qmxdemo.hst",
       [] {
         Configuration c;
         std::strcpy(c.hallOfFame[0].name, "Alice");
         return c.save();
       },
       [] { return std::string(Configuration().hallOfFame[0].name); }, "Alice"},
      {"Qmxdemo.pro",
       [] {
         Configuration c;
         ProfileManager m(c);
         m.createProfile("Ann");
         return m.save();
       },
       [] {
         Configuration c;
         ProfileManager m(c);
         return m.countProfiles() == 1 ? std::string(m.getProfile(0).name) : std::string("(none)");
       },
       "Ann"},
      {"Qmxdemo.pro.W0000002a",
       [&] {
         ProfileData p = profileWithSavedWave();
         return p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE) == nullptr &&
                p.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, *wave);
       },
       [&] {
         ProfileData p = profileWithSavedWave();
         const std::unique_ptr<Packet> loaded = p.loadSavegamePacket(ProfileData::SAVEGAME_WAVE);
         return loaded ? std::string(reinterpret_cast<char*>(loaded->buffer), size_t(loaded->length))
                       : std::string("(none)");
       },
       "wave 4"},
  };
  const FileText damaged = "sixteen bytes or more of something else";
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    fs::remove_all(folder());
    fs::create_directories(folder());
    const std::string path = folder() + kind.name;
    writeText(path + ".damaged", "an earlier copy");
    writeText(path, damaged);
    fs::permissions(path, fs::perms(0640));
    EXPECT_TRUE(kind.readAndSave());
    EXPECT_EQ(readWholeFile(path + ".damaged"), "an earlier copy") << "never replaced";
    EXPECT_EQ(readWholeFile(path + ".damaged.1"), damaged);
    EXPECT_EQ(fs::status(path + ".damaged.1").permissions(), fs::perms(0640));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename());
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return contains(n, ".tmp-"); }),
              0);
    EXPECT_EQ(kind.readBack(), kind.saved);
    EXPECT_FALSE(fs::exists(path + ".damaged.2")) << "the saved file is sound";
  }
  SaveReport::reset();
}

// A file that is there but may not be read may well be sound: it is left as
// it is and never written over in that run, and the log gives the system's
// reason. CI runs as root, where file rights stop nothing, so the refusal is
// made through the file layer.
class UnreadablePlayerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveReport::reset();
    engine.start();
  }
  void TearDown() override {
    PlatformFile::failOpenForReading = nullptr;
    SaveReport::reset();
  }
  std::string folder() const { return engine.dir.path() + "/3.51/"; }
  // Opening these files (names in the user data folder) for reading fails
  // with "Permission denied".
  void refuse(std::vector<std::string> names) {
    PlatformFile::failOpenForReading = [this, names](const std::string& path) {
      for (const std::string& name : names)
        if (path == folder() + name) return EACCES;
      return 0;
    };
  }
  bool logged(const std::string& line) const { return engine.logHas(line); }
  LiveEngine engine;
};

TEST_F(UnreadablePlayerFiles, AreLoggedWithTheirReasonAndNeverWrittenOver) {
  // An earlier run's files: Alice in the hall of fame, the player Ann and
  // her saved wave and planet.
  std::string wave, planet;
  {
    Configuration c;
    std::strcpy(c.hallOfFame[0].name, "Alice");
    c.hallOfFame[0].score = 150000;
    ProfileManager m(c);
    m.createProfile("Ann");
    ProfileData& ann = m.getCurrentProfile();
    std::unique_ptr<Packet> saved(Packet::fromBytes("Ann's wave", 10));
    ASSERT_TRUE(ann.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, *saved));
    ASSERT_TRUE(ann.saveSavegamePacket(ProfileData::SAVEGAME_PLANET, *saved));
    wave = ann.getSavegameFile(ProfileData::SAVEGAME_WAVE).substr(folder().size());
    planet = ann.getSavegameFile(ProfileData::SAVEGAME_PLANET).substr(folder().size());
  }
  const FileText record = readWholeFile(folder() + "Qmxdemo.hst");
  const FileText profiles = readWholeFile(folder() + "Qmxdemo.pro");
  const FileText savedWave = readWholeFile(folder() + wave), savedPlanet = readWholeFile(folder() + planet);

  // ---- a run that may not read the record nor Ann's saved games ----
  refuse({"Qmxdemo.hst", wave, planet});
  {
    Configuration c;
    EXPECT_TRUE(c.writeBlocked);
    EXPECT_FALSE(c.keptDamaged);
    expectFreshHallOfFame(c, "unreadable record");
    EXPECT_EQ(c.repairs.takePlayerMessage(),
              "The options and hall of fame could not be read|and were started afresh.|"
              "Qmxdemo.hst: Permission denied.|The file is left as it is and not written over.");
    ProfileManager m(c);
    ASSERT_EQ(m.countProfiles(), 1);
    ProfileData& ann = m.getCurrentProfile();
    // The game starts afresh, and its first wave's save leaves the saved
    // wave alone, as it does the planet it never read.
    EXPECT_EQ(ann.loadSavegamePacket(ProfileData::SAVEGAME_WAVE), nullptr);
    std::unique_ptr<Packet> progress(Packet::fromBytes("a new game", 10));
    EXPECT_FALSE(ann.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, *progress));
    EXPECT_FALSE(ann.saveSavegamePacket(ProfileData::SAVEGAME_PLANET, *progress));
    m.createProfile("Ben");  // the profiles file is read and written as usual
  }  // and the record is not written at the end
  EXPECT_EQ(readWholeFile(folder() + "Qmxdemo.hst"), record);
  EXPECT_EQ(readWholeFile(folder() + wave), savedWave);
  EXPECT_EQ(readWholeFile(folder() + planet), savedPlanet);
  EXPECT_FALSE(std::filesystem::exists(folder() + "Qmxdemo.hst.damaged"));
  EXPECT_FALSE(std::filesystem::exists(folder() + wave + ".damaged"));
  EXPECT_TRUE(logged("Configuration::load(): Qmxdemo.hst: The file could not be read (Permission denied). It is left "
                     "as it is and not written over while the program runs; the options and hall of fame start "
                     "afresh."));
  EXPECT_TRUE(logged("ProfileData::loadSavegamePacket(): The saved game '" + folder() + wave +
                     "' could not be read (Permission denied). It is left as it is and not written over while the "
                     "program runs."));
  EXPECT_TRUE(logged("ProfileData::saveSavegamePacket(): Could not save '" + folder() + wave +
                     "' (could not be read or kept aside); what it held before is kept."));
  // The player is told once that progress was not saved, naming the first.
  EXPECT_EQ(SaveReport::takePlayerMessage(), "The player's files could not be saved:|" + wave +
                                                 " (could not be read or kept aside).|What they held before is kept;|"
                                                 "the log names every save that failed.");
  EXPECT_TRUE(logged("ProfileData::saveSavegamePacket(): Could not save '" + folder() + planet +
                     "' (unreadable: Permission denied); what it held before is kept."));

  // ---- a run that may not read the profiles file ----
  refuse({"Qmxdemo.pro"});
  const FileText profilesWithBen = readWholeFile(folder() + "Qmxdemo.pro");
  EXPECT_NE(profilesWithBen, profiles);
  {
    Configuration c;
    EXPECT_FALSE(c.writeBlocked) << "the record is read again";
    EXPECT_EQ(std::string(c.hallOfFame[0].name), "Alice");
    ProfileManager m(c);
    EXPECT_TRUE(m.writeBlocked);
    EXPECT_EQ(m.countProfiles(), 0);
    EXPECT_EQ(m.repairs.takePlayerMessage(),
              "The players could not be read|and were started afresh.|"
              "Qmxdemo.pro: Permission denied.|The file is left as it is and not written over.");
    m.createProfile("Cid");
  }
  EXPECT_EQ(readWholeFile(folder() + "Qmxdemo.pro"), profilesWithBen);
  EXPECT_FALSE(std::filesystem::exists(folder() + "Qmxdemo.pro.damaged"));
  EXPECT_TRUE(logged("ProfileManager::load(): Qmxdemo.pro: The file could not be read (Permission denied). It is "
                     "left as it is and not written over while the program runs; the players start afresh."));

  // Readable again, everything is there.
  PlatformFile::failOpenForReading = nullptr;
  Configuration c;
  ProfileManager m(c);
  EXPECT_EQ(std::string(c.hallOfFame[0].name), "Alice");
  EXPECT_EQ(m.countProfiles(), 2);
  EXPECT_NE(m.getProfile(0).loadSavegamePacket(ProfileData::SAVEGAME_WAVE), nullptr);
}

}  // namespace
