// The configuration record: its 932-byte image at every offset, the file's
// round trip, short and long files, and the repair of hostile values.
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/KezRand.h"
#include "game/records/Configuration.h"
#include "game/records/RecordBytes.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using RB = RecordBytes;

// "02 00 6c" -> bytes; a quoted run of text ("'Qmxdemo") adds its characters.
Bytes hex(const std::string& text) {
  Bytes out;
  // Spaces are skipped, each other pair of characters is read as one hex byte, and a quoted run
  // adds its characters as they stand; "'3.51' 00" gives four characters and a zero.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') { ++i; continue; }
    if (text[i] == '\'') {
      size_t end = text.find('\'', i + 1);
      out.insert(out.end(), text.begin() + long(i) + 1, text.begin() + long(end));
      i = end + 1;
      continue;
    }
    out.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

Bytes imageOf(const Configuration& c) {
  Bytes b(Configuration::IMAGE_SIZE);
  c.writeImage(b.data());
  return b;
}

void writeFile(const std::string& path, const Bytes& b) {
  // Binary mode, and the stream replaces whatever the file held.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes readFile(const std::string& path) {
  std::string s = readWholeFile(path);
  return Bytes(s.begin(), s.end());
}

// The image of a record made now (the defaults while no file exists).
Bytes freshImage() {
  // With no file this record takes the defaults. When it ends at return it is saved, so the file
  // then exists.
  Configuration c;
  return imageOf(c);
}

class ConfigurationFile : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv portable{"U3_APP_DATA_PATH", dir.path().c_str()};
  std::string path() const { return Configuration::getFilePath(); }
  // The record as a first start makes it, with `n` bytes at `offset` replaced,
  // written as the file; returns what was written.
  Bytes writeDefaultsWith(size_t offset, const char* bytes, size_t n) {
    // The file freshImage leaves behind is replaced by the altered bytes.
    Bytes b = freshImage();
    std::memcpy(b.data() + offset, bytes, n);
    writeFile(path(), b);
    return b;
  }
};

TEST_F(ConfigurationFile, NewRecordHoldsTheDefaultsAtEveryOffset) {
  Configuration c;
  EXPECT_EQ(path(), dir.path() + "/3.51/Qmxdemo.hst");
  // An address is set so that its bytes at 800 are non-zero; later it is cleared to show all 16
  // read zero.
  c.masterServer = NetAddress(htonl(0x7F000001), 27900);
  Bytes b = imageOf(c);
  struct Case {
    size_t offset;
    const char* bytes;
  };
  // Each case gives an offset and the bytes expected there. Only as many bytes as the text gives
  // are compared, so gaps between cases go unchecked.
  const Case cases[] = {
      {0, "'Qmxdemo' 00"},
      {32, "'3.51' 00"},
      {48, "00"},
      {84, "'--' 00 00"},
      {88 + 0 * 64, "00"},
      {88 + 16, "a0 86 01 00  0a 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"},
      {88 + 9 * 64 + 16, "10 27 00 00  01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"},
      {728, "01 00 00 00  02 00 00 00  64 00 00 00  01 01 00 00  01 00 00 00  18 00 00 00  0f 00 00 00  01"},
      {760, "02 00 00 00  00 01 00  00"},
      {799, "00  02 00 6c fc 7f 00 00 01  00 00 00 00 00 00 00 00"},
      {816, "00 00 00 00  02 00 00 00  02 00 00 00  00 00 00 00  00 00 00 00"},
      {836, "00 00 00 00  00 00 00 00  00 00 80 bf"},
      {848, "cb 00 00 00  1e 00 00 00  cd 00 00 00  20 00 00 00  c8 00 00 00  11 00 00 00  d0 00 00 00"
            "2d 00 00 00  39 00 00 00  2a 00 00 00  1c 00 00 00  1d 00 00 00  14 00 00 00"},
      {900, "00 00 00 00  00 00 00 00  00 00 00 00  01"},
  };
  for (const Case& k : cases) {
    Bytes want = hex(k.bytes);
    EXPECT_EQ(Bytes(b.begin() + long(k.offset), b.begin() + long(k.offset + want.size())), want) << k.offset;
  }
  // Ten hall-of-fame entries of 64 bytes start at 88. Each score at +16 falls by 10000 per rank
  // from 100000, and each stage at +20 falls from 10 to 1; rank 9 holds 10000 and 1.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(RB::getI32(b.data(), 88 + 64 * i + 16), 100000 - 10000 * i);
    EXPECT_EQ(RB::getI32(b.data(), 88 + 64 * i + 20), 10 - i);
  }
  c.masterServer = NetAddress();
  b = imageOf(c);
  EXPECT_EQ(Bytes(b.begin() + 800, b.begin() + 816), Bytes(16, 0));
  // The fresh record draws a non-zero install id and notes no repairs.
  EXPECT_NE(c.installId, 0u);
  EXPECT_TRUE(c.repairs.takePending().empty());
}

