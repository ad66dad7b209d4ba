// Profiles: the 2312-byte image against a hand-written fixture, the slot
// operations, the hall of fame with its signature, the profiles file, repairs
// of hostile images and the unlockable options.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/records/Configuration.h"
#include "game/core/Global.h"
#include "game/records/ProfileManager.h"
#include "game/records/RecordBytes.h"
#include "game/records/UserData.h"
#include "game/net/Client.h"
#include "game/net/NetGameInfo.h"
#include "platform/PlatformFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using RB = RecordBytes;

Bytes imageOf(const ProfileManager& m) {
  Bytes b(ProfileManager::IMAGE_SIZE);
  m.writeImage(b.data());
  return b;
}

class Profiles : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv portable{"U3_APP_DATA_PATH", dir.path().c_str()};
  // The manager is built on this record and writes hall-of-fame entries into it.
  Configuration configuration;
  std::vector<std::string> names(const ProfileManager& m) {
    std::vector<std::string> out;
    // All ten slots are listed, and an unused one gives an empty name.
    for (const ProfileData& p : m.profiles) out.push_back(p.name);
    return out;
  }
};

TEST_F(Profiles, ImageMatchesAHandWrittenFixtureFieldByField) {
  ProfileManager m(configuration);
  m.createProfile("Ann");
  ProfileData& ann = m.getProfile(0);
  ann.id = 0x11223344;
  ann.careerStats.score = 5;
  ann.careerStats.largestMultikill = 9;
  ann.careerStats.flightTime = 2.5;
  ann.medals[12] = 3;
  ann.unlocked[6] = 1;
  ann.enabled[0] = 1;
  ann.skillLevel = 2;
  ann.hasSavegame[1] = 1;
  ann.savedLives = 4;
  ann.savedWeaponLevel = 6;
  m.createProfile("Bo");
  m.getProfile(1).id = 0x2a;
  m.lastHallOfFameRank = 3;
  m.setCurrentIndex(1);

  // Every byte not set below must be zero, so padding and the unused slots are checked too.
  Bytes want(2312, 0);
  auto put = [&](size_t offset, int32_t v) { RB::putI32(want.data(), offset, v); };
  // Layout: rank at 0, tag at 4, version at 36, current index at 68, then ten 224-byte profiles
  // from 72. In each profile the name sits at 0, the id at 16 and career stats at 24, followed by
  // medals, unlocked, enabled, skill and saved game; 72 + 2240 = 2312.
  put(0, -1);  // changing the profile forgot the rank
  std::memcpy(&want[4], "Qmxdemo", 7);
  std::memcpy(&want[36], "3.51", 4);
  put(68, 1);
  std::memcpy(&want[72], "Ann", 3);
  put(72 + 16, 0x11223344);
  put(72 + 24, 5);                                 // score
  // Counter 19 sits at 32 + 4 × (19 − 5) within the career stats.
  put(72 + 24 + 32 + 4 * 14, 9);                   // largestMultikill, counter 19
  RB::putF64(want.data(), 72 + 24 + 24, 2.5);      // flightTime
  put(72 + 120 + 4 * 12, 3);                       // medal 12
  want[72 + 172 + 6] = 1;                          // unlocked 6
  put(72 + 180, 1);                                // enabled 0
  put(72 + 208, 2);                                // skillLevel
  want[72 + 212 + 1] = 1;                          // planet saved game
  put(72 + 216, 4);
  put(72 + 220, 6);
  std::memcpy(&want[72 + 224], "Bo", 2);
  put(72 + 224 + 16, 0x2a);

  Bytes got = imageOf(m);
  // ASSERT stops at the first differing byte and names its offset.
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(int(got[i]), int(want[i])) << "offset " << i;
  ProfileManager back(configuration);
  // Reading the fixture and writing it again must give the same bytes, with no repairs noted.
  back.readImage(want.data());
  EXPECT_EQ(imageOf(back), want);
  EXPECT_TRUE(back.repairs.takePending().empty());
}

