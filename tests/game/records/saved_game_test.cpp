// Solo saved games: file names, the signed file, and every way a saved game
// is refused or fails to be written, with the log lines the player's support
// would look for.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "engine/MD5Digest.h"
#include "game/records/ProfileData.h"
#include "game/records/SaveReport.h"
#include "game/records/UserData.h"
#include "game/net/Packet.h"
#include "platform/PlatformFile.h"
#include "support/LiveEngine.h"

namespace {

const std::string LOADING = "ProfileData::loadSavegamePacket(): Found saved game. Loading...";

class SavedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.start();
    profile.id = 0x2a;
  }
  void TearDown() override {
    PlatformFile::failWholeFileWrite = nullptr;
    SaveReport::reset();
  }
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A write-mode packet holding `text` as raw bytes.
  static std::unique_ptr<Packet> packetOf(const std::string& text) {
    auto p = std::make_unique<Packet>(64);
    std::string copy = text;
    p->doBytes(copy.data(), int(copy.size()));
    return p;
  }
  LiveEngine engine;
  ProfileData profile;
};

TEST_F(SavedGame, FileNamesFollowTheProfilesFile) {
  EXPECT_EQ(getProfilePath(), engine.dir.path() + "/3.51/Qmxdemo.pro");
  EXPECT_EQ(profile.getSavegameFile(0), getProfilePath() + ".W0000002a");
  EXPECT_EQ(profile.getSavegameFile(1), getProfilePath() + ".P0000002a");
  profile.id = 0xfedcba98;
  EXPECT_EQ(profile.getSavegameFile(1), getProfilePath() + ".Pfedcba98");
}

TEST(SavedGameDeathTest, UnknownTypeIsAnInternalError) {
  ProfileData p;
  EXPECT_EXIT(p.getSavegameFile(2), ::testing::ExitedWithCode(255),
              "Should not be here\\.\n Function: ProfileData::getSavegameFile");
}

TEST_F(SavedGame, SignedFileRoundTrip) {
  EXPECT_TRUE(profile.saveSavegamePacket(0, *packetOf("abc")));
  EXPECT_EQ(profile.hasSavegame[0], 1);
  EXPECT_EQ(profile.hasSavegame[1], 0);
  std::string file = readWholeFile(profile.getSavegameFile(0));
  uint8_t digest[16];
  MD5Digest::md5KeyedDigest(digest, ProfileData::SIGNING_KEY, "abc", 3);
  EXPECT_EQ(file, std::string(reinterpret_cast<char*>(digest), 16) + "abc");
  static const uint8_t known[16] = {0x7f, 0xe4, 0x4b, 0x10, 0x42, 0x8a, 0xfa, 0x75,
                                    0x2c, 0x38, 0x71, 0x0e, 0xe4, 0x11, 0xa4, 0xa7};
  EXPECT_EQ(std::memcmp(file.data(), known, 16), 0);

  std::unique_ptr<Packet> back = profile.loadSavegamePacket(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->mode, Packet::READ);
  EXPECT_EQ(back->length, 3);
  EXPECT_EQ(back->tell(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back->buffer), 3), "abc");
  EXPECT_TRUE(engine.logHas(LOADING));
  EXPECT_TRUE(engine.logHas("ProfileData::loadSavegamePacket(): Done."));

  // A read-mode packet is saved whole.
  std::unique_ptr<Packet> read(Packet::fromBytes("planet", 6));
  EXPECT_TRUE(profile.saveSavegamePacket(1, *read));
  back = profile.loadSavegamePacket(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back->buffer), size_t(back->length)), "planet");
}