TEST_F(ConfigurationFile, SavedRecordComesBackByteForByteNoiseIncluded) {
  Bytes first;
  {
    Configuration c;
    c.maxFps = 60;
    // The test reads KEY_FIRE + 1 back as keys[9].
    c.keys[Configuration::KEY_FIRE + 1] = 54;
    std::strcpy(c.gameKeyword, "pirates");
    c.masterServer = NetAddress(htonl(0x0A000002), 27900);
    c.mapPosition = Vector3(0.5f, -0.25f, 0.75f);
    first = imageOf(c);
  }  // saved here
  // The file written when c ended equals the image taken just before.
  Bytes file = readFile(path());
  EXPECT_EQ(file, first);
  // This record reads the file just saved, so every field set above must return.
  Configuration again;
  EXPECT_EQ(imageOf(again), first);
  EXPECT_EQ(again.maxFps, 60);
  EXPECT_EQ(again.keys[9], 54);
  EXPECT_STREQ(again.gameKeyword, "pirates");
  EXPECT_EQ(again.masterServer.toString(), "10.0.0.2:27900");
  EXPECT_EQ(again.mapPosition, Vector3(0.5f, -0.25f, 0.75f));
  // Padding and the unused tail are noise that a save keeps as it was.
  bool noisy = false;
  // At least one of these padding or tail bytes must be non-zero. With the equalities above, that
  // byte survived the save and the load unchanged.
  for (size_t i : {757, 758, 759, 913, 920, 931}) noisy |= first[i] != 0;
  EXPECT_TRUE(noisy);
  EXPECT_TRUE(again.repairs.takePending().empty());
}

// A file of another size is no record: not one of its bytes is taken, so a
// cut one cannot give the best entry its name and the defaults' score.
TEST_F(ConfigurationFile, ShortFileGivesNoneOfItsBytes) {
  Bytes start(100);
  // The bytes cycle through 20 letters, so any that were taken would show as letters in a field.
  for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(0x41 + i % 20);
  // Offsets 31 and 47 end the tag, which runs from 0, and the text at 32.
  start[31] = start[47] = 0;  // terminated texts, so nothing is repaired
  std::memcpy(start.data() + 84, "FR\0\0", 4);  // and a country code
  writeFile(path(), start);
  // None of the 100 bytes are used: tag, country code, best entry, install id and maxFps all keep
  // their defaults.
  Configuration c;
  EXPECT_EQ(std::string(c.tag), "Qmxdemo");
  EXPECT_EQ(std::string(c.countryCode), "--");
  EXPECT_EQ(c.hallOfFame[0].name[0], 0);
  EXPECT_EQ(c.hallOfFame[0].score, 100000);
  EXPECT_NE(c.installId, RB::getU32(start.data(), 80));
  EXPECT_EQ(c.maxFps, 100);
  // The refused file is kept byte for byte beside the record under .damaged.
  EXPECT_EQ(readFile(path() + ".damaged"), start);
}