TEST_F(Profiles, CreateAndDeleteKeepSlotsInOrder) {
  ProfileManager m(configuration);
  EXPECT_EQ(m.countProfiles(), 0);
  m.createProfile("One");
  m.createProfile("Two");
  m.createProfile("Three");
  // Deleting moves later profiles up one slot: Three goes to slot 1 and slot 2 empties.
  m.deleteProfile(1);
  EXPECT_EQ(m.countProfiles(), 2);
  EXPECT_EQ(names(m)[1], "Three");
  EXPECT_FALSE(m.isSlotUsed(2));
  // A free slot between used ones is the next one taken.
  m.createProfile("Four");
  EXPECT_EQ(names(m)[2], "Four");
  m.createProfile("Five");
  m.deleteProfile(1);
  EXPECT_EQ(names(m), (std::vector<std::string>{"One", "Four", "Five", "", "", "", "", "", "", ""}));
  // Slots 0 and 2 used: slot 1 is filled.
  ProfileManager gap(configuration);
  gap.createProfile("A");
  gap.createProfile("B");
  gap.createProfile("C");
  // reset frees slot 1 without moving others, leaving a gap; createProfile fills it and makes it
  // current.
  gap.getProfile(1).reset();
  gap.createProfile("D");
  EXPECT_EQ(names(gap)[1], "D");
  EXPECT_EQ(gap.currentIndex, 1);
}

TEST_F(Profiles, FullTable) {
  ProfileManager m(configuration);
  for (int i = 0; i < 10; ++i) m.createProfile("P" + std::to_string(i));
  Bytes full = imageOf(m);
  // A full table ignores the eleventh: the image is unchanged and the last created stays current.
  m.createProfile("Eleventh");
  EXPECT_EQ(imageOf(m), full);
  EXPECT_EQ(m.currentIndex, 9);
  m.deleteProfile(9);
  EXPECT_FALSE(m.isSlotUsed(9));
  EXPECT_EQ(m.countProfiles(), 9);
  // Deleting the current last profile makes slot 0 current.
  EXPECT_EQ(m.currentIndex, 0);
}

TEST_F(Profiles, NamesAreCutToFifteenBytes) {
  ProfileManager m(configuration);
  m.createProfile("abcdefghijklmnopqrstuvwxyz");
  // The 16-byte name holds 15 characters and a terminator, and the player name takes the same cut.
  EXPECT_STREQ(m.getProfile(0).name, "abcdefghijklmno");
  EXPECT_EQ(netGameInfo().playerName, "abcdefghijklmno");
}

// After a deletion the same player stays current.
TEST_F(Profiles, CurrentProfileSurvivesADeletion) {
  struct Case {
    int current, deleted, slotsUsed, wantCurrent;
  };
  // {3, 1, 4, 2}: deleting slot 1 moves current player 3 up to 2. {1, 3, 4, 1}: a later deletion
  // leaves it. {2, 2, 3, 0}: deleting the current one falls back to 0.
  const Case cases[] = {{2, 2, 3, 0}, {1, 1, 3, 1}, {3, 1, 4, 2}, {1, 3, 4, 1}, {0, 0, 1, 0}};
  for (const Case& c : cases) {
    ProfileManager m(configuration);
    for (int i = 0; i < c.slotsUsed; ++i) m.createProfile("P" + std::to_string(i));
    m.setCurrentIndex(c.current);
    m.deleteProfile(c.deleted);
    EXPECT_EQ(m.currentIndex, c.wantCurrent) << c.current << " " << c.deleted;
  }
}