TEST_F(SavedGame, RefusedFilesAreLoggedAndKeptAside) {
  ASSERT_TRUE(profile.saveSavegamePacket(0, *packetOf("the saved world")));
  const std::string path = profile.getSavegameFile(0);
  std::string good = readWholeFile(path);
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  std::string flipped = good;
  flipped[20] ^= 0x08;
  std::string badDigest = good;
  badDigest[3] ^= 0x01;
  const Case cases[] = {
      {"one flipped bit", flipped, "Corrupted saved game. Discarding."},
      {"digest changed", badDigest, "Corrupted saved game. Discarding."},
      {"15 bytes", good.substr(0, 15), "Invalid saved game. Discarding."},
      {"empty", "", "Invalid saved game. Discarding."},
      {"longer than a packet", good + std::string(65537, 'x'), "Invalid saved game. Discarding."},
  };
  // Each refused file is kept aside with its bytes, beside the copies kept
  // before it, so that the next save may write over it; until then it stays
  // as it is. Each is refused by a start of its own.
  auto keptAs = [&](size_t i) { return path + ".damaged" + (i == 0 ? std::string() : "." + std::to_string(i)); };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    writeFile(path, c.bytes);
    ProfileData start = profile;
    EXPECT_EQ(start.loadSavegamePacket(0), nullptr) << c.what;
    std::vector<std::string> lines = engine.logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], LOADING) << c.what;
    EXPECT_EQ(lines[lines.size() - 2], std::string("ProfileData::loadSavegamePacket(): ") + c.line) << c.what;
    EXPECT_EQ(lines.back(), "ProfileData::keepSavegameAside(): The refused saved game is kept as '" + keptAs(i) + "'.")
        << c.what;
    EXPECT_EQ(readWholeFile(path), c.bytes) << c.what;
    EXPECT_EQ(start.hasSavegame[0], 1) << c.what;
  }
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(readWholeFile(keptAs(i)), cases[i].bytes) << cases[i].what;
  // Exactly a digest and a whole packet is still read.
  std::string whole(65536, 'w');
  std::unique_ptr<Packet> big(Packet::fromBytes(whole.data(), int(whole.size())));
  ASSERT_TRUE(profile.saveSavegamePacket(0, *big));
  std::unique_ptr<Packet> back = profile.loadSavegamePacket(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->length, 65536);
}

// A saved game the player made private stays private when it is saved over.
TEST_F(SavedGame, APrivateSavedGameStaysPrivate) {
  ASSERT_TRUE(profile.saveSavegamePacket(0, *packetOf("wave 3")));
  const std::string path = profile.getSavegameFile(0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_TRUE(profile.saveSavegamePacket(0, *packetOf("wave 4")));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::unique_ptr<Packet> back = profile.loadSavegamePacket(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back->buffer), size_t(back->length)), "wave 4");
}

TEST_F(SavedGame, NothingToLoadIsSilent) {
  size_t before = engine.logLines().size();
  EXPECT_EQ(profile.loadSavegamePacket(0), nullptr);  // no flag, no file
  profile.hasSavegame[1] = 1;
  EXPECT_EQ(profile.loadSavegamePacket(1), nullptr);  // flag, no file
  std::filesystem::create_directories(profile.getSavegameFile(1));
  EXPECT_EQ(profile.loadSavegamePacket(1), nullptr);  // a folder is no saved game
  writeFile(profile.getSavegameFile(0), readWholeFile(profile.getSavegameFile(0)) + "x");
  EXPECT_EQ(profile.loadSavegamePacket(0), nullptr);  // a file, but no flag
  EXPECT_EQ(engine.logLines().size(), before);
}

TEST_F(SavedGame, FailedWriteKeepsTheOldFileAndTheFlag) {
  ASSERT_TRUE(profile.saveSavegamePacket(0, *packetOf("old")));
  std::string old = readWholeFile(profile.getSavegameFile(0));
  PlatformFile::failWholeFileWrite = [](const std::string&) { return true; };
  EXPECT_FALSE(profile.saveSavegamePacket(0, *packetOf("new")));
  EXPECT_EQ(readWholeFile(profile.getSavegameFile(0)), old);
  EXPECT_EQ(profile.hasSavegame[0], 1);
  EXPECT_FALSE(profile.saveSavegamePacket(1, *packetOf("new")));
  EXPECT_EQ(profile.hasSavegame[1], 0);
  EXPECT_FALSE(std::filesystem::exists(profile.getSavegameFile(1)));
  EXPECT_TRUE(engine.logHas("ProfileData::saveSavegamePacket(): Could not save '" + profile.getSavegameFile(1) +
                            "' (No space left on device); what it held before is kept."));
  // No temporary file is left beside them.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(engine.dir.path() + "/3.51")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // the settings file and the old saved game
  PlatformFile::failWholeFileWrite = nullptr;
  std::unique_ptr<Packet> back = profile.loadSavegamePacket(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back->buffer), 3), "old");

  // A packet larger than a saved game can hold is refused the same way.
  std::string huge(65537, 'h');
  std::unique_ptr<Packet> big(Packet::fromBytes(huge.data(), int(huge.size())));
  EXPECT_FALSE(profile.saveSavegamePacket(0, *big));
  EXPECT_EQ(readWholeFile(profile.getSavegameFile(0)), old);
}

}  // namespace