TEST_F(ConfigurationFile, LongerFileGivesNoneOfItsBytes) {
  Bytes b;
  {
    Configuration c;
    c.soundVolume = 3;
    b = imageOf(c);
  }
  // A saved 932-byte image grown to 2000 bytes, padded with 0xEE.
  b.resize(2000, 0xEE);
  writeFile(path(), b);
  Configuration c;
  // The soundVolume of 3 in the file is ignored, and the default 24 stands.
  EXPECT_EQ(c.soundVolume, 24);
  EXPECT_EQ(readFile(path() + ".damaged"), b);
  // c still lives, yet the file already holds 932 bytes, so the record was written back while
  // loading.
  EXPECT_EQ(readFile(path()).size(), 932u);
}

// Every installation draws an id of its own: a new record is made before
// the game seeds its generator, so each start's generator stands where it
// stood at the last one, and the id must not come from it.
TEST_F(ConfigurationFile, EachNewRecordDrawsAnIdOfItsOwn) {
  std::vector<uint32_t> ids;
  for (int installation = 0; installation < 3; ++installation) {
    // Removing the file makes each round a first start.
    std::filesystem::remove(path());
    // The game's generator is put in the same place every round, so ids drawn from it would
    // repeat.
    kezSrand(1);  // as a new process starts
    {
      Configuration c;
      ids.push_back(c.installId);
      EXPECT_NE(c.installId, 0u);
    }
    // Offset 80 of the file holds the install id.
    EXPECT_EQ(RB::getU32(readFile(path()).data(), 80), ids.back()) << "the record keeps it";
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);
}

TEST_F(ConfigurationFile, InstallIdIsDrawnOnlyWhenZero) {
  Bytes b = freshImage();
  // A zero id at 80 makes the load draw one, which the file then keeps.
  RB::putU32(b.data(), 80, 0);
  writeFile(path(), b);
  uint32_t drawn;
  {
    Configuration c;
    drawn = c.installId;
    EXPECT_NE(drawn, 0u);
  }
  EXPECT_EQ(RB::getU32(readFile(path()).data(), 80), drawn);
  // A non-zero id is taken as read.
  RB::putU32(b.data(), 80, 0xDEADBEEF);
  writeFile(path(), b);
  Configuration c;
  EXPECT_EQ(c.installId, 0xDEADBEEFu);
}

TEST_F(ConfigurationFile, ResettingTheHallOfFameKeepsEverythingElse) {
  Configuration c;
  c.hallOfFame[3].score = 7;
  std::strcpy(c.hallOfFame[3].name, "Ann");
  c.hallOfFame[3].difficulty = 2;
  c.sensitivity = 4;
  Bytes before = imageOf(c);
  // Every entry returns to its default: entry 3 gets 100000 − 30000 = 70000, an empty name and
  // difficulty 0.
  c.resetHighScores();
  Bytes after = imageOf(c);
  EXPECT_EQ(c.hallOfFame[3].score, 70000);
  EXPECT_EQ(c.hallOfFame[3].name[0], 0);
  EXPECT_EQ(c.hallOfFame[3].difficulty, 0);
  // The hall of fame spans 88 to 727, ten entries of 64 bytes; every byte outside it must be
  // unchanged.
  for (size_t i = 0; i < 932; ++i)
    if (i < 88 || i >= 728) {
      EXPECT_EQ(before[i], after[i]) << i;
    }
}

TEST_F(ConfigurationFile, SaveFailureKeepsNothingHalfWritten) {
  // A directory at the file's path makes the save fail.
  std::filesystem::create_directories(path());  // a folder where the file goes
  {
    Configuration c;
    EXPECT_FALSE(c.save());
  }
  // The directory stays, and the version folder holds nothing but that name, so no partial or
  // temporary file is left.
  EXPECT_TRUE(std::filesystem::is_directory(path()));
  for (auto& e : std::filesystem::directory_iterator(dir.path() + "/3.51"))
    EXPECT_EQ(e.path().filename(), "Qmxdemo.hst");
}