TEST_F(Profiles, HallOfFameRanksAndEntries) {
  ProfileManager m(configuration);
  m.createProfile("Ann");
  struct Case {
    int score, rank;
  };
  // Defaults: 100000 down to 10000; an equal score goes below.
  for (Case c : {Case{100001, 0}, Case{100000, 1}, Case{55000, 5}, Case{10001, 9}, Case{10000, -1}, Case{0, -1}})
    EXPECT_EQ(m.getHallOfFameRank(c.score), c.rank) << c.score;

  Bytes before(Configuration::IMAGE_SIZE);
  configuration.writeImage(before.data());
  // 5000 ranks nowhere, so the rank is −1 and the configuration record stays byte for byte the
  // same.
  m.addHallOfFameEntry(5000, 3, 1, true);
  EXPECT_EQ(m.lastHallOfFameRank, -1);
  Bytes after(Configuration::IMAGE_SIZE);
  configuration.writeImage(after.data());
  EXPECT_EQ(after, before);

  // 70000 ties entry 3's default and goes below it to 4; entries below move down one and 10000
  // drops out.
  m.addHallOfFameEntry(70000, 7, 2, true);
  EXPECT_EQ(m.lastHallOfFameRank, 4);
  const HighScoreEntry& e = configuration.hallOfFame[4];
  EXPECT_STREQ(e.name, "Ann");
  EXPECT_EQ(e.score, 70000);
  EXPECT_EQ(e.stage, 7);
  EXPECT_EQ(e.difficulty, 2);
  EXPECT_GT(e.date, 1600000000);
  // The signature covers tag, version, name, score, stage, difficulty and date, 32 characters
  // long.
  EXPECT_EQ(std::string(e.signature, 32),
            ProfileManager::signHallOfFameEntry("Qmxdemo", "3.51", "Ann", 70000, 7, 2, e.date));
  EXPECT_EQ(configuration.hallOfFame[5].score, 60000);  // moved down
  EXPECT_EQ(configuration.hallOfFame[3].score, 70000);  // the old equal score stays above
  EXPECT_EQ(configuration.hallOfFame[9].score, 20000);  // 10000 dropped out

  m.addHallOfFameEntry(1000000, 12, 0, false);
  EXPECT_EQ(m.lastHallOfFameRank, 0);
  // With the last argument false, the signature field's first four bytes hold the number 1 rather
  // than a signature.
  EXPECT_EQ(RB::getU32(reinterpret_cast<const uint8_t*>(configuration.hallOfFame[0].signature), 0), 1u);
  EXPECT_EQ(configuration.hallOfFame[5].score, 70000);
}

TEST(HallOfFameSignature, KnownAnswer) {
  EXPECT_EQ(ProfileManager::signHallOfFameEntry("Qmxdemo", "3.51", "Ann", 12345, 7, 1, 1000000000),
            "fef919c1cefda50fef67856987c7afc3");
}

TEST_F(Profiles, FileIsAHeaderAndACompressedImage) {
  Bytes saved;
  {
    ProfileManager m(configuration);
    m.createProfile("Ann");
    m.getProfile(0).careerStats.shotsFired = 77;
    saved = imageOf(m);
  }  // saved here
  // The file is a 64-byte header, with the tag at 0 and the version at 32, followed by a zlib
  // stream of the image.
  std::string file = readWholeFile(dir.path() + "/3.51/Qmxdemo.pro");
  ASSERT_GT(file.size(), 64u);
  EXPECT_EQ(file.substr(0, 8), std::string("Qmxdemo\0", 8));
  EXPECT_EQ(file.substr(32, 5), std::string("3.51\0", 5));
  // 4000 bytes is room enough for the 2312-byte image.
  Bytes inflated(4000);
  uLongf n = inflated.size();
  ASSERT_EQ(uncompress(inflated.data(), &n, reinterpret_cast<const Bytef*>(file.data()) + 64, file.size() - 64), Z_OK);
  inflated.resize(n);
  EXPECT_EQ(inflated, saved);
  ProfileManager again(configuration);
  EXPECT_EQ(imageOf(again), saved);
  EXPECT_EQ(again.getProfile(0).careerStats.shotsFired, 77);

  // One changed byte of the body: the file is refused and nothing is loaded.
  file[70] ^= 1;
  std::FILE* f = std::fopen((dir.path() + "/3.51/Qmxdemo.pro").c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  ProfileManager refused(configuration);
  // Nothing is loaded: no profiles, and the rank is −1.
  EXPECT_EQ(refused.countProfiles(), 0);
  EXPECT_EQ(refused.lastHallOfFameRank, -1);
}

// A profiles file that is a link (into a synced folder, say) stays a link:
// the file it names gets each save and is read back through it.
TEST_F(Profiles, ALinkedProfilesFileStaysALinkAndItsTargetGetsTheSave) {
  namespace fs = std::filesystem;
  const std::string link = dir.path() + "/3.51/Qmxdemo.pro", synced = dir.path() + "/synced/players.pro";
  fs::create_directories(dir.path() + "/synced");
  fs::create_directories(dir.path() + "/3.51");
  // A relative link, resolved from the version folder.
  fs::create_symlink("../synced/players.pro", link);
  {
    ProfileManager m(configuration);
    m.createProfile("Ann");
    // An explicit save through the link; Bo is then saved when m ends.
    EXPECT_TRUE(m.save());
    m.createProfile("Bo");
  }  // and saved again here
  EXPECT_TRUE(fs::is_symlink(link));
  // The link keeps its own relative target text.
  EXPECT_EQ(fs::read_symlink(link), "../synced/players.pro");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(synced)));
  ProfileManager again(configuration);
  EXPECT_EQ(again.countProfiles(), 2);
  EXPECT_STREQ(again.getProfile(1).name, "Bo");
  // The synced folder holds only the target, so no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() + "/synced"), fs::directory_iterator()), 1);
}

TEST_F(Profiles, HostileImagesAreRepaired) {
  Bytes good;
  {
    ProfileManager m(configuration);
    m.createProfile("Ann");
    // A set saved-game flag gives the flag cases a known good value.
    m.getProfile(0).hasSavegame[0] = 1;
    good = imageOf(m);
  }
  struct Case {
    const char* what;
    void (*spoil)(uint8_t* b);
    bool (*repaired)(const ProfileManager& m);
  };
  const size_t ann = 72;
  // Offsets count from the first profile at 72. The saved-game case hits the second profile's
  // byte, 224 further on. The flight-time case writes the second four bytes of the eight-byte
  // double at 24 + 24. Out-of-range indexes, ranks, skills and counts fall back to 0 or −1, flags
  // above 1 become 1, and a NaN flight time becomes 0.
  const Case cases[] = {
      {"currentIndex 12", [](uint8_t* b) { RB::putI32(b, 68, 12); },
       [](const ProfileManager& m) { return m.currentIndex == 0; }},
      {"currentIndex -1", [](uint8_t* b) { RB::putI32(b, 68, -1); },
       [](const ProfileManager& m) { return m.currentIndex == 0; }},
      {"rank 10", [](uint8_t* b) { RB::putI32(b, 0, 10); },
       [](const ProfileManager& m) { return m.lastHallOfFameRank == -1; }},
      {"rank -2", [](uint8_t* b) { RB::putI32(b, 0, -2); },
       [](const ProfileManager& m) { return m.lastHallOfFameRank == -1; }},
      {"skill 3", [](uint8_t* b) { RB::putI32(b, ann + 208, 3); },
       [](const ProfileManager& m) { return m.profiles[0].skillLevel == 0; }},
      {"name unterminated", [](uint8_t* b) { std::memset(b + ann, 'x', 16); },
       [](const ProfileManager& m) { return std::string(m.profiles[0].name) == std::string(15, 'x'); }},
      {"unlocked 9", [](uint8_t* b) { b[ann + 172 + 3] = 9; },
       [](const ProfileManager& m) { return m.profiles[0].unlocked[3] == 1; }},
      {"saved-game flag 200", [](uint8_t* b) { b[ann + 224 + 212 + 1] = 200; },
       [](const ProfileManager& m) { return m.profiles[1].hasSavegame[1] == 1; }},
      {"saved lives -4", [](uint8_t* b) { RB::putI32(b, ann + 216, -4); },
       [](const ProfileManager& m) { return m.profiles[0].savedLives == 0; }},
      {"saved weapon level -1", [](uint8_t* b) { RB::putI32(b, ann + 220, -1); },
       [](const ProfileManager& m) { return m.profiles[0].savedWeaponLevel == 0; }},
      {"flight time NaN", [](uint8_t* b) { RB::putU32(b, ann + 24 + 28, 0x7ff80000); },
       [](const ProfileManager& m) { return m.profiles[0].careerStats.flightTime == 0.0; }},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.spoil(b.data());
    ProfileManager m(configuration);
    m.readImage(b.data());
    EXPECT_TRUE(c.repaired(m)) << c.what;
    // One note per spoiled field.
    EXPECT_EQ(m.repairs.takePending().size(), 1u) << c.what;
    ProfileManager again(configuration);
    // A repaired image reads back with nothing more to repair.
    again.readImage(imageOf(m).data());
    EXPECT_TRUE(again.repairs.takePending().empty()) << c.what;
  }
}