// Hostile values: each is put back where the options can hold it, with one
// note per repaired field, and a terminated text keeps all its bytes.
TEST_F(ConfigurationFile, HostileValuesAreRepaired) {
  // Built while a file from the fixture may exist, this image is the base each case spoils.
  const Bytes good = freshImage();
  struct Case {
    const char* what;
    void (*spoil)(uint8_t* b);
    bool (*repaired)(const Configuration& c);
  };
  // Numbers out of range go back in range. maxFps 0 becomes 25 and 100000 becomes 400, the ends
  // named in the note below. A bad key returns to a set value for its slot. An unterminated text
  // keeps its first 31 bytes. A spoiled hall-of-fame entry restarts the hall, so entry 4 scores
  // 60000 again. A non-finite map position becomes (0, 0, −1). A country code that is not two
  // capitals and a terminator becomes "--". An unknown address family clears the address.
  const Case cases[] = {
      {"maxFps 0", [](uint8_t* b) { RB::putI32(b, 736, 0); }, [](const Configuration& c) { return c.maxFps == 25; }},
      {"maxFps huge", [](uint8_t* b) { RB::putI32(b, 736, 100000); },
       [](const Configuration& c) { return c.maxFps == 400; }},
      {"screenResolution 9", [](uint8_t* b) { RB::putI32(b, 732, 9); },
       [](const Configuration& c) { return c.screenResolution == 3; }},
      {"soundVolume 1000", [](uint8_t* b) { RB::putI32(b, 748, 1000); },
       [](const Configuration& c) { return c.soundVolume == 24; }},
      {"musicVolume -5", [](uint8_t* b) { RB::putI32(b, 752, -5); },
       [](const Configuration& c) { return c.musicVolume == 0; }},
      {"detail 7", [](uint8_t* b) { RB::putI32(b, 728, 7); }, [](const Configuration& c) { return c.detail == 1; }},
      {"maxPlayers 1", [](uint8_t* b) { RB::putI32(b, 820, 1); },
       [](const Configuration& c) { return c.maxPlayers == 2; }},
      {"countryIndex 5000", [](uint8_t* b) { RB::putI32(b, 832, 5000); },
       [](const Configuration& c) { return c.countryIndex == 239; }},
      {"fullScreen 7", [](uint8_t* b) { b[740] = 7; }, [](const Configuration& c) { return c.fullScreen == 1; }},
      {"newPlayerFlag 255", [](uint8_t* b) { b[912] = 255; },
       [](const Configuration& c) { return c.newPlayerFlag == 1; }},
      {"key 5000", [](uint8_t* b) { RB::putI32(b, 848 + 4 * 9, 5000); },
       [](const Configuration& c) { return c.keys[9] == 42; }},
      {"key -1", [](uint8_t* b) { RB::putI32(b, 896, -1); }, [](const Configuration& c) { return c.keys[12] == 20; }},
      {"unterminated keyword", [](uint8_t* b) { std::memset(b + 767, 'k', 32); },
       [](const Configuration& c) { return std::string(c.gameKeyword) == std::string(31, 'k'); }},
      {"unterminated hall-of-fame name", [](uint8_t* b) { std::memset(b + 88 + 64 * 4, 'n', 16); },
       [](const Configuration& c) { return c.hallOfFame[4].name[0] == 0 && c.hallOfFame[4].score == 60000; }},
      {"unterminated tag", [](uint8_t* b) { std::memset(b, 'T', 32); },
       [](const Configuration& c) { return std::string(c.tag) == std::string(31, 'T'); }},
      {"difficulty 77", [](uint8_t* b) { RB::putI32(b, 88 + 64 * 2 + 24, 77); },
       [](const Configuration& c) { return c.hallOfFame[2].difficulty == 0; }},
      {"stage -3", [](uint8_t* b) { RB::putI32(b, 88 + 64 * 5 + 20, -3); },
       [](const Configuration& c) { return c.hallOfFame[5].stage == 5; }},
      {"NaN mapPosition", [](uint8_t* b) { RB::putF32(b, 840, std::numeric_limits<float>::quiet_NaN()); },
       [](const Configuration& c) { return c.mapPosition == Vector3(0, 0, -1); }},
      {"infinite mapPosition", [](uint8_t* b) { RB::putF32(b, 836, std::numeric_limits<float>::infinity()); },
       [](const Configuration& c) { return c.mapPosition == Vector3(0, 0, -1); }},
      {"country code of three 0xFF bytes", [](uint8_t* b) { std::memset(b + 84, 0xFF, 3); },
       [](const Configuration& c) { return std::memcmp(c.countryCode, "--\0\0", 4) == 0; }},
      {"country code in small letters", [](uint8_t* b) { std::memcpy(b + 84, "de\0\0", 4); },
       [](const Configuration& c) { return std::memcmp(c.countryCode, "--\0\0", 4) == 0; }},
      {"country code unterminated", [](uint8_t* b) { std::memcpy(b + 84, "DEU\0", 4); },
       [](const Configuration& c) { return std::memcmp(c.countryCode, "--\0\0", 4) == 0; }},
      {"masterServer family 23", [](uint8_t* b) { b[800] = 23; b[804] = 10; },
       [](const Configuration& c) { return c.masterServer.getIP() == 0 && c.masterServer.getPort() == 0; }},
  };
  for (const Case& k : cases) {
    Bytes b = good;
    k.spoil(b.data());
    writeFile(path(), b);
    // The previous case's .damaged copy is removed, so the check below sees this case's file.
    std::filesystem::remove(path() + ".damaged");  // each case's own copy
    Configuration c;
    EXPECT_TRUE(k.repaired(c)) << k.what;
    // The repair, then where the file as it was went.
    const std::vector<std::string> notes = c.repairs.takePending();
    // A count of two holds only because each spoil touches a single field.
    EXPECT_EQ(notes.size(), 2u) << k.what;
    EXPECT_EQ(readFile(path() + ".damaged"), b) << k.what;
    // The repaired record is saved so the next load reads the repaired bytes.
    c.save();
    // A repaired file reads back as it was written, with nothing left to repair.
    Configuration again;
    EXPECT_EQ(again.repairs.takePending(), std::vector<std::string>()) << k.what;
    // The reloaded image equals the repaired one, so a repair needs no second pass.
    EXPECT_EQ(imageOf(again), imageOf(c)) << k.what;
  }
  // The notes name what they changed.
  Bytes b = good;
  RB::putI32(b.data(), 736, 0);
  writeFile(path(), b);
  Configuration c;
  const std::vector<std::string> notes = c.repairs.takePending();
  ASSERT_EQ(notes.size(), 2u);
  // The note gives the old value, the allowed range and the new value.
  EXPECT_EQ(notes[0], "Option maxFps was 0, outside 25 to 400; now 25.");
  b = good;
  RB::putI32(b.data(), 88 + 64 * 2 + 24, 77);
  writeFile(path(), b);
  Configuration entry;
  // Entries are counted from 1 in notes, so index 2 is entry 3.
  EXPECT_EQ(entry.repairs.takePending().at(0), "Hall of fame entry 3 had difficulty 77; the hall of fame starts afresh.");
}

TEST_F(ConfigurationFile, ACountryCodeIsKept) {
  // Two capitals with a terminator are kept without a note.
  writeDefaultsWith(84, "DE\0\0", 4);
  Configuration c;
  EXPECT_TRUE(c.repairs.takePending().empty());
  EXPECT_EQ(std::string(c.countryCode), "DE");
}

TEST_F(ConfigurationFile, TerminatedTextsKeepTheirBytesAfterTheTerminator) {
  // "abc", a terminator and 28 'z' bytes fill the 32-byte keyword; the bytes after the terminator
  // survive the load unchanged.
  const Bytes b = writeDefaultsWith(767, "abc\0zzzzzzzzzzzzzzzzzzzzzzzzzzzz", 32);
  Configuration c;
  EXPECT_TRUE(c.repairs.takePending().empty());
  EXPECT_EQ(imageOf(c), b);
}

}  // namespace