// The unlockable options act in solo games, and in the menus (no role).
TEST_F(Profiles, OptionsActWithoutARoleAndInSoloGamesOnly) {
  ProfileData p;
  // Any non-zero value counts as on, so 7 enables option 5.
  p.enabled[4] = 1;
  p.enabled[5] = 7;
  ASSERT_EQ(global, nullptr);
  EXPECT_TRUE(p.isOptionEnabled(4));
  EXPECT_TRUE(p.isOptionEnabled(5));
  EXPECT_FALSE(p.isOptionEnabled(0));
  EXPECT_FALSE(p.isOptionEnabled(-1));
  // enabled holds seven ints, 180 to 207, so index 7 and −1 are out of range and read as off.
  EXPECT_FALSE(p.isOptionEnabled(7));
  global = new Global();
  // A global without a role still counts as menus, so options act.
  EXPECT_TRUE(p.isOptionEnabled(4));
  for (int type : {NetRole::GAME_LOCAL, NetRole::GAME_TWO_PLAYERS, NetRole::GAME_LAN, NetRole::GAME_INTERNET,
                   NetRole::GAME_PLAYBACK}) {
    Client role(type);
    global->netRole = &role;
    // Only a local game keeps the options; two-player, network and playback games turn them off.
    EXPECT_EQ(p.isOptionEnabled(4), type == NetRole::GAME_LOCAL) << type;
    // The role lives on the stack, so it is taken off the global before it ends.
    global->netRole = nullptr;
  }
  delete global;
  global = nullptr;
}

}  // namespace

namespace {

// The application object reads both files when built and, when it ends, saves
// the profiles first and then the configuration record.
TEST(GlobalFiles, LoadedWhenBuiltSavedProfilesFirstWhenDestroyed) {
  TempDir dir;
  ScopedEnv portable{"U3_APP_DATA_PATH", dir.path().c_str()};
  {
    Configuration c;
    // The record and manager are saved when the scope ends, leaving files with maxFps 50 and Ann.
    c.maxFps = 50;
    ProfileManager m(c);
    m.createProfile("Ann");
  }
  std::vector<std::string> written;
  // Records the name of each file a whole-file write is asked for.
  PlatformFile::failWholeFileWrite = [&written](const std::string& path) {
    written.push_back(std::filesystem::path(path).filename().string());
    return false;
  };
  ASSERT_EQ(global, nullptr);
  global = new Global();
  EXPECT_EQ(global->configuration.maxFps, 50);
  EXPECT_STREQ(global->profiles.getProfile(0).name, "Ann");
  // Building the application object reads both files and writes neither.
  EXPECT_TRUE(written.empty());
  delete global;
  // The hook is cleared first, so later writes are not recorded.
  PlatformFile::failWholeFileWrite = nullptr;
  // Deleting the object clears the global pointer itself.
  EXPECT_EQ(global, nullptr);
  // The profiles file is saved before the configuration record.
  EXPECT_EQ(written, (std::vector<std::string>{"Qmxdemo.pro", "Qmxdemo.hst"}));
}

}  // namespace
